#pragma once

#include <QColor>
#include <QFont>
#include <QMap>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QTextDocument;

// A printed document built the way the order and the statistics report describe it: margins, a
// current font, tables, paragraphs, rich text, lines, a header and a footer, overlays on finished
// pages. Everything is laid out once, in twips (1/1440 inch) from the top-left corner of the paper,
// into a list of pages; the preview, the printer and the PDF all draw those same pages, so they look
// alike on every device.
//
// Use:
//     DocumentoStampa doc(DocumentoStampa::cartaPredefinita());
//     doc.setMargini(900, 800, 2000);
//     doc.iniziaDocumento();
//     doc.stampaParagrafo("Title");
//     TabellaStampa& t = doc.aggiungiTabella("^1000|2000", "A|B");
//     t.setRighe(3);
//     t.cella(1, 2).testo = "x";
//     doc.chiudiTabella();
//     doc.terminaDocumento();
//     doc.scriviPdf("out.pdf", &errore);
//
// Tables and rows number as the order text does: columns from 1, row 0 is the header row, body rows
// from 1.

// How a cell's text sits: the two fixed placements of the order text (text, number) and the
// column's own (from its "^" in the format).
enum class Allineamento { Colonna, Sinistra, Centro, Destra };
// The order text's "text alignment" and "number alignment".
constexpr Allineamento AllineamentoTesto = Allineamento::Sinistra;
constexpr Allineamento AllineamentoNumero = Allineamento::Destra;

struct CellaStampa
{
    QString testo;
    double dimensione = 0;              // points; 0 = the table's font size
    std::optional<bool> grassetto;      // unset = the table's weight
    Allineamento allineamento = Allineamento::Colonna;
    int span = 1;                       // columns covered, from this one rightwards
};

class TabellaStampa
{
public:
    struct Colonna
    {
        int larghezza = 0; // twips
        bool centrata = false;
    };

    // `formato`: "^1000|2000|…", one entry per column, "^" centred; empty entries are ignored.
    // `intestazione`: header cells separated by "|". `corpo`: body rows separated by line feeds,
    // cells by "|"; it sets the row count when given.
    TabellaStampa(const QString& formato, const QString& intestazione, const QString& corpo,
                  const QFont& carattere, double dimensione);

    int colonne() const { return m_colonne.size(); }
    const QVector<Colonna>& formatoColonne() const { return m_colonne; }
    int larghezza() const;
    // Body rows (the header row is not counted).
    int righe() const { return m_righe; }
    void setRighe(int righe);

    // Cell of row r (0 = header) and column c (from 1). Out of range: a scratch cell that is never
    // printed, so a caller's off-by-one cannot write outside the table.
    CellaStampa& cella(int r, int c);
    const CellaStampa* cellaSe(int r, int c) const;

    // Settings for every cell of the table.
    void setDimensione(double punti) { m_dimensione = punti; }
    double dimensione() const { return m_dimensione; }
    void setGrassetto(bool grassetto) { m_grassetto = grassetto; }
    bool grassetto() const { return m_grassetto; }

    // Minimum height of a row in twips (0 = as tall as its text).
    void setAltezzaRiga(int r, int twips);
    int altezzaRiga(int r) const { return m_altezze.value(r, 0); }

    void setSfondoIntestazione(const QColor& colore) { m_sfondo = colore; }
    QColor sfondoIntestazione() const { return m_sfondo; }
    void setBordo(bool bordo) { m_bordo = bordo; }
    bool bordo() const { return m_bordo; }
    // The header row is printed when the header text was given (even as bare bars).
    bool conIntestazione() const { return m_conIntestazione; }

    const QFont& carattere() const { return m_carattere; }

private:
    QVector<Colonna> m_colonne;
    int m_righe = 0;
    QVector<QVector<CellaStampa>> m_celle; // [row][col-1], row 0 = header
    QMap<int, int> m_altezze;
    QFont m_carattere;
    double m_dimensione;
    bool m_grassetto = false;
    QColor m_sfondo;
    bool m_bordo = false;
    bool m_conIntestazione = false;
    CellaStampa m_scarto;
};

// Writes one cell with its size, weight, alignment and span, as the printed documents fill them.
void scriviCella(TabellaStampa& t, int r, int c, const QString& testo, double punti, bool grassetto,
                 Allineamento allineamento = AllineamentoTesto, int span = 1);

class DocumentoStampa
{
public:
    // What one page holds, in twips from the paper's top-left corner.
    struct Testo
    {
        QRectF riquadro;
        QString testo;
        QFont carattere; // pixel size in twips
        int allineamento = 0; // Qt::Alignment and Qt::TextWordWrap flags
        QColor colore;
        bool ritaglia = false; // drawn only inside riquadro (a cell cut at the page's room)
    };
    struct Linea
    {
        QPointF da, a;
        QColor colore;
        double spessore = 10;
    };
    struct Sfondo
    {
        QRectF riquadro;
        QColor colore;
    };
    struct TestoRicco
    {
        std::shared_ptr<QTextDocument> documento; // laid out in twips
        double daY = 0, aY = 0;                   // the slice of the document on this page
        QPointF posizione;                        // where the slice's top-left lands
    };
    using Elemento = std::variant<Testo, Linea, Sfondo, TestoRicco>;
    struct Pagina
    {
        QVector<Elemento> elementi;
        // What went on the page, for whoever checks the layout.
        bool conPiede = false;
        bool conIntestazione = false;
        double fondoPiede = 0; // twips: where the footer's last line ends, 0 without footer
    };

    explicit DocumentoStampa(const QPageSize& carta = cartaPredefinita());
    ~DocumentoStampa();
    DocumentoStampa(const DocumentoStampa&) = delete;
    DocumentoStampa& operator=(const DocumentoStampa&) = delete;

    // The system's default paper: the default printer's, else Letter where the locale measures in
    // inches, else A4.
    static QPageSize cartaPredefinita();

    QSizeF dimensioniPagina() const { return m_pagina; } // twips
    double altezzaPagina() const { return m_pagina.height(); }
    double larghezzaPagina() const { return m_pagina.width(); }
    const QPageSize& carta() const { return m_carta; }

    // Margins in twips. The right margin mirrors the left one unless set.
    void setMargini(double sinistro, double superiore, double inferiore);
    void setMargineDestro(double destro) { m_margineDestro = destro; }
    double margineSinistro() const { return m_margineSinistro; }
    double margineSuperiore() const { return m_margineSuperiore; }
    double margineInferiore() const { return m_margineInferiore; }
    double margineDestro() const { return m_margineDestro < 0 ? m_margineSinistro : m_margineDestro; }

    // Font of what is printed next.
    void setNomeCarattere(const QString& nome) { m_nome = nome; }
    void setDimensioneCarattere(double punti) { m_dimensione = punti; }
    void setGrassetto(bool grassetto) { m_grassetto = grassetto; }
    QString nomeCarattere() const { return m_nome; }
    double dimensioneCarattere() const { return m_dimensione; }

    // Header and footer: printed on each page when the page is finished, with the texts and the
    // header/footer font in force at that moment. The events run just before, so they can set the
    // font.
    void setTestoIntestazione(const QString& testo) { m_intestazione = testo; }
    void setTestoPiede(const QString& testo) { m_piede = testo; }
    QString testoPiede() const { return m_piede; }
    void setCaratterePiede(const QString& nome, double punti) { m_nomePiede = nome; m_dimensionePiede = punti; }
    void setPrimaIntestazione(std::function<void(DocumentoStampa&)> evento) { m_primaIntestazione = std::move(evento); }
    void setPrimaPiede(std::function<void(DocumentoStampa&)> evento) { m_primaPiede = std::move(evento); }

    // Building.
    void iniziaDocumento();
    void terminaDocumento();
    bool inCorso() const { return m_inCorso; }
    void nuovaPagina();

    // Current position in twips; x starts each line at the left margin.
    double x() const { return m_x; }
    double y() const { return m_y; }
    void setX(double x) { m_x = x; }
    void setY(double y) { m_y = y; }

    // The text, then a paragraph break. Line feeds (LF or CR LF) break lines; long lines wrap at the
    // right margin and continue on the next page.
    void stampaParagrafo(const QString& testo);
    // An RTF text at the current position with its own formatting, across pages as needed.
    // Unreadable RTF prints what could be read. Lengths and sizes are clamped to what the page holds,
    // a page break of the text (\page) starts a new page; the time taken is linear in the text's
    // length. False when the text was cut short because it ran to thousands of pages.
    bool stampaTestoRicco(const QByteArray& rtf);
    // Pages one rich text may fill: no letterhead or conditions need them, and a damaged file must
    // not make the document endless.
    static constexpr int kMaxPagineTestoRicco = 2000;
    // The same for a document already read (its sizes in points, lengths in twips/20).
    bool stampaTestoRicco(const QTextDocument& documento);

    // Tables: the returned table is filled and then laid out by chiudiTabella(). Rows that do not
    // fit continue on the next page; a row taller than a page's room gets a page of its own and
    // shows what fits of it. The reference is valid until chiudiTabella().
    TabellaStampa& aggiungiTabella(const QString& formato, const QString& intestazione,
                                   const QString& corpo = QString(), const QColor& sfondoIntestazione = QColor());
    TabellaStampa* tabellaAperta() { return m_tabella.get(); }
    void chiudiTabella();

    void setColorePenna(const QColor& colore) { m_penna = colore; }
    void disegnaLinea(double x1, double y1, double x2, double y2);

    // Overlays: adds to an already laid-out page (1-based) after the document has ended.
    bool iniziaSovrapposizione(int pagina);
    void terminaSovrapposizione();

    // The result.
    int numeroPagine() const { return m_pagine.size(); }
    const QVector<Pagina>& pagine() const { return m_pagine; }
    // All the text of a page, in the order it was placed (rich text as plain text).
    QString testoPagina(int indice) const;
    // Table cells placed on a page, by their text, for checks of the layout.
    QVector<Testo> testiPagina(int indice) const;

    // Output. Each draws the same pages.
    void disegnaPagina(QPainter& painter, int indice, double dpiX, double dpiY) const;
    // Paints onto a printer whose page set-up already matches (see preparaStampante); honours the
    // printer's page range.
    void stampa(QPrinter& printer) const;
    // Paper size of the document, full page, no margins of the device's own.
    void preparaStampante(QPrinter& printer) const;
    // Writes the PDF atomically: a failure leaves no partial file and says why.
    bool scriviPdf(const QString& percorso, QString* errore = nullptr) const;

    // A font with its size in twips (points × 20), the unit all layout is done in.
    static QFont caratterePerTwips(const QString& nome, double punti, bool grassetto = false);

private:
    Pagina& paginaCorrente();
    double fondoUtile() const { return m_pagina.height() - m_margineInferiore; }
    void apriPaginaSeServe();
    void chiudiPagina();
    void posizionaRiga(double altezza);
    void aggiungi(Elemento elemento);

    QPageSize m_carta;
    QSizeF m_pagina;
    double m_margineSinistro = 1440, m_margineSuperiore = 1440, m_margineInferiore = 1440, m_margineDestro = -1;
    QString m_nome = QStringLiteral("Arial");
    double m_dimensione = 10;
    bool m_grassetto = false;
    QString m_intestazione, m_piede;
    QString m_nomePiede = QStringLiteral("Arial");
    double m_dimensionePiede = 8;
    std::function<void(DocumentoStampa&)> m_primaIntestazione, m_primaPiede;
    QColor m_penna = Qt::black;

    QVector<Pagina> m_pagine;
    int m_corrente = -1;       // page being filled, -1 before the first
    int m_sovrapposta = -1;    // page of an open overlay
    bool m_inCorso = false;
    double m_x = 0, m_y = 0;
    std::unique_ptr<TabellaStampa> m_tabella;
};
