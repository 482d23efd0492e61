// The print-document layer: tables, pagination, header and footer, overlays, rich text, output.
#include "data/Formati.h"
#include "print/DocumentoStampa.h"

#include "StampaFixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextLayout>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <optional>

namespace {

using Testo = DocumentoStampa::Testo;
using stampatest::pagineDelPdf;

// Returns the first text on the page whose string equals testo exactly, or nullopt. A paragraph
// split over several lines therefore matches only piece by piece.
std::optional<Testo> trova(const DocumentoStampa& doc, int pagina, const QString& testo)
{
    for (const Testo& t : doc.testiPagina(pagina))
        if (t.testo == testo)
            return t;
    return std::nullopt;
}


// Every rich-text slice of every page lies between the top margin and the bottom of the room.
void verificaFette(const DocumentoStampa& doc, double superiore, double fondo)
{
    // Each rich-text slice spans aY - daY in height, so its top plus that height must lie within
    // [superiore, fondo]. The 0.01 margin absorbs floating-point rounding, and the message names
    // the page that fails.
    for (int p = 0; p < doc.numeroPagine(); ++p)
        for (const auto& e : doc.pagine()[p].elementi)
            if (const auto* r = std::get_if<DocumentoStampa::TestoRicco>(&e)) {
                QVERIFY2(r->posizione.y() >= superiore - 0.01, qPrintable(QString::number(p)));
                QVERIFY2(r->posizione.y() + (r->aY - r->daY) <= fondo + 0.01, qPrintable(QString::number(p)));
            }
}

QString tuttoIlTesto(const DocumentoStampa& doc)
{
    // Pages are joined with a newline, so a search can also find text that continues from one page
    // onto the next.
    QString tutto;
    for (int p = 0; p < doc.numeroPagine(); ++p)
        tutto += doc.testoPagina(p) + QLatin1Char('\n');
    return tutto;
}

// The rich-text piece holding `testo` on any page, with the block.
std::pair<std::shared_ptr<QTextDocument>, QTextBlock> bloccoRicco(const DocumentoStampa& doc, const QString& testo)
{
    // The shared document is returned along with the block, which keeps the document alive while
    // the caller uses the block's layout. If nothing matches, both parts are empty.
    for (int p = 0; p < doc.numeroPagine(); ++p)
        for (const auto& e : doc.pagine()[p].elementi)
            if (const auto* r = std::get_if<DocumentoStampa::TestoRicco>(&e))
                for (QTextBlock b = r->documento->begin(); b.isValid(); b = b.next())
                    if (b.text() == testo)
                        return {r->documento, b};
    return {};
}

int paginaCon(const DocumentoStampa& doc, const QString& testo)
{
    // Returns the index of the first page whose text contains testo as a substring, or -1 if no
    // page does.
    for (int p = 0; p < doc.numeroPagine(); ++p)
        if (doc.testoPagina(p).contains(testo))
            return p;
    return -1;
}

} // namespace

class TestDocumentoStampa : public QObject
{
    Q_OBJECT
private slots:
    void formatoTabella();
    void celleEUnione();
    void tabellaSuPiuPagine();
    void intestazioneSoloSeData();
    void piedeEEventi();
    void paragrafiEPosizione();
    void testoRiccoSuPiuPagine();
    void testoRiccoLunghezzeEnormi_data();
    void testoRiccoLunghezzeEnormi();
    void testoRiccoLungoInOrdine();
    void testoRiccoPagineETabulazioni();
    void testoRiccoImmagine();
    void rigaPiuAltaDellaPagina();
    void tabellaFinoAlFondo();
    void intestazioneSenzaRighe();
    void sovrapposizioni();
    void carta();
    void pdfEStampa();
    void pdfNonScrivibile();
    void formatoNumeri_data();
    void formatoNumeri();
};

void TestDocumentoStampa::formatoTabella()
{
    // A ^ centres a column, spaces around a width are ignored, and the trailing bar closes the
    // last column. So the widths are 1000 + 2260 + 500 = 3760 over three columns. The header has
    // four fields, so "extra" has no column. Row 0 holds the header and columns count from 1,
    // which puts "C" in cella(0, 3).
    TabellaStampa t(QStringLiteral("^1000|2260| ^500 |"), QStringLiteral("A|B|C|extra"), QString(), QFont(), 7);
    QCOMPARE(t.colonne(), 3); // the trailing bar adds no column
    QCOMPARE(t.formatoColonne()[0].larghezza, 1000);
    QVERIFY(t.formatoColonne()[0].centrata);
    QVERIFY(!t.formatoColonne()[1].centrata);
    QCOMPARE(t.formatoColonne()[2].larghezza, 500);
    QCOMPARE(t.larghezza(), 3760);
    QCOMPARE(t.cella(0, 3).testo, QStringLiteral("C"));
    QCOMPARE(t.righe(), 0);

    // The body splits into rows on both \n and \r\n. The third row has only one field, so its
    // second cell stays empty.
    TabellaStampa corpo(QStringLiteral("100|100"), QString(), QStringLiteral("a|b\nc|d\r\ne"), QFont(), 7);
    QCOMPARE(corpo.righe(), 3);
    QCOMPARE(corpo.cella(2, 2).testo, QStringLiteral("d"));
    QCOMPARE(corpo.cella(3, 1).testo, QStringLiteral("e"));

    // Writing outside the table touches nothing that prints.
    corpo.cella(9, 1).testo = QStringLiteral("lost");
    // Column 0 and column 3 lie outside a two-column table, just like row 9.
    corpo.cella(1, 0).testo = QStringLiteral("lost");
    corpo.cella(1, 3).testo = QStringLiteral("lost");
    // cellaSe reports an out-of-range cell as nullptr, while cella still hands back something
    // writable that is never printed.
    QCOMPARE(corpo.cellaSe(9, 1), nullptr);
    QCOMPARE(corpo.cella(1, 1).testo, QStringLiteral("a"));
    // Growing keeps what was written.
    corpo.setRighe(5);
    QCOMPARE(corpo.cella(2, 1).testo, QStringLiteral("c"));
    // A negative row count is clamped to zero.
    corpo.setRighe(-3);
    QCOMPARE(corpo.righe(), 0);
}

void TestDocumentoStampa::celleEUnione()
{
    DocumentoStampa doc(QPageSize(QPageSize::A4));
    // The three margins are left, top and bottom in twips: text starts at x 900 and y 800, and the
    // room ends 2000 above the page's bottom edge.
    doc.setMargini(900, 800, 2000);
    // Font sizes are in points and come out as pixel sizes in twips at 20 per point: size 7 gives
    // 140.
    doc.setDimensioneCarattere(7);
    doc.iniziaDocumento();
    // A header of two bars is three empty fields, which still makes a header row.
    TabellaStampa& t = doc.aggiungiTabella(QStringLiteral("^1000|^2000|^1500|"), QStringLiteral("||"));
    t.setRighe(2);
    t.cella(1, 1).testo = QStringLiteral("span");
    // A span of 2 merges column 2 into this cell, so the text of column 2, "covered", is never
    // printed.
    t.cella(1, 1).span = 2;
    // The cell's own alignment overrides the column's ^, and the number alignment on column 3 puts
    // the text at the right.
    t.cella(1, 1).allineamento = AllineamentoTesto;
    t.cella(1, 2).testo = QStringLiteral("covered");
    t.cella(1, 3).testo = QStringLiteral("12.5");
    t.cella(1, 3).allineamento = AllineamentoNumero;
    t.cella(1, 3).grassetto = true;
    t.cella(1, 3).dimensione = 9;
    t.cella(2, 1).testo = QStringLiteral("centre");
    t.setAltezzaRiga(2, 600);
    const double inizio = doc.y();
    doc.chiudiTabella();
    doc.terminaDocumento();

    const std::optional<Testo> span = trova(doc, 0, QStringLiteral("span"));
    QVERIFY(span);
    // Columns 1 and 2 are 1000 + 2000 = 3000 wide, and cell padding takes a little off that.
    QVERIFY(span->riquadro.width() > 2900); // two columns, less the padding
    QVERIFY(span->allineamento & Qt::AlignLeft);
    QVERIFY(!trova(doc, 0, QStringLiteral("covered")));
    const std::optional<Testo> numero = trova(doc, 0, QStringLiteral("12.5"));
    QVERIFY(numero);
    QVERIFY(numero->allineamento & Qt::AlignRight);
    QVERIFY(numero->carattere.bold());
    // The cell's own size wins over the document's: 9 × 20 = 180.
    QCOMPARE(numero->carattere.pixelSize(), 180); // 9 pt in twips
    // Column 3 starts after the margin and the first two columns: 900 + 1000 + 2000.
    QVERIFY(numero->riquadro.left() >= 900 + 3000);
    const std::optional<Testo> centro = trova(doc, 0, QStringLiteral("centre"));
    QVERIFY(centro->allineamento & Qt::AlignHCenter); // the column's "^"
    QVERIFY(!centro->carattere.bold());
    QCOMPARE(centro->carattere.pixelSize(), 140);
    // The set row height is used as the text box's height, not the font's height.
    QCOMPARE(centro->riquadro.height(), 600.0);
    // Header row (empty) + row 1 + row 2: the table moved the position down by all three.
    QVERIFY(doc.y() >= inizio + 600 + 2 * 140);
}

void TestDocumentoStampa::tabellaSuPiuPagine()
{
    DocumentoStampa doc(QPageSize(QPageSize::A4));
    doc.setMargini(900, 800, 2000);
    doc.iniziaDocumento();
    TabellaStampa& t = doc.aggiungiTabella(QStringLiteral("1000|1000"), QString());
    t.setRighe(200);
    for (int r = 1; r <= 200; ++r) {
        t.cella(r, 1).testo = QStringLiteral("r%1").arg(r);
        t.setAltezzaRiga(r, 300);
    }
    doc.chiudiTabella();
    doc.terminaDocumento();

    const double fondo = doc.altezzaPagina() - 2000;
    // On A4 the room ends at 16838 - 2000 = 14838. That fits (14838 - 800) / 300 = 46 rows per
    // page, so 200 rows need ceil(200 / 46) = 5 pages.
    const int perPagina = int((fondo - 800) / 300);
    QCOMPARE(doc.numeroPagine(), (200 + perPagina - 1) / perPagina);
    int visti = 0;
    for (int p = 0; p < doc.numeroPagine(); ++p) {
        const QVector<Testo> testi = doc.testiPagina(p);
        QVERIFY(!testi.isEmpty());
        // Each page continues at the top margin, and no row reaches into the bottom margin.
        QCOMPARE(testi.first().riquadro.top(), 800.0);
        // With no header the first text on every page is a row. The running counter checks that
        // rows keep their order across pages and none is lost or repeated.
        for (const Testo& t : testi) {
            QVERIFY2(t.riquadro.bottom() <= fondo + 0.01, qPrintable(t.testo));
            QCOMPARE(t.testo, QStringLiteral("r%1").arg(++visti));
        }
    }
    QCOMPARE(visti, 200);
}

void TestDocumentoStampa::intestazioneSoloSeData()
{
    DocumentoStampa doc(QPageSize(QPageSize::A4));
    doc.iniziaDocumento();
    const double y0 = doc.y();
    doc.aggiungiTabella(QStringLiteral("1000"), QString());
    doc.chiudiTabella();
    // An empty header string and no rows move y by nothing.
    QCOMPARE(doc.y(), y0); // no header, no rows: nothing printed
    // The last argument is the header's background colour.
    doc.aggiungiTabella(QStringLiteral("1000|1000"), QStringLiteral("|"), QString(), QColor(224, 223, 227));
    doc.chiudiTabella();
    QVERIFY(doc.y() > y0); // bare bars still make an (empty) header row
    doc.terminaDocumento();
    bool sfondo = false;
    for (const auto& e : doc.pagine()[0].elementi)
        if (const auto* s = std::get_if<DocumentoStampa::Sfondo>(&e))
            sfondo = s->colore == QColor(224, 223, 227) && s->riquadro.width() == 2000;
    QVERIFY(sfondo);
}

void TestDocumentoStampa::piedeEEventi()
{
    DocumentoStampa doc(QPageSize(QPageSize::A4));
    doc.setMargini(900, 800, 2000);
    int primaPiede = 0, primaIntestazione = 0;
    // Both events set the same footer font. The header comes out at 10 pt (200) and the footer at
    // 6 pt (120), so each event's font is the one in force when its own part is drawn.
    doc.setPrimaPiede([&](DocumentoStampa& d) {
        ++primaPiede;
        d.setCaratterePiede(QStringLiteral("Arial"), 6);
    });
    doc.setPrimaIntestazione([&](DocumentoStampa& d) {
        ++primaIntestazione;
        d.setCaratterePiede(QStringLiteral("Arial"), 10);
    });
    doc.iniziaDocumento();
    doc.setTestoPiede(QStringLiteral("footer line 1\nfooter line 2"));
    doc.setTestoIntestazione(QStringLiteral("head"));
    // Three hundred single-line paragraphs overflow the first page, which opens more pages that
    // each get header and footer.
    for (int i = 0; i < 300; ++i)
        doc.stampaParagrafo(QStringLiteral("line %1").arg(i));
    const int pagineConPiede = doc.numeroPagine();
    QVERIFY(pagineConPiede >= 2);
    // Clearing both texts after opening a new page removes them from that page only; pages already
    // made keep theirs.
    doc.nuovaPagina();
    doc.setTestoPiede(QString());
    doc.setTestoIntestazione(QString());
    doc.stampaParagrafo(QStringLiteral("last page"));
    doc.terminaDocumento();

    QCOMPARE(doc.numeroPagine(), pagineConPiede + 1);
    // The events still run once per page, including the last page, which has nothing to print in
    // them.
    QCOMPARE(primaPiede, doc.numeroPagine());
    QCOMPARE(primaIntestazione, doc.numeroPagine());
    for (int p = 0; p < doc.numeroPagine(); ++p) {
        const bool ultima = p == doc.numeroPagine() - 1;
        QCOMPARE(doc.pagine()[p].conPiede, !ultima);
        QCOMPARE(doc.pagine()[p].conIntestazione, !ultima);
        const std::optional<Testo> piede = trova(doc, p, QStringLiteral("footer line 2"));
        QCOMPARE(piede.has_value(), !ultima);
        if (piede) {
            QCOMPARE(piede->carattere.pixelSize(), 120); // 6 pt set by the event
            // The footer sits inside the 2000-twip bottom margin and never beyond the paper's
            // edge.
            QVERIFY(piede->riquadro.top() >= doc.altezzaPagina() - 2000);
            QVERIFY(piede->riquadro.bottom() <= doc.altezzaPagina());
            const std::optional<Testo> testa = trova(doc, p, QStringLiteral("head"));
            QVERIFY(testa);
            QCOMPARE(testa->carattere.pixelSize(), 200);
            // The header ends above the top margin of 800.
            QVERIFY(testa->riquadro.bottom() <= 800);
        }
    }
}

void TestDocumentoStampa::paragrafiEPosizione()
{
    DocumentoStampa doc(QPageSize(QPageSize::A4));
    doc.setMargini(900, 800, 2000);
    doc.setDimensioneCarattere(8);
    doc.iniziaDocumento();
    doc.setX(3000);
    doc.setY(5000);
    // The trailing \r\n prints an empty line after Title.
    doc.stampaParagrafo(QStringLiteral("Title\r\n"));
    const std::optional<Testo> titolo = trova(doc, 0, QStringLiteral("Title"));
    QVERIFY(titolo);
    QCOMPARE(titolo->riquadro.topLeft(), QPointF(3000, 5000));
    // The text and an empty line after it; x is back at the margin.
    const double riga = titolo->riquadro.height();
    // So y moves down by two line heights, and x returns to the left margin of 900.
    QCOMPARE(doc.y(), 5000 + 2 * riga);
    QCOMPARE(doc.x(), 900.0);
    // A long paragraph wraps inside the margins and keeps all its words.
    QString lungo;
    for (int i = 0; i < 400; ++i)
        lungo += QStringLiteral("parola%1 ").arg(i);
    doc.stampaParagrafo(lungo);
    doc.terminaDocumento();
    QString tutto;
    for (int p = 0; p < doc.numeroPagine(); ++p)
        for (const Testo& t : doc.testiPagina(p)) {
            // Every wrapped line stays left of the right margin.
            QVERIFY(t.riquadro.right() <= doc.larghezzaPagina() - doc.margineDestro() + 0.01);
            tutto += t.testo;
        }
    QString atteso = QStringLiteral("Title") + lungo;
    // Wrapping splits lines at spaces, so spaces are removed before the words are compared in
    // order.
    QCOMPARE(tutto.remove(QLatin1Char(' ')), atteso.remove(QLatin1Char(' ')));
}

void TestDocumentoStampa::testoRiccoSuPiuPagine()
{
    // \fs24 is 12 pt in RTF half-points. Each clause has a bold number, so a clause's text mixes
    // two formats.
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    for (int i = 1; i <= 120; ++i)
        rtf += "{\\b Clausola " + QByteArray::number(i) + ".} testo della clausola\\par ";
    rtf += "}";
    DocumentoStampa doc(QPageSize(QPageSize::A4));
    doc.setMargini(900, 800, 2000);
    doc.iniziaDocumento();
    doc.stampaParagrafo(QStringLiteral("before"));
    doc.stampaTestoRicco(rtf);
    doc.stampaParagrafo(QStringLiteral("after"));
    doc.terminaDocumento();
    QVERIFY(doc.numeroPagine() >= 2);
    QString tutto;
    for (int p = 0; p < doc.numeroPagine(); ++p) {
        tutto += doc.testoPagina(p) + QLatin1Char('\n');
        for (const auto& e : doc.pagine()[p].elementi)
            if (const auto* r = std::get_if<DocumentoStampa::TestoRicco>(&e)) {
                // Each rich-text slice stays inside the room of its page: from the top margin to
                // 2000 above the bottom edge.
                QVERIFY(r->posizione.y() + (r->aY - r->daY) <= doc.altezzaPagina() - 2000 + 0.01);
                QVERIFY(r->posizione.y() >= 800 - 0.01);
            }
    }
    // Every clause exactly once, in order, nothing cut between pages.
    int da = 0;
    // Starting every search just past the previous match proves that the clauses come in order.
    for (int i = 1; i <= 120; ++i) {
        const int pos = tutto.indexOf(QStringLiteral("Clausola %1. testo della clausola").arg(i), da);
        QVERIFY2(pos >= 0, qPrintable(QString::number(i)));
        da = pos + 1;
    }
    QVERIFY(tutto.indexOf(QStringLiteral("after")) > tutto.indexOf(QStringLiteral("Clausola 120.")));
    // Plain text printed after the rich text continues on the last page.
    QVERIFY(doc.testoPagina(doc.numeroPagine() - 1).contains(QStringLiteral("after")));
}

void TestDocumentoStampa::testoRiccoLunghezzeEnormi_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("parole");
    // \sb is space before a paragraph in twips. Twenty million twips is far more than any page.
    QTest::newRow("spacing of millions of twips") << QByteArray("{\\rtf1\\ansi \\sb20000000 x\\par \\sb20000000 y\\par}")
                                                  << QStringList{QStringLiteral("x"), QStringLiteral("y")};
    // Left, right and first-line indents, and space after, all much wider than the page.
    QTest::newRow("indents wider than the page")
        << QByteArray("{\\rtf1\\li99999999\\ri99999999\\fi-99999999\\sa99999999 uno due tre\\par quattro\\par}")
        << QStringList{QStringLiteral("uno"), QStringLiteral("tre"), QStringLiteral("quattro")};
    // \fs3276 asks for characters of 1638 pt.
    QTest::newRow("characters taller than the page") << QByteArray("{\\rtf1\\fs3276 A B\\par C\\par}")
                                                     << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // Three hundred paragraphs, each with 31680 twips of space before and after.
    QTest::newRow("many big spacings") << QByteArray("{\\rtf1\\sb31680\\sa31680 " + QByteArray("p\\par ").repeated(300) + "}")
                                       << QStringList{QStringLiteral("p")};
}

// Lengths a damaged file carries are clamped to what a page holds: the layout ends, quickly, with the
// text on pages inside their margins.
void TestDocumentoStampa::testoRiccoLunghezzeEnormi()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, parole);
    DocumentoStampa doc(QPageSize(QPageSize::A4));
    doc.setMargini(900, 800, 2000);
    doc.iniziaDocumento();
    // The rich text is still accepted, and the layout must finish.
    QVERIFY(doc.stampaTestoRicco(rtf));
    doc.terminaDocumento();
    // The page count has to stay bounded even for 300 paragraphs with clamped spacing.
    QVERIFY(doc.numeroPagine() <= 650);
    verificaFette(doc, 800, doc.altezzaPagina() - 2000);
    const QString tutto = tuttoIlTesto(doc);
    for (const QString& p : parole)
        QVERIFY2(tutto.contains(p), qPrintable(p));
}

// A long text is laid out in pieces: every paragraph and every word of a paragraph longer than a
// piece arrives once, in order.
void TestDocumentoStampa::testoRiccoLungoInOrdine()
{
    // Three thousand short paragraphs. The \'f9 escape must come out as the ù of "più" expected
    // below.
    QByteArray rtf = "{\\rtf1\\ansi\\fs18 ";
    for (int i = 1; i <= 3000; ++i)
        rtf += "{\\b " + QByteArray::number(i) + ".} paragrafo di prova con qualche parola in pi\\'f9\\par\n";
    // Then one paragraph of 25000 words.
    for (int i = 1; i <= 25000; ++i)
        rtf += "w" + QByteArray::number(i) + ' ';
    rtf += "\\par}";
    DocumentoStampa doc(QPageSize(QPageSize::A4));
    doc.setMargini(900, 800, 2000);
    doc.iniziaDocumento();
    QVERIFY(doc.stampaTestoRicco(rtf));
    doc.terminaDocumento();
    verificaFette(doc, 800, doc.altezzaPagina() - 2000);
    const QString tutto = tuttoIlTesto(doc);
    qsizetype da = 0;
    for (int i = 1; i <= 3000; ++i) {
        const qsizetype pos = tutto.indexOf(QStringLiteral("%1. paragrafo di prova con qualche parola in più").arg(i), da);
        QVERIFY2(pos >= 0, qPrintable(QString::number(i)));
        da = pos + 1;
    }
    // Finds the start of the long paragraph, which follows the last numbered one. The + 4 skips
    // "più" (3 characters) and the newline.
    const qsizetype inizio = tutto.indexOf(QStringLiteral("più\nw1 "), da);
    QVERIFY(inizio > 0);
    // Splitting on any whitespace ignores the line and page breaks placed between the words.
    const QStringList parole = tutto.mid(inizio + 4).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QCOMPARE(parole.size(), 25000);
    for (int i = 1; i <= 25000; ++i)
        QCOMPARE(parole.at(i - 1), QStringLiteral("w%1").arg(i));
}

// \page starts a new page (never a blank one at the top of a page), tab stops and the default tab
// print at the file's positions, in twips.
void TestDocumentoStampa::testoRiccoPagineETabulazioni()
{
    // \deftab1440 sets the default tab to 1440 twips. \tx2880 is a left tab; \tqr\tx6000 is a
    // right tab at 6000. Two \page breaks put c on the second page and the tabbed line on the
    // third.
    const QByteArray rtf = "{\\rtf1\\deftab1440 a\\tab b\\page c\\page\\pard\\tx2880\\tqr\\tx6000 d\\tab e\\tab f\\par}";
    DocumentoStampa doc(QPageSize(QPageSize::A4));
    doc.setMargini(900, 800, 2000);
    doc.iniziaDocumento();
    doc.stampaParagrafo(QStringLiteral("prima"));
    QVERIFY(doc.stampaTestoRicco(rtf));
    doc.terminaDocumento();
    // Plain text and rich text share the first page, and the \page breaks add exactly two more.
    QCOMPARE(doc.numeroPagine(), 3);
    QCOMPARE(paginaCon(doc, QStringLiteral("prima")), 0);
    QCOMPARE(paginaCon(doc, QStringLiteral("a\tb")), 0);
    QCOMPARE(paginaCon(doc, QStringLiteral("c")), 1);
    QCOMPARE(paginaCon(doc, QStringLiteral("d\te\tf")), 2);

    const auto [primo, ab] = bloccoRicco(doc, QStringLiteral("a\tb"));
    QVERIFY(primo);
    // X positions come from the block's own layout, measured from the text's left edge. Index 2 is
    // just before b, so b starts at 1440.
    QCOMPARE(ab.layout()->lineAt(0).cursorToX(2), 1440.0); // 'b' at the default tab
    const auto [terzo, def] = bloccoRicco(doc, QStringLiteral("d\te\tf"));
    QVERIFY(terzo);
    const QTextLine riga = def.layout()->lineAt(0);
    // In "d\te\tf", index 2 is just before e, which sits at the left tab 2880. Index 5 is after f,
    // so f ends at the right tab 6000, within one twip.
    QCOMPARE(riga.cursorToX(2), 2880.0);
    QVERIFY(std::abs(riga.cursorToX(5) - 6000.0) < 1); // right tab: 'f' ends at it
}

// A PNG logo prints where the letterhead puts it, at its stated size; one wider than the page is
// scaled to the page.
void TestDocumentoStampa::testoRiccoImmagine()
{
    // A 40 × 20 red picture, saved as PNG and written into the RTF in hex. The first picture asks
    // for 1440 × 720 twips (1 × 0.5 inch). The second asks for 30000 twips, wider than the page.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(220, 0, 0));
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    logo.save(&b, "PNG");
    const QByteArray rtf = "{\\rtf1 {\\pict\\pngblip\\picwgoal1440\\pichgoal720 " + png.toHex() + "}\\par "
                           "{\\pict\\pngblip\\picwgoal30000\\pichgoal1500 " + png.toHex() + "}\\par}";
    DocumentoStampa doc(QPageSize(QPageSize::A4));
    doc.setMargini(900, 800, 2000);
    doc.iniziaDocumento();
    QVERIFY(doc.stampaTestoRicco(rtf));
    doc.terminaDocumento();
    QCOMPARE(doc.numeroPagine(), 1);
    // The image is one tenth of the page in twips, which at 144 dpi is exactly 10 twips per pixel
    // (1440 / 144). The margins put the text's top-left at pixel (90, 80).
    QImage pagina(int(doc.larghezzaPagina() / 10), int(doc.altezzaPagina() / 10), QImage::Format_RGB32);
    pagina.fill(Qt::white);
    {
        QPainter p(&pagina);
        doc.disegnaPagina(p, 0, 144, 144);
    }
    // The first picture: 1 x 0.5 inch at the top-left of the text, 144 x 72 pixels at 144 dpi.
    auto rosso = [&](int x, int y) {
        const QRgb c = pagina.pixel(x, y);
        return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80;
    };
    // The first picture covers pixels 90 to 234 across and 80 to 152 down. The three checks probe
    // inside near its top-left, inside near its bottom-right, and just right of its edge.
    QVERIFY(rosso(90 + 10, 80 + 10));
    QVERIFY(rosso(90 + 134, 80 + 62));
    QVERIFY(!rosso(90 + 160, 80 + 36));
    // The second: scaled to the width between the margins, its height in proportion.
    const double larghezza = doc.larghezzaPagina() - 1800;
    const double alta = 1500 * larghezza / 30000;
    const int y = int((800 + 720 + alta / 2) / 10);
    QVERIFY(rosso(95, y));
    // The right edge is (900 + 10106) / 10 ≈ 1100 pixels: red 5 pixels inside it, white 5 outside.
    QVERIFY(rosso(int((900 + larghezza) / 10) - 5, y));
    QVERIFY(!rosso(int((900 + larghezza) / 10) + 5, y));
}

// A row taller than a page gets a page of its own and shows what fits, never printing into the
// bottom margin; the rows around it stay whole.
void TestDocumentoStampa::rigaPiuAltaDellaPagina()
{
    DocumentoStampa doc(QPageSize(QPageSize::A4));
    doc.setMargini(900, 800, 2000);
    doc.iniziaDocumento();
    TabellaStampa& t = doc.aggiungiTabella(QStringLiteral("3000|3000"), QString());
    t.setRighe(3);
    t.cella(1, 1).testo = QStringLiteral("prima");
    QStringList righe;
    for (int i = 1; i <= 300; ++i)
        righe << QStringLiteral("riga %1").arg(i);
    // Row 2 holds 300 lines, which is taller than a whole page.
    t.cella(2, 1).testo = righe.join(QLatin1Char('\n'));
    t.cella(2, 2).testo = QStringLiteral("accanto");
    t.cella(3, 1).testo = QStringLiteral("dopo");
    doc.chiudiTabella();
    doc.terminaDocumento();
    const double fondo = doc.altezzaPagina() - 2000;
    // Row 1 is on page 0, the tall row has page 1 to itself, and row 3 starts page 2.
    QCOMPARE(doc.numeroPagine(), 3);
    QVERIFY(trova(doc, 0, QStringLiteral("prima")));
    const std::optional<Testo> alta = trova(doc, 1, righe.join(QLatin1Char('\n')));
    QVERIFY(alta);
    QCOMPARE(alta->riquadro.top(), 800.0);
    // The tall row is cut exactly at the room's bottom (14838), marked for clipping and aligned to
    // the top, so its first lines show.
    QCOMPARE(alta->riquadro.bottom(), fondo);
    QVERIFY(alta->ritaglia);
    QVERIFY(alta->allineamento & Qt::AlignTop);
    // The other cell of the tall row goes with it to page 1.
    QVERIFY(trova(doc, 1, QStringLiteral("accanto")));
    const std::optional<Testo> dopo = trova(doc, 2, QStringLiteral("dopo"));
    QVERIFY(dopo);
    QCOMPARE(dopo->riquadro.top(), 800.0);
    // Nothing of it is drawn below the room of the page.
    QImage pagina(int(doc.larghezzaPagina() / 20), int(doc.altezzaPagina() / 20), QImage::Format_RGB32);
    // At 72 dpi one pixel is 20 twips. From fondo / 20 + 2 = 743 down, every pixel must be nearly
    // white; the 2 pixels allow for edge blending.
    pagina.fill(Qt::white);
    {
        QPainter p(&pagina);
        doc.disegnaPagina(p, 1, 72, 72);
    }
    for (int y = int(fondo / 20) + 2; y < pagina.height(); ++y)
        for (int x = 0; x < pagina.width(); ++x)
            QVERIFY2(qGray(pagina.pixel(x, y)) > 200, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    bool scritta = false;
    // The first 12 pixel rows below the top margin (pixel row 40) must hold dark ink.
    for (int y = 800 / 20; y < 800 / 20 + 12 && !scritta; ++y)
        for (int x = 0; x < pagina.width() && !scritta; ++x)
            scritta = qGray(pagina.pixel(x, y)) < 160;
    QVERIFY(scritta); // the first lines are there
}

// A table that ends exactly at the bottom of the room keeps its last row on the page and opens no
// empty one; what follows starts the next page.
void TestDocumentoStampa::tabellaFinoAlFondo()
{
    DocumentoStampa doc(QPageSize(QPageSize::A4));
    QCOMPARE(doc.altezzaPagina(), 16838.0);
    // Room = 16838 - 838 - 1000 = 15000 twips, exactly 30 rows of 500.
    doc.setMargini(900, 838, 1000); // a room of 15000 twips: 30 rows of 500
    doc.iniziaDocumento();
    TabellaStampa& t = doc.aggiungiTabella(QStringLiteral("2000"), QString());
    t.setRighe(30);
    for (int r = 1; r <= 30; ++r) {
        t.cella(r, 1).testo = QString::number(r);
        t.setAltezzaRiga(r, 500);
    }
    doc.chiudiTabella();
    QCOMPARE(doc.numeroPagine(), 1);
    // The last row ends exactly at the room's bottom (838 + 15000) without opening a page.
    QCOMPARE(doc.y(), 15838.0);
    QCOMPARE(doc.testiPagina(0).size(), 30);
    QCOMPARE(trova(doc, 0, QStringLiteral("30"))->riquadro.bottom(), 15838.0);
    doc.terminaDocumento();
    QCOMPARE(doc.numeroPagine(), 1);

    // The same object is started again; the final count of 2 shows the earlier page is not kept.
    doc.iniziaDocumento();
    TabellaStampa& u = doc.aggiungiTabella(QStringLiteral("2000"), QString());
    u.setRighe(30);
    for (int r = 1; r <= 30; ++r)
        u.setAltezzaRiga(r, 500);
    u.cella(30, 1).testo = QStringLiteral("ultima");
    doc.chiudiTabella();
    doc.stampaParagrafo(QStringLiteral("dopo"));
    doc.terminaDocumento();
    QCOMPARE(doc.numeroPagine(), 2);
    QVERIFY(trova(doc, 0, QStringLiteral("ultima")));
    // Text after a table that filled the page starts the next page at the top margin of 838.
    QCOMPARE(trova(doc, 1, QStringLiteral("dopo"))->riquadro.top(), 838.0);
}

// A table with a header and no rows prints its header row once; at the bottom of a page it moves
// whole to the next.
void TestDocumentoStampa::intestazioneSenzaRighe()
{
    DocumentoStampa doc(QPageSize(QPageSize::A4));
    doc.setMargini(900, 800, 2000);
    doc.iniziaDocumento();
    const double y0 = doc.y();
    TabellaStampa& t = doc.aggiungiTabella(QStringLiteral("^1000|1500"), QStringLiteral("Art.|Qtà"));
    t.setRighe(0);
    doc.chiudiTabella();
    const std::optional<Testo> art = trova(doc, 0, QStringLiteral("Art."));
    QVERIFY(art);
    QVERIFY(trova(doc, 0, QStringLiteral("Qtà")));
    // Exactly two texts, one per header cell. The header starts at the current y and leaves y at
    // its bottom.
    QCOMPARE(doc.testiPagina(0).size(), 2);
    QCOMPARE(art->riquadro.top(), y0);
    QCOMPARE(doc.y(), art->riquadro.bottom());

    // Only 10 twips are left above the room's bottom, so the header cannot fit and moves whole to
    // the next page.
    doc.setY(doc.altezzaPagina() - 2000 - 10);
    doc.aggiungiTabella(QStringLiteral("^1000|1500"), QStringLiteral("Art.|Qtà"));
    doc.chiudiTabella();
    doc.terminaDocumento();
    QCOMPARE(doc.numeroPagine(), 2);
    // Page 0 still has only the first table's two header texts.
    QCOMPARE(doc.testiPagina(0).size(), 2);
    QCOMPARE(trova(doc, 1, QStringLiteral("Art."))->riquadro.top(), 800.0);
}

void TestDocumentoStampa::sovrapposizioni()
{
    DocumentoStampa doc(QPageSize(QPageSize::A4));
    doc.iniziaDocumento();
    doc.stampaParagrafo(QStringLiteral("one"));
    doc.nuovaPagina();
    doc.stampaParagrafo(QStringLiteral("two"));
    doc.terminaDocumento();
    // Overlays are numbered from 1, so for a two-page document 0 and 3 are refused.
    QVERIFY(!doc.iniziaSovrapposizione(0));
    QVERIFY(!doc.iniziaSovrapposizione(3));
    for (int p = 1; p <= 2; ++p) {
        QVERIFY(doc.iniziaSovrapposizione(p));
        // This y is below the bottom margin, where normal printing would open a page.
        doc.setY(doc.altezzaPagina() - 400);
        doc.stampaParagrafo(QStringLiteral("Page %1 of 2").arg(p));
        doc.terminaSovrapposizione();
    }
    // Printing near the bottom of an overlay never opens a page.
    QCOMPARE(doc.numeroPagine(), 2);
    // Each overlay writes only on its own page.
    const std::optional<Testo> t = trova(doc, 1, QStringLiteral("Page 2 of 2"));
    QVERIFY(t);
    QCOMPARE(t->riquadro.top(), doc.altezzaPagina() - 400);
    QVERIFY(trova(doc, 0, QStringLiteral("Page 1 of 2")));
    QVERIFY(!trova(doc, 0, QStringLiteral("Page 2 of 2")));
}

void TestDocumentoStampa::carta()
{
    DocumentoStampa a4(QPageSize(QPageSize::A4));
    // Twips at 1440 per inch: A4's 210 × 297 mm gives 11906 × 16838, and Letter's 8.5 × 11 inches
    // gives 12240 × 15840.
    QCOMPARE(a4.dimensioniPagina(), QSizeF(11906, 16838));
    DocumentoStampa letter(QPageSize(QPageSize::Letter));
    QCOMPARE(letter.dimensioniPagina(), QSizeF(12240, 15840));
    const QPageSize predefinita = DocumentoStampa::cartaPredefinita();
    // Any valid page size is accepted as the default, whatever the system reports.
    QVERIFY(predefinita.id() == QPageSize::A4 || predefinita.id() == QPageSize::Letter || predefinita.isValid());
}

// The same pages reach the PDF: one PDF page per page, the texts on them, the size of the paper.
void TestDocumentoStampa::pdfEStampa()
{
    // The fixture's pagineDelPdf returns the text of each PDF page. The accented letters and the
    // euro sign must survive.
    QTemporaryDir tmp;
    DocumentoStampa doc(QPageSize(QPageSize::Letter));
    doc.iniziaDocumento();
    doc.stampaParagrafo(QStringLiteral("first page àè €"));
    doc.nuovaPagina();
    doc.stampaParagrafo(QStringLiteral("second page"));
    doc.terminaDocumento();
    const QString pdf = tmp.filePath(QStringLiteral("out.pdf"));
    QString errore;
    QVERIFY2(doc.scriviPdf(pdf, &errore), qPrintable(errore));
    const QStringList pagine = pagineDelPdf(pdf);
    QCOMPARE(pagine.size(), 2);
    QVERIFY(pagine[0].contains(QStringLiteral("first page àè €")));
    QVERIFY(pagine[1].contains(QStringLiteral("second page")));
    QProcess info;
    // pdfinfo must be present. Letter at 72 points per inch is 612 × 792 points.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(30000));
    QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("612 x 792 pts")));

    // Drawn at two resolutions, the ink covers the same part of the page.
    auto inchiostro = [&](int dpi) {
        // Draws page 0 at the given resolution and returns the bounding box of the dark pixels in
        // inches. This lets the two resolutions be compared on the same scale.
        QImage img(int(8.5 * dpi), 11 * dpi, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        doc.disegnaPagina(p, 0, dpi, dpi);
        p.end();
        QRectF r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 160)
                    r |= QRectF(double(x) / dpi, double(y) / dpi, 1.0 / dpi, 1.0 / dpi);
        return r;
    };
    const QRectF a = inchiostro(96), b = inchiostro(288);
    QVERIFY(a.isValid());
    // Tolerances in inches: 0.03 for the left edge and the vertical centre, 0.05 for the right
    // edge.
    QVERIFY2(qAbs(a.left() - b.left()) < 0.03 && qAbs(a.right() - b.right()) < 0.05 && qAbs(a.center().y() - b.center().y()) < 0.03,
             qPrintable(QStringLiteral("%1,%2-%3,%4 vs %5,%6-%7,%8").arg(a.left()).arg(a.top()).arg(a.right()).arg(a.bottom())
                            .arg(b.left()).arg(b.top()).arg(b.right()).arg(b.bottom())));
}

void TestDocumentoStampa::pdfNonScrivibile()
{
    QTemporaryDir tmp;
    DocumentoStampa doc(QPageSize(QPageSize::A4));
    doc.iniziaDocumento();
    doc.stampaParagrafo(QStringLiteral("x"));
    doc.terminaDocumento();
    QString errore;
    // A folder that does not exist makes scriviPdf return false and fill in the error message.
    QVERIFY(!doc.scriviPdf(tmp.filePath(QStringLiteral("missing/folder/out.pdf")), &errore));
    QVERIFY(!errore.isEmpty());
    // A PDF already there is replaced whole or left as it was.
    const QString pdf = tmp.filePath(QStringLiteral("out.pdf"));
    {
        // A file with other content is put in place before writing.
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QVERIFY(doc.scriviPdf(pdf, &errore));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // After a successful write the file begins with the PDF header, not the old bytes.
    QVERIFY(f.readAll().startsWith("%PDF"));
}

void TestDocumentoStampa::formatoNumeri_data()
{
    QTest::addColumn<double>("valore");
    QTest::addColumn<QString>("modello");
    QTest::addColumn<QString>("inglese");
    QTest::addColumn<QString>("italiano");
    // In the patterns, # is an optional digit, 0 a digit always printed, and a comma marks
    // grouping. 2.5 rounds up to 3.
    QTest::newRow("int") << 1234567.0 << "###,##0" << "1,234,567" << "1.234.567";
    QTest::newRow("int rounds") << 2.5 << "###,##0" << "3" << "3";
    QTest::newRow("zero") << 0.0 << "###,##0" << "0" << "0";
    // "#0" after the point always gives two decimals, even for zero. "0#" gives one or two: 45.0,
    // 123.5, and 12.345 rounded to 12.35.
    QTest::newRow("two decimals") << 1246.5 << "###,##0.#0" << "1,246.50" << "1.246,50";
    QTest::newRow("two decimals zero") << 0.0 << "###,##0.#0" << "0.00" << "0,00";
    QTest::newRow("one or two") << 123.5 << "###,##0.0#" << "123.5" << "123,5";
    QTest::newRow("one or two whole") << 45.0 << "###,##0.0#" << "45.0" << "45,0";
    QTest::newRow("one or two full") << 12.345 << "###,##0.0#" << "12.35" << "12,35";
    QTest::newRow("no grouping") << 1234.5 << "##0.#0" << "1234.50" << "1234,50";
    // Six zeros pad an integer to six digits. A negative value keeps its sign before the grouped
    // digits.
    QTest::newRow("zeros") << 42.0 << "000000" << "000042" << "000042";
    QTest::newRow("negative") << -1234.5 << "###,##0.#0" << "-1,234.50" << "-1.234,50";
}

void TestDocumentoStampa::formatoNumeri()
{
    QFETCH(double, valore);
    QFETCH(QString, modello);
    QFETCH(QString, inglese);
    QFETCH(QString, italiano);
    // The same value and pattern are formatted for US English (grouping ',', decimal '.') and for
    // Italian (grouping '.', decimal ',').
    QCOMPARE(formattaNumero(valore, modello, QLocale(QLocale::English, QLocale::UnitedStates)), inglese);
    QCOMPARE(formattaNumero(valore, modello, QLocale(QLocale::Italian, QLocale::Italy)), italiano);
}

QTEST_MAIN(TestDocumentoStampa)
#include "tst_documentostampa.moc"
