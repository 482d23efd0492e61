#pragma once

#include "print/StampaOrdine.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

struct Globali;
class FlatButton;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;

// The print panel of the main window: the printed order in a preview the agent zooms and pages
// through, "Stampa" to a printer through the system print dialog, "PDF" to the data folder's "pdf"
// folder (offering the mail program with the file attached), "Anteprima" to build it again and
// "Annulla" to leave.
//
// The main window's print command calls apri(): it remembers and disables the order-entry commands
// of that window, builds and shows the document; "Annulla" gives them back and emits chiuso().
// An order whose rows cannot be read gets no document: the panel says why and offers "Anteprima"
// to try again. Warnings about the data are told for each order opened.
class frmStampa : public QWidget
{
    Q_OBJECT
public:
    explicit frmStampa(Globali& g, QWidget* parent = nullptr);
    ~frmStampa() override;

    // The commands of the main window that printing disables and "Annulla" gives back.
    static QStringList comandiBloccati();

    // Print command of the main window (`finestra` may be null): disables its commands, builds the
    // document from `testata`, shows it.
    void apri(QWidget* finestra, const TestataStampa& testata);
    // The same for a stored order read from the database. False, after telling the agent, when the
    // order cannot be read.
    bool mostraOrdine(const QString& numero, QWidget* finestra = nullptr);

    // Any other document (the statistics report): `costruttore` builds it on each preview; the PDF
    // is saved as <data folder>/pdf/<nomePdf>.pdf.
    using Costruttore = std::function<std::unique_ptr<DocumentoStampa>()>;
    void apriDocumento(QWidget* finestra, Costruttore costruttore, const QString& nomePdf);

    // cmdAvviaStampa: builds the document again from the current data.
    void avviaStampa();
    // FlatButton2: gives the commands back, emits chiuso().
    void annulla();
    // "Stampa": the system print dialog, then the printer.
    void stampaSuStampante();
    // "PDF": writes <data folder>/pdf/<order number>.pdf and offers the mail program. The path
    // written, or empty after a failure (told to the agent).
    QString scriviPdf();

    const DocumentoStampa* documento() const { return m_documento.get(); }
    QPrintPreviewWidget* anteprima() const { return m_vsp; }
    QString percorsoPdf() const;

    // Seams for what leaves the program: the print dialog and the mail program.
    using DialogoStampa = std::function<bool(QPrinter&, QWidget*)>;
    using AvviaProgramma = std::function<bool(const QString&, const QStringList&)>;
    void setDialogoStampa(DialogoStampa d) { m_dialogo = std::move(d); }
    void setAvviaProgramma(AvviaProgramma a) { m_avvia = std::move(a); }

signals:
    void chiuso();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void mostra(QWidget* finestra);
    // False when no document could be made; the reason is on the panel and was told.
    bool costruisci();
    QString testoAttesa() const;
    void aggiornaPagina();
    void applicaLingua();
    void avvisa(const QString& testo, bool errore = false);

    Globali& m_g;
    TestataStampa m_testata;
    Costruttore m_costruttore;
    QString m_nomePdf;
    std::unique_ptr<DocumentoStampa> m_documento;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_vsp = nullptr;
    QLabel* m_titolo = nullptr;
    QLabel* m_attendere = nullptr;
    QLabel* m_pagina = nullptr;
    FlatButton* m_avviaStampa = nullptr;
    FlatButton* m_annulla = nullptr;
    FlatButton* m_stampa = nullptr;
    FlatButton* m_pdf = nullptr;
    FlatButton* m_zoomPiu = nullptr;
    FlatButton* m_zoomMeno = nullptr;
    FlatButton* m_precedente = nullptr;
    FlatButton* m_successiva = nullptr;
    QPointer<QWidget> m_finestra;
    QMap<QString, bool> m_statoComandi;
    QSet<QString> m_avvisiDati; // warnings told for the order on show
    DialogoStampa m_dialogo;
    AvviaProgramma m_avvia;
};
