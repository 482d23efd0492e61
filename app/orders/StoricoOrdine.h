#pragma once

#include "data/CopiaRighe.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QVector>

struct Globali;
class OrdineInCorso;
class PannelloStorico;
class QLabel;
class QListWidget;
class FlatButton;
class QPushButton;
class QTimer;

// What a copy of past rows did: the rows copied, those left out and why, and the way back while
// nothing else has changed. Not modal: the agent reads it beside the rows.
class frmCopiaRighe : public QDialog
{
    Q_OBJECT
public:
    frmCopiaRighe(Globali& g, const EsitoCopiaRighe& esito, const QString& numero, QWidget* parent);

    // The copy can no longer be undone (the rows changed since).
    void chiudiAnnulla();

    QLabel* lblEsito;
    QListWidget* lstEsclusioni;
    QPushButton* cmdAnnullaCopia;
    QPushButton* cmdOk;

signals:
    void annulla();

private:
    QString m_testoChiuso;
};

// The customer's history beside the order in progress: under the header as soon as a customer is
// there, over the rows with F6 or its button (Esc closes it), and the copy of a past order's rows
// into the order being typed.
class StoricoOrdine : public QObject
{
    Q_OBJECT
public:
    StoricoOrdine(Globali& g, OrdineInCorso* ordine);

    PannelloStorico* pannelloTestata() const { return m_testata; }
    // F6: the history over the rows, modal until Esc or a copy.
    void apriStorico();
    // Copies the rows into the order being typed and reports. False when nothing was copied.
    bool copia(const QVector<RigaStorica>& righe, const QString& numero);
    // The report of the last copy, while it is open.
    frmCopiaRighe* report() const { return m_report; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void aggiornaTestata();
    bool righeAperte() const;
    void annullaCopia();

    Globali& m_g;
    OrdineInCorso* m_ordine;
    PannelloStorico* m_testata = nullptr;
    FlatButton* m_cmdStorico = nullptr;
    QTimer* m_aggiorna = nullptr;
    QPointer<QDialog> m_dialogo;
    QPointer<frmCopiaRighe> m_report;
    QVector<qint64> m_ultimaCopia;
};
