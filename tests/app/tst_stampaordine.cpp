// The printed order: the document model, the PDF as a reader sees it, the page images, and the
// command line that writes it without a display.
#include "StampaFixture.h"

#include "data/Database.h"
#include "print/StampaOrdine.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <optional>

using stampatest::Cartella;
using stampatest::Riga;
using stampatest::pagineDelPdf;
using Testo = DocumentoStampa::Testo;

namespace {

// Collects the strings of one page's text items in the order that testiPagina gives them, so the
// checks can search a page by exact string.
QStringList testiDi(const DocumentoStampa& doc, int pagina)
{
    QStringList out;
    for (const Testo& t : doc.testiPagina(pagina))
        out << t.testo;
    return out;
}

// Joins the texts of every page, first page first, so a count or search covers the whole document
// and the print order across page breaks is kept.
QStringList tuttiITesti(const DocumentoStampa& doc)
{
    QStringList out;
    for (int p = 0; p < doc.numeroPagine(); ++p)
        out << testiDi(doc, p);
    return out;
}

// Returns the first text item whose string equals the one sought, scanning pages in order and each
// page in item order. When found and a page pointer is given, the page index is written there.
// With no match it returns nullopt and leaves the pointer untouched, so callers preset it (for
// example to -1).
std::optional<Testo> trova(const DocumentoStampa& doc, const QString& testo, int* pagina = nullptr)
{
    for (int p = 0; p < doc.numeroPagine(); ++p)
        for (const Testo& x : doc.testiPagina(p))
            if (x.testo == testo) {
                if (pagina)
                    *pagina = p;
                return x;
            }
    return std::nullopt;
}


// pdftoppm page images for review under build/test/screenshots/print/.
void immagine(const QString& pdf, int pagina, const QString& nome)
{
    // The folder is created on every call; mkpath succeeds as well when the folder already exists.
    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots/print");
    QDir().mkpath(dir);
    QProcess p;
    // Renders a single page at 100 dpi: -f and -l give the same page as first and last, and
    // -singlefile makes pdftoppm write exactly nome plus ".png" with no page suffix, which is the
    // file checked below. Page numbers here count from 1, so callers pass 1 and numeroPagine()
    // rather than 0-based indexes.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                        QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(pagina),
                                        QStringLiteral("-l"), QString::number(pagina), pdf, dir + QLatin1Char('/') + nome});
    // A failed check inside this helper records the failure and returns from the helper only; the
    // calling test goes on after the call.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QFile::exists(dir + QLatin1Char('/') + nome + QStringLiteral(".png")));
}

QString programma()
{
    // The command-line program under test, looked up in the build tree rather than on PATH.
    return testsupport::buildDir() + QStringLiteral("/bin/ordivo");
}

} // namespace

class TestStampaOrdine : public QObject
{
    Q_OBJECT
private slots:
    // The expected figures depend on this locale: thousands are grouped with commas and decimals
    // use a dot, as in "19,698.00" and "100.50".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void testataDaArchivio();
    void sessantaRigheInGruppiDiTaglie();
    void datiOrdineEClienteInInglese();
    void soloRigheSalvateEOrdineVuoto();
    void articoloSenzaTaglie();
    void descrizioniTagliate();
    void fileRtfMancantiOGuasti();
    void cartaLetterEA4();
    void pdfLettoEImmagini_data();
    void pdfLettoEImmagini();
    void rigaDiComando();
    void righeIlleggibili();
    void valoriImpossibili_data();
    void valoriImpossibili();
    void valoriAlLimite();
    void fileRtfOstili();
    void fileRtfTroppoGrandi();
    void immaginiEFamiglieLasciateFuori();
    void numeroDiPaginaSottoIlPiede();
    void rigaDiComandoSenzaDocumento();
};

void TestStampaOrdine::testataDaArchivio()
{
    Cartella c;
    c.ordine(QStringLiteral("000042"), {Riga{QStringLiteral("AB120"), QStringLiteral("001"), {QStringLiteral("1")}, 10}},
             QStringLiteral("Consegnare al mattino"));
    QString messaggio;
    // The order number is given as "42" and the header reports "000042", so the lookup pads it to
    // six digits; the missing order below is reported as 000999 for the same reason.
    const auto t = caricaTestataStampa(c.g, QStringLiteral("42"), &messaggio);
    QVERIFY2(t, qPrintable(messaggio));
    QCOMPARE(t->numero, QStringLiteral("000042"));
    QCOMPARE(t->dataOrdine, QStringLiteral("31/03/2027")); // day 83000 from 31/12/1799
    QCOMPARE(t->stagione, QStringLiteral("Primavera Estate 2027"));
    QCOMPARE(t->agente, QStringLiteral("Rossi Mario"));
    QCOMPARE(t->listino, QStringLiteral("Listino base"));
    QCOMPARE(t->consegna, QStringLiteral("Gennaio"));
    QCOMPARE(t->codiceCliente, QStringLiteral("C001"));
    QCOMPARE(t->cliente, QStringLiteral("Rossi Abbigliamento"));
    QCOMPARE(t->localita, QStringLiteral("Milano"));
    QCOMPARE(t->codiceFiscale, QStringLiteral("RSSMRA70A01F205X"));
    QCOMPARE(t->pagamento, QStringLiteral("Ri.Ba. 60 gg"));
    QCOMPARE(t->note, QStringLiteral("Consegnare al mattino")); // without the stored CR LF

    // The message pointer is filled on failure too, which is how the command line and the caller
    // can show why nothing was printed.
    QVERIFY(!caricaTestataStampa(c.g, QStringLiteral("999"), &messaggio));
    QCOMPARE(messaggio, QStringLiteral("Ordine 000999 inesistente"));
    // gLingua is read at each call, so changing it on the same folder switches the message
    // language without reloading anything.
    c.g.gLingua = QStringLiteral("IN");
    QVERIFY(!caricaTestataStampa(c.g, QStringLiteral("999"), &messaggio));
    QCOMPARE(messaggio, QStringLiteral("Order 000999 does not exist"));
}

void TestStampaOrdine::sessantaRigheInGruppiDiTaglie()
{
    Cartella c;
    c.ordine(QStringLiteral("000007"), c.righeSessanta(), QStringLiteral("Nota di prova"));
    const auto t = caricaTestataStampa(c.g, QStringLiteral("000007"));
    QVERIFY(t);
    QStringList avvisi;
    // An empty warning list means the letterhead and conditions files from the fixture were read
    // without trouble.
    const auto doc = costruisciStampaOrdine(c.g, *t, &avvisi, QPageSize(QPageSize::A4));
    QVERIFY2(avvisi.isEmpty(), qPrintable(avvisi.join('\n')));

    const int n = doc->numeroPagine();
    QVERIFY2(n >= 3, qPrintable(QString::number(n))); // rows over two pages at least, then the conditions
    for (int p = 0; p < n; ++p) {
        // Only the last page is the conditions page: it has no footer, no signature line and no
        // stamp line, while every page before it has each of them exactly once.
        const bool condizioni = p == n - 1;
        QCOMPARE(doc->pagine()[p].conPiede, !condizioni);
        const QStringList testi = testiDi(*doc, p);
        // Every page, the conditions page included, carries its own "Page p of n", counted from 1.
        QCOMPARE(testi.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(n)), true);
        // The signature line: 150 blanks, then the line to sign, on one line.
        const QString firma = QString(150, QLatin1Char(' '))
                              + QStringLiteral("Firma del committente / Customer's signature  _____________________________________ ");
        QCOMPARE(testi.contains(firma), !condizioni);
        QCOMPARE(testi.filter(QStringLiteral("Timbro e firma del cliente per accettazione")).size(), condizioni ? 0 : 1);
    }
    QVERIFY(doc->testoPagina(n - 1).contains(QStringLiteral("CONDIZIONI GENERALI DI VENDITA")));
    QVERIFY(doc->testoPagina(n - 1).contains(QStringLiteral("11. Supplementi d'ordine.")));
    QVERIFY(doc->testoPagina(0).contains(QStringLiteral("CONFEZIONI BERTOLINI")));

    // Walk the rows in print order: a size-label row opens each size group, also when T1 comes back.
    QStringList sequenza;
    int righe = 0;
    // A size label is recorded whenever it is met, but an article code only when the previous
    // entry differs, so a run of rows of one article collapses to one entry. With AB120 rows, then
    // MG200 rows, then AB120 again this gives label, AB120, label, MG200, label, AB120: the label
    // reappears when the first size group comes back.
    for (const QString& s : tuttiITesti(*doc)) {
        if (s == QLatin1String("40") || s == QLatin1String("XS"))
            sequenza << s;
        if (s == QLatin1String("AB120") || s == QLatin1String("MG200")) {
            ++righe;
            if (sequenza.isEmpty() || sequenza.last() != s)
                sequenza << s;
        }
    }
    // Each of the sixty rows prints its article code once, whichever page it lands on.
    QCOMPARE(righe, 60);
    QCOMPARE(sequenza, (QStringList{"40", "AB120", "XS", "MG200", "40", "AB120"}));
    // The size labels: bold, 6 pt, number alignment; 13 of them (size 14 "66" never prints).
    const std::optional<Testo> etichetta = trova(*doc, QStringLiteral("64"));
    QVERIFY(etichetta);
    QVERIFY(etichetta->carattere.bold());
    // Font sizes are stored as 20 units per point, so the 6 pt labels read 120 here and the 9 pt
    // customer line reads 180 further on.
    QCOMPARE(etichetta->carattere.pixelSize(), 120);
    QVERIFY(etichetta->allineamento & Qt::AlignRight);
    QVERIFY(!trova(*doc, QStringLiteral("66")));

    // Row 1: quantities 1, (0 → empty), 2, …, 7 in size 13; 9 in size 14 is not printed; total 19.
    int pagina = -1;
    const std::optional<Testo> colore = trova(*doc, QStringLiteral("001"), &pagina);
    QVERIFY(colore);
    QStringList rigaUno;
    // Items on the same printed row share a vertical centre; a tolerance of one unit picks out row
    // 1 by the centre of its colour code "001".
    for (const Testo& x : doc->testiPagina(pagina))
        if (qAbs(x.riquadro.center().y() - colore->riquadro.center().y()) < 1)
            rigaUno << x.testo;
    // The list holds article, description, colour code, colour description, the non-zero
    // quantities that print, the row total and the price, in layout order. A zero quantity leaves
    // its cell empty rather than printing "0".
    QCOMPARE(rigaUno, (QStringList{"AB120", "Descrizione articolo", "001", "Colore 0", "1", "2", "7", "19", "100.50"}));
    QVERIFY(!rigaUno.contains(QStringLiteral("0")));
    QVERIFY(!rigaUno.contains(QStringLiteral("9")));

    // Totals: 19 + 59 × 3 = 196 pieces, 196 × 100.5 = 19,698.00.
    QVERIFY(trova(*doc, QStringLiteral("Totale")));
    const std::optional<Testo> quantita = trova(*doc, QStringLiteral("196"));
    QVERIFY(quantita);
    // The grand quantity is bold, which tells it apart from any row value that might read the
    // same.
    QVERIFY(quantita->carattere.bold());
    QVERIFY(trova(*doc, QStringLiteral("19,698.00")));
    QVERIFY(trova(*doc, QStringLiteral("Note Ordine")));
    // The note is printed after ten leading blanks, and the match is on that exact string.
    QVERIFY(trova(*doc, QStringLiteral("          Nota di prova")));
}

void TestStampaOrdine::datiOrdineEClienteInInglese()
{
    Cartella c;
    c.ordine(QStringLiteral("000042"), {Riga{QStringLiteral("AB120"), QStringLiteral("001"), {QStringLiteral("1")}, 10}});
    const auto t = caricaTestataStampa(c.g, QStringLiteral("000042"));
    QVERIFY(t);
    struct Caso
    {
        const char* lingua;
        QStringList presenti;
        QStringList assenti;
    };
    // Each case lists labels that must appear and labels of the other language that must not.
    // "Loc." and "Note Ordine" are listed for both languages, so they print the same in each.
    const QList<Caso> casi = {
        {"IT",
         {"Data Ordine", "N° Ordine", "Agente", "Consegna", "Listino", "Cliente", "Indirizzo", "Loc.", "Cap", "Tel.",
          "P.IVA", "C.F", "Pag.", "Dettaglio Ordine", "Art.", "Desc. Articolo", "Quantità x taglie", " € ", "Note Ordine"},
         {"Order Date", "Custom.", "VAT"}},
        {"IN",
         {"Order Date", "N° Order", "Agent", "Delivery", "Price List", "Custom.", "Address", "Loc.", "Zip Code", "Phone",
          "VAT", "Pay.", "Order Details ", "Prod.", "Desc. Prod", "Qty x size", "Note Ordine"},
         {"Data Ordine", "Cliente", "P.IVA", "C.F", "Dettaglio Ordine"}},
    };
    for (const Caso& caso : casi) {
        c.g.gLingua = QString::fromLatin1(caso.lingua);
        // Passing nullptr for the warnings is allowed: the document is built and the warnings are
        // dropped.
        const auto doc = costruisciStampaOrdine(c.g, *t, nullptr, QPageSize(QPageSize::A4));
        const QStringList testi = tuttiITesti(*doc);
        for (const QString& s : caso.presenti)
            QVERIFY2(testi.contains(s), qPrintable(QString::fromLatin1(caso.lingua) + ": " + s));
        for (const QString& s : caso.assenti)
            QVERIFY2(!testi.contains(s), qPrintable(QString::fromLatin1(caso.lingua) + ": " + s));
        // One row plus the conditions page gives exactly two pages, and the first page number must
        // print once.
        QCOMPARE(testi.count(QStringLiteral("Page 1 of 2")), 1);
        if (QLatin1String(caso.lingua) == QLatin1String("IN"))
            QCOMPARE(testi.count(QStringLiteral("VAT")), 2); // row 7 reads "VAT" like row 6
        // The customer line: code, two blanks, name, bold; the order number bold, 9 pt.
        const std::optional<Testo> cliente = trova(*doc, QStringLiteral("C001  Rossi Abbigliamento"));
        QVERIFY(cliente);
        QVERIFY(cliente->carattere.bold());
        QCOMPARE(cliente->carattere.pixelSize(), 180);
        const std::optional<Testo> numero = trova(*doc, QStringLiteral("000042"));
        // The lookups here dereference the optional without checking it first, so these texts must
        // exist in both languages.
        QVERIFY(numero->carattere.bold());
        const std::optional<Testo> stagione = trova(*doc, QStringLiteral("Primavera Estate 2027"));
        QVERIFY(stagione->carattere.bold());
        QVERIFY(stagione->riquadro.width() > 6000); // spans the four columns
        // Labels and values of the customer block stand right of the order data.
        QVERIFY2(cliente->riquadro.left() >= 900 + 5200 + 800, qPrintable(QString::number(cliente->riquadro.left())));
        // The rows never print over the customer block.
        const std::optional<Testo> pagamento = trova(*doc, QStringLiteral("Ri.Ba. 60 gg"));
        const std::optional<Testo> articolo = trova(*doc, QStringLiteral("AB120"));
        // The first row starts no higher than the bottom of the payment value, the lowest line of
        // the customer block in this order.
        QVERIFY(articolo->riquadro.top() >= pagamento->riquadro.bottom());
    }
}

void TestStampaOrdine::soloRigheSalvateEOrdineVuoto()
{
    Cartella c;
    // An order with no rows at all; the row inserted next goes only into the working table, which
    // the print must ignore.
    c.ordine(QStringLiteral("000005"), {});
    {
        // The block scope closes the database before the header and rows are read.
        Database db(c.g.fileOrdini());
        db.execute(QStringLiteral("INSERT INTO Temp_ordnetc (NETT_RIFORDINE, NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, TOTALEQTA,"
                                  " NETC_PREZZO) VALUES ('000005', '001', 'AB120', 'XYZ', '3', 10)"));
    }
    const auto t = caricaTestataStampa(c.g, QStringLiteral("5"));
    QVERIFY(t);
    QStringList avvisi;
    const auto doc = costruisciStampaOrdine(c.g, *t, &avvisi, QPageSize(QPageSize::A4));
    QVERIFY(avvisi.isEmpty());
    // With no rows the document still has a rows page, with empty totals, and the conditions page.
    QCOMPARE(doc->numeroPagine(), 2);
    QVERIFY(!trova(*doc, QStringLiteral("XYZ"))); // the working copy is not the order
    QVERIFY(trova(*doc, QStringLiteral("Totale")));
    // The empty order's totals print as quantity "0" and amount "0.00".
    QVERIFY(trova(*doc, QStringLiteral("0")));
    QVERIFY(trova(*doc, QStringLiteral("0.00")));
}

void TestStampaOrdine::articoloSenzaTaglie()
{
    Cartella c;
    c.ordine(QStringLiteral("000006"),
             {Riga{QStringLiteral("AB120"), QStringLiteral("001"), {QStringLiteral("1")}, 10},
              Riga{QStringLiteral("ZZ999"), QStringLiteral("002"), {QStringLiteral("2")}, 5},
              Riga{QStringLiteral("ZZ999"), QStringLiteral("003"), {QStringLiteral("3")}, 5},
              Riga{QStringLiteral("AB120"), QStringLiteral("004"), {QStringLiteral("4")}, 10}});
    const auto t = caricaTestataStampa(c.g, QStringLiteral("6"));
    QStringList avvisi;
    // ZZ999 appears twice in the order but has no sizes, and the lookup's warning must be added
    // only once.
    const auto doc = costruisciStampaOrdine(c.g, *t, &avvisi, QPageSize(QPageSize::A4));
    // The size lookup's own message, once, and every row printed; the article without sizes opens no
    // group, so AB120 coming back after it needs none either.
    QCOMPARE(avvisi, QStringList{QStringLiteral("Nessuna taglia per l'articolo selezionato!")});
    const QStringList testi = tuttiITesti(*doc);
    QCOMPARE(testi.count(QStringLiteral("ZZ999")), 2);
    // "40" is the first label of AB120's size group. It prints once: ZZ999 in between opens no
    // group, so the later AB120 row stays in the group already open.
    QCOMPARE(testi.count(QStringLiteral("40")), 1);
    QVERIFY(testi.contains(QStringLiteral("004")));
}

// Descriptions are cut to 20 and 8 characters, never inside a character.
void TestStampaOrdine::descrizioniTagliate()
{
    Cartella c;
    c.ordine(QStringLiteral("000010"), {Riga{QStringLiteral("AB120"), QStringLiteral("001"), {QStringLiteral("1")}, 10},
                                       Riga{QStringLiteral("AB120"), QStringLiteral("002"), {QStringLiteral("1")}, 10}});
    // Each temporary Database opens the orders file, runs one statement and is closed at the end
    // of the full expression.
    Database(c.g.fileOrdini())
        .execute(QStringLiteral("UPDATE ORDNETC SET DESC_ART = ?1, DESC_Col = ?2 WHERE NETC_PROGRESSIVO = '001'"),
                 {QStringLiteral("  Giacca lana cotta \U0001F9E5 blu  "), QStringLiteral("Blu notte profondo")});
    Database(c.g.fileOrdini())
        .execute(QStringLiteral("UPDATE ORDNETC SET DESC_ART = ?1, DESC_Col = ?2 WHERE NETC_PROGRESSIVO = '002'"),
                 {QStringLiteral("Giacca lana cotta 1\U0001F9E5"), QStringLiteral("Verde \U0001F33F")});
    const auto t = caricaTestataStampa(c.g, QStringLiteral("10"));
    const auto doc = costruisciStampaOrdine(c.g, *t, nullptr, QPageSize(QPageSize::A4));
    const QStringList testi = tuttiITesti(*doc);
    // The cut counts UTF-16 units after the leading blanks are dropped. "Giacca lana cotta " is 18
    // units and the emoji takes 2 more, so 20 units end exactly after it and it stays whole.
    QVERIFY(testi.contains(QStringLiteral("Giacca lana cotta \U0001F9E5")));
    // "Blu notte profondo" cut to its first 8 characters gives "Blu nott".
    QVERIFY(testi.contains(QStringLiteral("Blu nott")));
    // "Giacca lana cotta 1" is 19 units, so the emoji's two units would end at unit 21; the cut
    // drops it whole rather than keep only its first half.
    QVERIFY(testi.contains(QStringLiteral("Giacca lana cotta 1"))); // the emoji would be cut in half
    // "Verde " is 6 units and the leaf emoji 2 more, exactly the 8 allowed, so it stays whole.
    QVERIFY(testi.contains(QStringLiteral("Verde \U0001F33F")));
}

void TestStampaOrdine::fileRtfMancantiOGuasti()
{
    Cartella c;
    c.ordine(QStringLiteral("000008"), {Riga{QStringLiteral("AB120"), QStringLiteral("001"), {QStringLiteral("1")}, 10}});
    const auto t = caricaTestataStampa(c.g, QStringLiteral("8"));
    // The letterhead file is removed and the conditions file is overwritten with plain text that
    // is not RTF: one file missing, one unreadable, one warning each.
    QVERIFY(QFile::remove(c.g.file(QStringLiteral("ditta.rtf"))));
    {
        QFile f(c.g.file(QStringLiteral("condizioni.rtf")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("this is not rich text");
    }
    QStringList avvisi;
    const auto doc = costruisciStampaOrdine(c.g, *t, &avvisi, QPageSize(QPageSize::A4));
    // Warnings come in the order the files are read, letterhead first; each warning holds the
    // Italian text and the English text.
    QCOMPARE(avvisi.size(), 2);
    QVERIFY(avvisi[0].contains(QStringLiteral("\"ditta.rtf\" manca o non è leggibile")));
    QVERIFY(avvisi[0].contains(QStringLiteral("\"ditta.rtf\" is missing or unreadable")));
    QVERIFY(avvisi[1].contains(QStringLiteral("\"condizioni.rtf\"")));
    // The rest prints: order data, rows, footer, an empty conditions page, page numbers.
    QCOMPARE(doc->numeroPagine(), 2);
    QVERIFY(trova(*doc, QStringLiteral("000008")));
    QVERIFY(trova(*doc, QStringLiteral("Page 2 of 2")));
    // Without the letterhead the company name does not print, yet the first page keeps its footer.
    QVERIFY(!doc->testoPagina(0).contains(QStringLiteral("BERTOLINI")));
    QVERIFY(doc->pagine()[0].conPiede);
}

// The layout fits A4 and Letter: nothing beyond the paper's right edge or into the bottom margin
// but the footer and the page number.
void TestStampaOrdine::cartaLetterEA4()
{
    Cartella c;
    c.ordine(QStringLiteral("000009"), c.righeSessanta());
    const auto t = caricaTestataStampa(c.g, QStringLiteral("9"));
    // The same sixty-row order is laid out on both paper sizes, and each layout is checked on its
    // own.
    for (const QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::Letter}) {
        const auto doc = costruisciStampaOrdine(c.g, *t, nullptr, QPageSize(id));
        const double larghezza = doc->larghezzaPagina();
        for (int p = 0; p < doc->numeroPagine(); ++p)
            for (const auto& e : doc->pagine()[p].elementi) {
                // Every element of a page is a variant; only text items have a box to check
                // against the paper's size.
                if (const auto* x = std::get_if<Testo>(&e)) {
                    QVERIFY2(x->riquadro.right() <= larghezza, qPrintable(x->testo));
                    QVERIFY2(x->riquadro.bottom() <= doc->altezzaPagina(), qPrintable(x->testo));
                }
                // Every line element starts at the same x on both paper sizes, so the rules are
                // not stretched to the paper's width.
                if (const auto* l = std::get_if<DocumentoStampa::Linea>(&e))
                    QCOMPARE(l->a.x(), 11482.0);
            }
        QVERIFY(doc->numeroPagine() >= 3);
    }
}

// Each row of data runs the PDF test once per language, with "IN" selecting English.
void TestStampaOrdine::pdfLettoEImmagini_data()
{
    QTest::addColumn<QString>("lingua");
    QTest::newRow("it") << QStringLiteral("IT");
    QTest::newRow("en") << QStringLiteral("IN");
}

void TestStampaOrdine::pdfLettoEImmagini()
{
    QFETCH(QString, lingua);
    Cartella c;
    c.g.gLingua = lingua;
    c.ordine(QStringLiteral("000042"), c.righeSessanta(), QStringLiteral("Consegnare al mattino"));
    const auto t = caricaTestataStampa(c.g, QStringLiteral("42"));
    const auto doc = costruisciStampaOrdine(c.g, *t, nullptr, QPageSize(QPageSize::A4));
    const QString pdf = c.tmp.filePath(QStringLiteral("ordine.pdf"));
    QString errore;
    // scriviPdf returns false and fills the error text when the file cannot be written.
    QVERIFY2(doc->scriviPdf(pdf, &errore), qPrintable(errore));

    // pagineDelPdf reads the text back page by page from the written file, so these checks see the
    // PDF as a reader would, not the in-memory model.
    const QStringList pagine = pagineDelPdf(pdf);
    const int n = doc->numeroPagine();
    QCOMPARE(pagine.size(), n);
    const QString prima = pagine[0];
    for (const char* s : {"CONFEZIONI BERTOLINI", "000042", "Primavera Estate 2027", "Rossi Mario", "Rossi Abbigliamento",
                          "Via Roma 1", "Milano", "RSSMRA70A01F205X", "AB120", "Timbro e firma del cliente per accettazione"})
        QVERIFY2(prima.contains(QString::fromUtf8(s)), s);
    QVERIFY(prima.contains(lingua == QLatin1String("IN") ? QStringLiteral("Order Date") : QStringLiteral("Data Ordine")));
    for (int p = 0; p < n; ++p)
        QVERIFY2(pagine[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(n)), qPrintable(QString::number(p)));
    // The page before the conditions page is the last rows page, where the order notes and the
    // grand total print.
    QVERIFY(pagine[n - 2].contains(QStringLiteral("Consegnare al mattino")));
    QVERIFY(pagine[n - 2].contains(QStringLiteral("19,698.00")));
    QVERIFY(pagine[n - 1].contains(QStringLiteral("CONDIZIONI GENERALI DI VENDITA")));
    QVERIFY(!pagine[n - 1].contains(QStringLiteral("Timbro e firma")));

    // The image names use "en" and "it", not the stored language codes.
    const QString suffisso = lingua == QLatin1String("IN") ? QStringLiteral("en") : QStringLiteral("it");
    // One image of the first page and one of the conditions page for each language, written for
    // review; the test does not compare them.
    immagine(pdf, 1, QStringLiteral("ordine-%1-pagina1").arg(suffisso));
    immagine(pdf, n, QStringLiteral("ordine-%1-condizioni").arg(suffisso));
}

// `ordivo --data-dir DIR --pdf N OUT.pdf` with no display at all.
void TestStampaOrdine::rigaDiComando()
{
    Cartella c;
    c.ordine(QStringLiteral("000042"), c.righeSessanta());
    // The display variables are removed and no platform is forced, so the program must write the
    // PDF without any display server.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Runs the program and returns its exit code, -1 when it does not finish within two minutes
    // and -2 when it ends abnormally. Standard error is read only when it finishes, so after a
    // timeout errori keeps its previous content.
    auto esegui = [&](const QStringList& argomenti, QString* errori) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(programma(), argomenti);
        if (!p.waitForFinished(120000))
            return -1;
        *errori = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    };
    const QString out = c.tmp.filePath(QStringLiteral("uscita.pdf"));
    QString errori;
    // A successful run exits with status 0 and the PDF holds the order, with page numbers counted
    // over the pages actually written.
    QCOMPARE(esegui({QStringLiteral("--data-dir"), c.tmp.path(), QStringLiteral("--pdf"), QStringLiteral("42"), out}, &errori), 0);
    const QStringList pagine = pagineDelPdf(out);
    QVERIFY(pagine.size() >= 3);
    QVERIFY(pagine[0].contains(QStringLiteral("000042")));
    QVERIFY(pagine[0].contains(QStringLiteral("Page 1 of %1").arg(pagine.size())));

    // Unknown order: status 1, a message, no file.
    const QString altro = c.tmp.filePath(QStringLiteral("altro.pdf"));
    // The unknown order is reported with the six-digit number and the Italian message, as the
    // folder's language is Italian.
    QCOMPARE(esegui({QStringLiteral("--data-dir"), c.tmp.path(), QStringLiteral("--pdf"), QStringLiteral("777"), altro}, &errori), 1);
    QVERIFY2(errori.contains(QStringLiteral("Ordine 000777 inesistente")), qPrintable(errori));
    // Nothing is written when the order cannot be loaded, so no empty or partial file is left
    // behind.
    QVERIFY(!QFile::exists(altro));
    // Unwritable output.
    const QString rotto = c.tmp.filePath(QStringLiteral("no/such/folder/x.pdf"));
    // The output folder does not exist, so writing fails after the document was built; the status
    // is still 1.
    QCOMPARE(esegui({QStringLiteral("--data-dir"), c.tmp.path(), QStringLiteral("--pdf"), QStringLiteral("42"), rotto}, &errori), 1);
    QVERIFY2(errori.contains(QStringLiteral("Cannot write the PDF")), qPrintable(errori));
    // Missing arguments.
    QCOMPARE(esegui({QStringLiteral("--data-dir"), c.tmp.path(), QStringLiteral("--pdf"), QStringLiteral("42")}, &errori), 1);
    QVERIFY(errori.contains(QStringLiteral("Usage")));
}

// Rows that cannot be read make no document, with the reason, in the language in force.
void TestStampaOrdine::righeIlleggibili()
{
    Cartella c;
    c.ordine(QStringLiteral("000042"), c.righeSessanta());
    const auto t = caricaTestataStampa(c.g, QStringLiteral("42"));
    QVERIFY(t);
    // The header is loaded first, then the rows table is dropped, so only the reading of the rows
    // fails.
    Database(c.g.fileOrdini()).execute(QStringLiteral("DROP TABLE ORDNETC"));
    QStringList avvisi;
    QString errore;
    // A failed read returns no document and fills the error text instead of printing a partial
    // order.
    QVERIFY(!costruisciStampaOrdine(c.g, *t, &avvisi, QPageSize(QPageSize::A4), &errore));
    QVERIFY2(errore.startsWith(QStringLiteral("Impossibile leggere le righe dell'ordine 000042: ")), qPrintable(errore));
    // The reason includes the database's own error, which names the missing table; the match
    // ignores case.
    QVERIFY(errore.contains(QStringLiteral("ordnetc"), Qt::CaseInsensitive));
    QVERIFY(errore.endsWith(QStringLiteral("L'ordine non viene stampato.")));
    c.g.gLingua = QStringLiteral("IN");
    QVERIFY(!costruisciStampaOrdine(c.g, *t, &avvisi, QPageSize(QPageSize::A4), &errore));
    QVERIFY2(errore.startsWith(QStringLiteral("Cannot read the rows of order 000042: ")), qPrintable(errore));
}

// Each row sets one field of the second order row to a value no order may hold. The column
// "valore" is the text that must be quoted in the message, or empty when the check on the quoted
// value is skipped, as for the three prices.
void TestStampaOrdine::valoriImpossibili_data()
{
    QTest::addColumn<QString>("modifica");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valore");
    // Two billion is still below the maximum of a 32-bit int, so it stays a valid number when read
    // and must be refused by range, not by conversion.
    QTest::newRow("size quantity of two billion") << QStringLiteral("NETC_QTATAGLIE1 = '2000000000'")
                                                  << QStringLiteral("NETC_QTATAGLIE1") << QStringLiteral("2000000000");
    QTest::newRow("size quantity beyond three digits")
        << QStringLiteral("NETC_QTATAGLIE14 = '1000'") << QStringLiteral("NETC_QTATAGLIE14") << QStringLiteral("1000");
    QTest::newRow("negative size quantity") << QStringLiteral("NETC_QTATAGLIE3 = '-5'") << QStringLiteral("NETC_QTATAGLIE3")
                                            << QStringLiteral("-5");
    QTest::newRow("row total of two billion") << QStringLiteral("TOTALEQTA = '2000000000'") << QStringLiteral("TOTALEQTA")
                                              << QStringLiteral("2000000000");
    // 1e308 is finite but far too large; 9e999 is beyond double range and is stored as infinity by
    // the database.
    QTest::newRow("price 1e308") << QStringLiteral("NETC_PREZZO = 1e308") << QStringLiteral("NETC_PREZZO")
                                 << QString();
    QTest::newRow("infinite price") << QStringLiteral("NETC_PREZZO = 9e999") << QStringLiteral("NETC_PREZZO")
                                    << QString();
    QTest::newRow("negative absurd price") << QStringLiteral("NETC_PREZZO = -5e9") << QStringLiteral("NETC_PREZZO")
                                           << QString();
}

// A value no order can hold refuses the order when its rows are read: no total that overflowed,
// no "inf", and the message names the row, the field and the value.
void TestStampaOrdine::valoriImpossibili()
{
    QFETCH(QString, modifica);
    QFETCH(QString, campo);
    QFETCH(QString, valore);
    Cartella c;
    c.ordine(QStringLiteral("000007"), {Riga{QStringLiteral("AB120"), QStringLiteral("001"), {QStringLiteral("1")}, 10},
                                       Riga{QStringLiteral("MG200"), QStringLiteral("002"), {QStringLiteral("2")}, 20}});
    // The change from the data row is pasted into the SQL text as it stands and applied only to
    // row 002, so row 001 stays valid and the message must name row 002 and article MG200.
    Database(c.g.fileOrdini())
        .execute(QStringLiteral("UPDATE ORDNETC SET %1 WHERE NETC_PROGRESSIVO = '002'").arg(modifica));
    const auto t = caricaTestataStampa(c.g, QStringLiteral("7"));
    QVERIFY(t);
    QString errore;
    // The whole order is refused, not just the faulty row: no document is returned.
    QVERIFY(!costruisciStampaOrdine(c.g, *t, nullptr, QPageSize(QPageSize::A4), &errore));
    QVERIFY2(errore.startsWith(QStringLiteral("Ordine 000007, riga 002 (articolo MG200): il valore \"")), qPrintable(errore));
    QVERIFY2(errore.contains(QStringLiteral("\" di %1 non può stare in un ordine").arg(campo)), qPrintable(errore));
    if (!valore.isEmpty())
        QVERIFY2(errore.contains(QStringLiteral("\"%1\"").arg(valore)), qPrintable(errore));
    QVERIFY(errore.contains(QStringLiteral("L'ordine non viene stampato")));
}

// The largest values an order can hold print whole, their totals exact.
void TestStampaOrdine::valoriAlLimite()
{
    Cartella c;
    QStringList piene;
    // Twenty quantities of 999, the most three digits allow, for every size position the row can
    // hold.
    for (int k = 0; k < 20; ++k)
        piene << QStringLiteral("999");
    QVector<Riga> righe;
    for (int i = 0; i < 3; ++i)
        righe << Riga{QStringLiteral("AB120"), QStringLiteral("00%1").arg(i + 1), piene, 1000000};
    c.ordine(QStringLiteral("000009"), righe);
    const auto t = caricaTestataStampa(c.g, QStringLiteral("9"));
    QString errore;
    const auto doc = costruisciStampaOrdine(c.g, *t, nullptr, QPageSize(QPageSize::A4), &errore);
    QVERIFY2(doc, qPrintable(errore));
    const QStringList testi = tuttiITesti(*doc);
    // A row total is 20 × 999 = 19980, which must print in full without grouping.
    QVERIFY(testi.contains(QStringLiteral("19980")));
    // Three rows give 3 × 19980 = 59,940 pieces, grouped by the English locale.
    QVERIFY(testi.contains(QStringLiteral("59,940")));
    // The amount is 59,940 × 1,000,000 = 59,940,000,000.00, which must come out exact with two
    // decimals.
    QVERIFY2(testi.contains(QStringLiteral("59,940,000,000.00")), qPrintable(testi.join('|')));
}

// A letterhead or conditions file whose lengths run to millions of twips prints, at once, with its
// text (it used to keep the layout busy for ever).
void TestStampaOrdine::fileRtfOstili()
{
    Cartella c;
    c.ordine(QStringLiteral("000042"), c.righeSessanta());
    // The same fixture file is used both as letterhead and as conditions.
    const QString ostile = testsupport::sourceDir() + QStringLiteral("/tests/app/fixtures/rtf-crash/sb-huge.rtf");
    for (const char* nome : {"ditta.rtf", "condizioni.rtf"}) {
        // The copy fails when the destination exists, so the fixture's file is removed first.
        QFile::remove(c.g.file(QLatin1String(nome)));
        QVERIFY(QFile::copy(ostile, c.g.file(QLatin1String(nome))));
    }
    const auto t = caricaTestataStampa(c.g, QStringLiteral("42"));
    QStringList avvisi;
    const auto doc = costruisciStampaOrdine(c.g, *t, &avvisi, QPageSize(QPageSize::A4));
    QVERIFY(doc);
    QVERIFY2(avvisi.isEmpty(), qPrintable(avvisi.join('\n')));
    // Despite the huge stated lengths the layout stays small: at most eight pages for sixty rows
    // and both files.
    QVERIFY(doc->numeroPagine() <= 8);
    const int n = doc->numeroPagine();
    // The conditions page keeps the fixture's text, checked by a single letter it contains.
    QVERIFY(doc->testoPagina(n - 1).contains(QStringLiteral("y")));
    QVERIFY(trova(*doc, QStringLiteral("000042")));
    // The last page carries its number as "Page n of n".
    QVERIFY(trova(*doc, QStringLiteral("Page %1 of %1").arg(n)));
}

// Files beyond the stated size are left out with a message in both languages; the rest prints.
void TestStampaOrdine::fileRtfTroppoGrandi()
{
    Cartella c;
    c.ordine(QStringLiteral("000008"), {Riga{QStringLiteral("AB120"), QStringLiteral("001"), {QStringLiteral("1")}, 10}});
    {
        QFile f(c.g.file(QStringLiteral("condizioni.rtf")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The body is kMaxByteRtf bytes of text, and the RTF wrapper adds eight bytes, so the file
        // is just over the limit.
        QByteArray grande = "{\\rtf1 ";
        grande += QByteArray(kMaxByteRtf, 'a');
        grande += '}';
        f.write(grande);
    }
    const auto t = caricaTestataStampa(c.g, QStringLiteral("8"));
    QStringList avvisi;
    const auto doc = costruisciStampaOrdine(c.g, *t, &avvisi, QPageSize(QPageSize::A4));
    QVERIFY(doc);
    // Only the conditions file is refused; the letterhead from the fixture still prints below.
    QCOMPARE(avvisi.size(), 1);
    QVERIFY2(avvisi[0].contains(QStringLiteral("Il file \"condizioni.rtf\" supera i 4 MB ammessi")), qPrintable(avvisi[0]));
    QVERIFY(avvisi[0].contains(QStringLiteral("The file \"condizioni.rtf\" is larger than the 4 MB allowed")));
    // With the conditions left out the conditions page is empty, so the text of the second page
    // starts with its page number.
    QCOMPARE(doc->numeroPagine(), 2);
    QVERIFY(doc->testoPagina(1).startsWith(QStringLiteral("Page 2 of 2")));
    QVERIFY(doc->testoPagina(0).contains(QStringLiteral("BERTOLINI")));
}

// A letterhead with more picture pixels than a document may decode, conditions with more font
// families than it may use: the order prints, and the agent is told what was left out, Italian first.
void TestStampaOrdine::immaginiEFamiglieLasciateFuori()
{
    Cartella c;
    c.ordine(QStringLiteral("000008"), {Riga{QStringLiteral("AB120"), QStringLiteral("001"), {QStringLiteral("1")}, 10}});
    // Writes the given bytes over one of the folder's files; a failed open is reported from inside
    // the lambda.
    auto scrivi = [&](const char* nome, const QByteArray& rtf) {
        QFile f(c.g.file(QLatin1String(nome)));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(rtf);
    };
    // Each picture is 3000 × 3000 = 9 million pixels. Five of them are embedded as hex PNG data,
    // 45 million pixels in all.
    QImage img(3000, 3000, QImage::Format_RGB32);
    img.fill(Qt::black);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    QByteArray ditta = "{\\rtf1 ";
    for (int i = 0; i < 5; ++i)
        ditta += "{\\pict\\pngblip\\picwgoal2000\\pichgoal2000 " + png.toHex() + "}";
    scrivi("ditta.rtf", ditta + "}");
    // A font table with 40 families, and text that switches to each of them in turn.
    QByteArray tabella = "{\\fonttbl", testo;
    for (int i = 0; i < 40; ++i) {
        tabella += "{\\f" + QByteArray::number(i) + " Famiglia" + QByteArray::number(i) + ";}";
        testo += "\\f" + QByteArray::number(i) + " clausola ";
    }
    scrivi("condizioni.rtf", "{\\rtf1" + tabella + "}" + testo + "}");

    const auto t = caricaTestataStampa(c.g, QStringLiteral("8"));
    QStringList avvisi;
    const auto doc = costruisciStampaOrdine(c.g, *t, &avvisi, QPageSize(QPageSize::A4));
    QVERIFY(doc);
    QCOMPARE(avvisi.size(), 2);
    // Against the 24-million limit two pictures fit (18 million) and a third would reach 27
    // million, so 3 of the 5 are left out. The Italian text comes first, then a newline and the
    // English one.
    QCOMPARE(avvisi[0], QStringLiteral("Il file \"ditta.rtf\" contiene immagini troppo grandi: 3 non vengono stampate "
                                       "(al massimo 24 milioni di pixel per file).\nThe file \"ditta.rtf\" holds pictures "
                                       "that are too large: 3 are not printed (at most 24 million pixels per file)."));
    // Of the 40 families the first 32 are used and the remaining 40 − 32 = 8 fall back to the
    // default font.
    QCOMPARE(avvisi[1], QStringLiteral("Il file \"condizioni.rtf\" usa troppi tipi di carattere: 8 vengono stampati con il "
                                       "carattere predefinito (al massimo 32 per file).\nThe file \"condizioni.rtf\" uses too "
                                       "many fonts: 8 are printed in the default font (at most 32 per file)."));
    // The clauses still print on the last page, in whichever font each one got.
    QVERIFY(doc->testoPagina(doc->numeroPagine() - 1).contains(QStringLiteral("clausola")));
}

// The page number goes under whatever the footer takes: where the order puts it while the footer
// leaves room, lower when the footer grew (a wider fallback font wraps it into more lines).
void TestStampaOrdine::numeroDiPaginaSottoIlPiede()
{
    // At 6 pt the footer ends above the default place of the page number; at 9 pt it wraps into
    // more lines and ends below it.
    for (const double punti : {6.0, 9.0}) {
        DocumentoStampa doc(QPageSize(QPageSize::A4));
        // The margins and the footer text are the order's own, so the footer's height matches a
        // real order.
        doc.setMargini(LayoutOrdine::kMargineSinistro, LayoutOrdine::kMargineSuperiore, LayoutOrdine::kMargineInferiore);
        // The hook runs before the first footer is laid out and sets the footer font size for this
        // run.
        doc.setPrimaPiede([punti](DocumentoStampa& d) { d.setCaratterePiede(QStringLiteral("Arial"), punti); });
        doc.iniziaDocumento();
        doc.setTestoPiede(testoPiedeOrdine());
        doc.stampaParagrafo(QStringLiteral("corpo"));
        doc.nuovaPagina();
        doc.terminaDocumento();
        // Page numbers are added after terminaDocumento, when the number of pages is known and
        // each page has recorded where its footer ends.
        numeraPagineOrdine(doc);
        for (int p = 0; p < 2; ++p) {
            double fondoPiede = 0;
            std::optional<Testo> numero;
            // Texts whose top lies inside the bottom margin belong to the footer; the page number
            // is picked out by its "Page " prefix instead.
            for (const Testo& t : doc.testiPagina(p)) {
                if (t.testo.startsWith(QStringLiteral("Page ")))
                    numero = t;
                else if (t.riquadro.top() > doc.altezzaPagina() - LayoutOrdine::kMargineInferiore)
                    fondoPiede = std::max(fondoPiede, t.riquadro.bottom());
            }
            QVERIFY(numero);
            QCOMPARE(numero->testo, QStringLiteral("Page %1 of 2").arg(p + 1));
            // The footer end the page records must equal the lowest bottom among its texts.
            QCOMPARE(fondoPiede, doc.pagine()[p].fondoPiede);
            QVERIFY2(numero->riquadro.top() >= fondoPiede - 0.01, qPrintable(QString::number(punti)));
            // The number sits 400 units above the paper's bottom edge, or lower at the footer's
            // end when the footer reaches further down; the small tolerance above covers rounding.
            QCOMPARE(numero->riquadro.top(), std::max(doc.altezzaPagina() - 400, fondoPiede));
        }
        // Only the 9 pt footer ends below that default place, which proves this case pushes the
        // number down.
        if (punti > 6)
            QVERIFY(doc.pagine()[0].fondoPiede > doc.altezzaPagina() - 400); // the case that overlapped
    }
}

// The command line makes no PDF of rows it cannot read, and prints hostile rich-text files.
void TestStampaOrdine::rigaDiComandoSenzaDocumento()
{
    Cartella c;
    c.ordine(QStringLiteral("000042"), c.righeSessanta());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only DISPLAY is removed here, unlike the first command-line test.
    env.remove(QStringLiteral("DISPLAY"));
    auto esegui = [&](const QString& out, QString* errori) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(programma(), {QStringLiteral("--data-dir"), c.tmp.path(), QStringLiteral("--pdf"), QStringLiteral("42"), out});
        // On timeout the process is killed and reaped before returning -1, so a hanging layout
        // does not outlive the test.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        *errori = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    };
    const QString ostile = testsupport::sourceDir() + QStringLiteral("/tests/app/fixtures/rtf-crash/sb-huge.rtf");
    QFile::remove(c.g.file(QStringLiteral("condizioni.rtf")));
    QVERIFY(QFile::copy(ostile, c.g.file(QStringLiteral("condizioni.rtf"))));
    QString errori;
    const QString buono = c.tmp.filePath(QStringLiteral("buono.pdf"));
    // With the hostile conditions file the program still exits with 0 and writes the rows and the
    // conditions.
    QCOMPARE(esegui(buono, &errori), 0);
    QVERIFY(pagineDelPdf(buono).size() >= 3);

    // One impossible price on row 003 makes the command line refuse the whole order.
    Database(c.g.fileOrdini()).execute(QStringLiteral("UPDATE ORDNETC SET NETC_PREZZO = 1e308 WHERE NETC_PROGRESSIVO = '003'"));
    const QString guasto = c.tmp.filePath(QStringLiteral("guasto.pdf"));
    QCOMPARE(esegui(guasto, &errori), 1);
    // The message names the order and the row, as the model does when it refuses to build the
    // document.
    QVERIFY2(errori.contains(QStringLiteral("Ordine 000042, riga 003")), qPrintable(errori));
    QVERIFY(!QFile::exists(guasto));

    // With the rows table gone the run fails with some message on standard error, whatever its
    // wording, and again writes no file.
    Database(c.g.fileOrdini()).execute(QStringLiteral("DROP TABLE ORDNETC"));
    QCOMPARE(esegui(guasto, &errori), 1);
    QVERIFY(!errori.trimmed().isEmpty());
    QVERIFY(!QFile::exists(guasto));
}

QTEST_MAIN(TestStampaOrdine)
#include "tst_stampaordine.moc"
