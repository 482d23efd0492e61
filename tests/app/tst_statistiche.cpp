// Sales statistics through the real window: rankings checked against figures computed here from
// the orders written, Top choices, heading sorts, filters, the chart and the CSV export.
#include "ArchivioFixture.h"

#include "FlatButton.h"
#include "archive/Archivio.h"
#include "archive/GraficoStatistiche.h"
#include "archive/Statistiche.h"
#include "data/Formati.h"
#include "data/RiepilogoStatistiche.h"
#include "ui/SceltaFile.h"

#include "TestoDisegnato.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Seven customer codes that `archivio` hands out as `kClienti[i % 7]`, so order i goes to index i
// % 7. Orders 7 and 14 get "100001", and "100006" (index 5) owns orders 5 and 12, which the
// single-customer tests rely on.
const QStringList kClienti{QStringLiteral("100001"), QStringLiteral("100002"), QStringLiteral("100003"),
                           QStringLiteral("100004"), QStringLiteral("100005"), QStringLiteral("100006"),
                           QStringLiteral("100007")};

// Indexes 0 to 11 give T01 to T12, padded to two digits so that plain string order matches numeric
// order. For example, `articolo(4)` is "T05". Index 12 gives the described code.
QString articolo(int i)
{
    // Twelve codes unknown to the master data and one it describes.
    return i == 12 ? QStringLiteral("AB27E0005") : QStringLiteral("T%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

// Fifteen orders in three states, an article at two prices, quantities that are empty or not
// numbers, and two orders that no statistics of the season and period may count.
QVector<OrdineProva> archivio()
{
    // The fifteen base orders run i = 1..15, and the extra rows and copies below are indexed from
    // 0. So `v[2]` is order 3, and so on.
    QVector<OrdineProva> v;
    for (int i = 1; i <= 15; ++i) {
        OrdineProva o;
        o.numero = formatoZeri(i, 6);
        // The dates run from 1 August plus 5 days to plus 75 days, that is 6 August to 15 October
        // 2026. Every base order falls inside the default 1 July to 31 December period.
        o.data = QDate(2026, 8, 1).addDays(i * 5);
        o.cliente = kClienti[i % 7];
        o.ragioneSociale = QStringLiteral("CLIENTE %1").arg(i % 7);
        // i % 3 cycles through the first three `Stato` values, so each state gets five of the base
        // orders.
        o.stato = static_cast<Stato>(i % 3);
        // Each order has 1 + i % 4 rows, so between one and four rows.
        for (int j = 0; j <= i % 4; ++j) {
            // This picks an article index from 0 to 12. For example, i = 5 gives indexes 2 and 3
            // (T03 and T04), and i = 13, j = 0 gives 0 (T01).
            const int a = (i * 3 + j) % 13;
            // The colour cycles through "000001" to "000003" by row, and the quantity is (i + j) %
            // 7 + 1, so 1 to 7. The price 10 + a * 2.5 depends only on the article, so an article
            // has one price unless a row below adds another.
            o.righe.push_back({articolo(a), QStringLiteral("00000%1").arg(j % 3 + 1), QString::number((i + j) % 7 + 1),
                               10 + a * 2.5, QStringLiteral("DESC %1").arg(articolo(a))});
        }
        v.push_back(o);
    }
    // Order 3 gets T01 at 99.0. T01 also appears at 10 in order 13, which gives the two T01
    // entries `classificaProdotti` counts.
    v[2].righe.push_back({articolo(0), QStringLiteral("000001"), QStringLiteral("4"), 99.0, QStringLiteral("DESC T01")});
    // Order 5 gets a row with an empty quantity. `atteso` counts it as quantity 0, but it still
    // counts the order and creates a T02 entry.
    v[4].righe.push_back({articolo(1), QStringLiteral("000002"), QString(), 12.5, QStringLiteral("DESC T02")});
    // Order 6 gets the non-numeric quantity "abc", which is handled like the empty one above.
    v[5].righe.push_back({articolo(1), QStringLiteral("000002"), QStringLiteral("abc"), 12.5, QStringLiteral("DESC T02")});
    // A copy of order 1 dated 15 June, before the 1 July start, so no ranking with the default
    // period may include it.
    OrdineProva fuori = v[0];
    fuori.numero = QStringLiteral("000100");
    fuori.data = QDate(2026, 6, 15);
    v.push_back(fuori);
    // A copy of order 2 under season AI27, which the PE27 filters exclude.
    OrdineProva altra = v[1];
    altra.numero = QStringLiteral("000101");
    altra.stagione = QStringLiteral("AI27");
    v.push_back(altra);
    return v;
}

// One expected ranking entry. `codice` is the article or the customer, `prezzo` is the article
// price (0.0 for customers), `qta` is the summed quantity and `valore` is the sum of quantity
// times price.
struct Attesa
{
    QString codice;
    double prezzo = 0;
    double qta = 0;
    double valore = 0;
};

// The defaults match what the `Pannello` constructor sets in the window: all three states, no
// customer or article restriction, and the second half of 2026.
struct Filtro
{
    // `stati` is the set of order states that pass the filter.
    std::set<Stato> stati{Stato::DaInviare, Stato::Sospeso, Stato::Inviato};
    QString cliente;
    QString articolo;
    QDate inizio{2026, 7, 1};
    QDate fine{2026, 12, 31};
};

// The ranking as the agent expects it, from the orders themselves.
std::pair<int, QVector<Attesa>> atteso(const QVector<OrdineProva>& ordini, bool prodotti, bool perValore, const Filtro& f)
{
    // A set of order numbers, so each order is counted once. An order is inserted only when at
    // least one of its rows passes the article filter.
    std::set<QString> numeri;
    // `std::map` merges rows with the same key. Products are keyed by (article, price), so one
    // article at two prices gives two entries. Customers are keyed by (customer, 0.0).
    std::map<std::pair<QString, double>, Attesa> gruppi;
    for (const OrdineProva& o : ordini) {
        // The season is fixed at PE27, and both ends of the period are inclusive.
        if (o.stagione != QLatin1String("PE27") || o.data < f.inizio || o.data > f.fine || !f.stati.count(o.stato))
            continue;
        if (!f.cliente.isEmpty() && o.cliente != f.cliente)
            continue;
        for (const RigaProva& r : o.righe) {
            if (!f.articolo.isEmpty() && r.articolo != f.articolo)
                continue;
            numeri.insert(o.numero);
            bool ok = false;
            double q = r.quantita.toDouble(&ok);
            if (!ok)
                q = 0;
            const auto chiave = prodotti ? std::pair{r.articolo, r.prezzo} : std::pair{o.cliente, 0.0};
            Attesa& a = gruppi[chiave];
            a.codice = chiave.first;
            a.prezzo = chiave.second;
            a.qta += q;
            a.valore += q * r.prezzo;
        }
    }
    QVector<Attesa> v;
    for (const auto& [k, a] : gruppi)
        v.push_back(a);
    // `stable_sort` orders entries by descending quantity, or by descending value when `perValore`
    // is set. Ties go by ascending code, then ascending price. For example, equal quantities for
    // T01 at 10 and T01 at 99 put the 10 entry first.
    std::stable_sort(v.begin(), v.end(), [perValore](const Attesa& x, const Attesa& y) {
        const double vx = perValore ? x.valore : x.qta, vy = perValore ? y.valore : y.qta;
        if (vx != vy)
            return vx > vy;
        if (x.codice != y.codice)
            return x.codice < y.codice;
        return x.prezzo < y.prezzo;
    });
    // Returns the number of distinct orders counted, with the sorted ranking.
    return {static_cast<int>(numeri.size()), v};
}

// A statistics window over the test archive. It writes every order of `archivio()` to the
// environment, opens the panel through the "flbStatistiche" button, and sets the window's filters
// to `Filtro`'s defaults. `a` and `ordini` are initialised before the constructor body uses them.
struct Pannello
{
    Ambiente a;
    QVector<OrdineProva> ordini = archivio();
    frmVisualizzaOrd* w = nullptr;

    explicit Pannello(const QString& lingua = QStringLiteral("IT"))
    {
        a.configurata(lingua);
        for (const OrdineProva& o : ordini)
            scriviOrdine(a, o);
        // `w` is the opened window, and every finder below searches under it.
        w = apri(a, "flbStatistiche");
        testo("txtDataInizio")->setText(QStringLiteral("01/07/2026"));
        testo("txtDataFine")->setText(QStringLiteral("31/12/2026"));
        // Check9 starts unchecked, as `apertura` shows, so checking all three boxes turns on every
        // state, as in `Filtro`'s default.
        for (const char* c : {"Check9", "Check7", "Check8"})
            casella(c)->setChecked(true);
    }
    QLineEdit* testo(const char* n) { return trova<QLineEdit>(w, n); }
    QCheckBox* casella(const char* n) { return trova<QCheckBox>(w, n); }
    FlexGrid* griglia() { return trova<FlexGrid>(w, "flxStatistiche"); }
    void premi(const char* b) { clic(trova(w, b)); }
    // Clicks a grid heading the way a user would, so the window's own header handling runs.
    void intestazione(int col)
    {
        FlexGrid* g = griglia();
        // The column's viewport position plus half its width gives the column's centre. The click
        // uses that x at 5 pixels down inside the header's viewport.
        const int x = g->columnViewportPosition(col) + g->columnWidth(col) / 2;
        QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    }
};

// Checks the window against an expected ranking. The order count and the totals cover every
// expected entry, even under a Top limit. Row by row, only the first `mostrate` entries are
// checked.
void confronta(Pannello& p, const std::pair<int, QVector<Attesa>>& att, int mostrate, bool prodotti)
{
    FlexGrid* g = p.griglia();
    const auto& [ordini, righe] = att;
    QCOMPARE(p.testo("Text9")->text(), QString::number(ordini));
    double totQ = 0, totV = 0;
    for (const Attesa& a : righe) {
        totQ += a.qta;
        totV += a.valore;
    }
    // The totals in Text10 and Text11 use Italian number formatting, the same as the grid's value
    // and average columns.
    QCOMPARE(p.testo("Text10")->text(), formattaNumero(totQ, QStringLiteral("###,##0"), QLocale(QLocale::Italian)));
    QCOMPARE(p.testo("Text11")->text(), formattaNumero(totV, QStringLiteral("###,##0.#0"), QLocale(QLocale::Italian)));
    for (int i = 0; i < mostrate; ++i) {
        const Attesa& a = righe[i];
        QCOMPARE(g->textMatrix(i + 1, 0), QString::number(i + 1));
        QCOMPARE(g->textMatrix(i + 1, 1), a.codice);
        // Quantities are shown unformatted, for example 7 as "7".
        QCOMPARE(g->textMatrix(i + 1, 4), QString::number(a.qta));
        QCOMPARE(g->textMatrix(i + 1, 5), formattaNumero(a.valore, QStringLiteral("###,##0.#0"), QLocale(QLocale::Italian)));
        // The average is the entry's quantity divided by the number of all orders counted, not
        // only the orders containing that entry.
        QCOMPARE(g->textMatrix(i + 1, 3), formattaNumero(a.qta / ordini, QStringLiteral("###,##0.#0"), QLocale(QLocale::Italian)));
        // For customers, column 2 must be the company name from the `clienti` master table of firm
        // '01'.
        if (!prodotti)
            QCOMPARE(g->textMatrix(i + 1, 2), p.a.valoreAnagrafica(QStringLiteral("SELECT ragionesociale FROM clienti WHERE "
                                                                                   "ditta='01' AND conto='%1'").arg(a.codice)).toString());
    }
}

// Returns the chart's bar values in order. If the chart widget is not found, the result is empty,
// just as for a chart with no bars.
QVector<double> barre(Pannello& p)
{
    auto* gr = trova<GraficoStatistiche>(p.w, "graficoStatistiche");
    QVector<double> v;
    if (gr)
        for (int i = 0; i < gr->barre(); ++i)
            v << gr->valore(i);
    return v;
}

// Every figure of the rankings under a few filters, to the last bit, for two reads to be compared.
QStringList classifiche(const Globali& g)
{
    // Covers both modes under four filters: none, colour 000002, article T05 and customer 100006.
    QStringList v;
    for (const ModoStatistica modo : {ModoStatistica::Articolo, ModoStatistica::Clienti})
        for (int filtro = 0; filtro < 4; ++filtro) {
            FiltriStatistica f;
            f.stagione = QStringLiteral("PE27");
            f.inizio = QDate(2026, 7, 1);
            f.fine = QDate(2026, 12, 31);
            f.daInviare = f.inviati = f.sospesi = true;
            if (filtro == 1)
                f.colore = QStringLiteral("000002");
            else if (filtro == 2)
                f.articolo = QStringLiteral("T05");
            else if (filtro == 3)
                f.cliente = QStringLiteral("100006");
            const RisultatoStatistica r = CaricaStatistiche(g, modo, f);
            // `'g'` with 17 significant digits writes a double so that two different doubles never
            // print alike. Two reads therefore compare equal only when every total matches
            // exactly.
            v << QStringLiteral("%1 %2 %3").arg(r.ordini).arg(r.totaleQuantita).arg(r.totaleValore, 0, 'g', 17);
            for (const RigaStatistica& x : r.righe)
                v << QStringLiteral("%1|%2|%3|%4").arg(x.codice, x.descrizione).arg(x.quantita, 0, 'g', 17).arg(x.valore, 0, 'g', 17);
        }
    return v;
}

// A ranking to the last bit, rows in order, for a re-sort and a new read to be compared.
// Takes the rankings' summary out of an order file, triggers first.
void togliRiepilogo(Database& db)
{
    // After this script, `RiepilogoStatistiche::presente` is expected to report false, and
    // `classificheDalleRighe` checks that.
    db.executeScript(QStringLiteral("DROP TRIGGER STAT_ORDNETC_inserita; DROP TRIGGER STAT_ORDNETC_cambiata; "
                                    "DROP TRIGGER STAT_ORDNETC_tolta; DROP TABLE STAT_RIEPILOGO; DROP TABLE STAT_DA_RIFARE; "
                                    "DROP TABLE STAT_TESTI"));
}

// The rankings as the order rows alone give them: the same files, without the summary.
QStringList classificheDalleRighe(const Globali& g)
{
    // The temporary directory is removed only when the function returns, after
    // `classifiche(copia)` has read the copied files.
    QTemporaryDir dir;
    // Only the data folder changes in the copy. `copia.fileOrdini()` is then expected to name the
    // copied order file, so the original keeps its summary.
    Globali copia = g;
    copia.dataDir = dir.path();
    for (const QString& f : {g.fileOrdini(), g.fileAnagrafica()})
        if (!QFile::copy(f, dir.path() + QLatin1Char('/') + QFileInfo(f).fileName()))
            return {QStringLiteral("copy failed: ") + f};
    {
        Database db(copia.fileOrdini());
        togliRiepilogo(db);
        if (RiepilogoStatistiche::presente(db))
            return {QStringLiteral("summary still there")};
    }
    return classifiche(copia);
}

// Whether the order file has the summary, and how many orders wait to be brought up to date.
std::pair<bool, int> riepilogo(const Globali& g)
{
    // The file is opened read-only so that checking it changes nothing.
    Database db(g.fileOrdini(), Database::Mode::ReadOnly);
    const bool c = RiepilogoStatistiche::presente(db);
    // When the summary is missing, -1 is returned without querying `STAT_DA_RIFARE`, which would
    // not exist.
    return {c, c ? db.scalar(QStringLiteral("SELECT count(*) FROM STAT_DA_RIFARE")).toInt() : -1};
}

// Lists one result in the same text form as `classifiche`, so two results can be compared line for
// line.
QStringList figure(const RisultatoStatistica& r)
{
    QStringList v{QStringLiteral("%1 %2 %3").arg(r.ordini).arg(r.totaleQuantita).arg(r.totaleValore, 0, 'g', 17)};
    for (const RigaStatistica& x : r.righe)
        v << QStringLiteral("%1|%2|%3|%4").arg(x.codice, x.descrizione).arg(x.quantita, 0, 'g', 17).arg(x.valore, 0, 'g', 17);
    return v;
}

} // namespace

// Each private slot is one test. A slot with a `_data` companion runs once per row that companion
// adds.
class TestStatistiche : public QObject
{
    Q_OBJECT

private slots:
    // A fresh environment with no orders written. It checks the panel's defaults and that closing
    // it brings back the menu.
    void apertura()
    {
        Ambiente a;
        a.configurata();
        frmVisualizzaOrd* w = apri(a, "flbStatistiche");
        QVERIFY(w->isVisible());
        QVERIFY(!a.finestre->menu()->isVisible());
        QVERIFY(trova(w, "frmStatistiche")->isVisible());
        QVERIFY(!trova(w, "flxOrdini")->isVisible());
        QCOMPARE(trova<QLineEdit>(w, "Text1")->text(), QStringLiteral("PE27"));
        // The default period runs from 1 July of the current year to today, so these expectations
        // follow the clock.
        QCOMPARE(trova<QLineEdit>(w, "txtDataInizio")->text(), QStringLiteral("01/07/%1").arg(QDate::currentDate().year()));
        QCOMPARE(trova<QLineEdit>(w, "txtDataFine")->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        QVERIFY(trova<QCheckBox>(w, "Check7")->isChecked() && !trova<QCheckBox>(w, "Check9")->isChecked());
        QVERIFY(trova<QRadioButton>(w, "Option3")->isChecked());
        FlexGrid* g = trova<FlexGrid>(w, "flxStatistiche");
        // Before any run, the grid has six columns. The product ranking in `classificaProdotti`
        // has seven.
        QCOMPARE(g->cols(), 6);
        QCOMPARE(g->textMatrix(0, 1), QStringLiteral("Articolo"));
        for (const char* b : {"cmdStat_Art", "cmdStat_Cli", "cmdStat_Stampa", "cmdEsci", "cmdEsportaCsv"})
            QVERIFY2(trova(w, b)->isVisible(), b);
        for (const char* b : {"cmdCancella", "cmdSospendi", "cmdInvia", "cmdDettagli", "cmdDuplicaOrdine"})
            QVERIFY2(!trova(w, b)->isVisible(), b);
        for (const char* t : {"Text9", "Text10", "Text11"})
            QCOMPARE(trova<QLineEdit>(w, t)->text(), QStringLiteral("0"));
        clic(trova(w, "cmdEsci"));
        QVERIFY(a.finestre->menu()->isVisible());
    }

    // With Option3, the default choice, every entry is shown: the grid has one heading row plus
    // one row per expected entry.
    void classificaProdotti()
    {
        Pannello p;
        p.premi("cmdStat_Art");
        const auto att = atteso(p.ordini, true, false, {});
        QCOMPARE(p.griglia()->rows(), att.second.size() + 1);
        QCOMPARE(p.griglia()->cols(), 7);
        confronta(p, att, static_cast<int>(att.second.size()), true);
        // One article at two prices is two entries.
        int t01 = 0;
        for (const Attesa& x : att.second)
            t01 += x.codice == QLatin1String("T01");
        QCOMPARE(t01, 2);
        // The master data's description wins over the order's.
        for (int r = 1; r < p.griglia()->rows(); ++r) {
            const QString c = p.griglia()->textMatrix(r, 1);
            QCOMPARE(p.griglia()->textMatrix(r, 2), c == QLatin1String("AB27E0005")
                                                        ? QStringLiteral("ABITO UOMO IN LANA COTTA RIGA SOTTILE")
                                                        : QStringLiteral("DESC ") + c);
        }
        // The chart draws the same ranking in the same order.
        QVector<double> q;
        for (const Attesa& x : att.second)
            q << x.qta;
        // The chart's values must equal the expected quantities exactly, in ranking order.
        QCOMPARE(barre(p), q);
        // The grid's current entry is the accented bar.
        auto* gr = trova<GraficoStatistiche>(p.w, "graficoStatistiche");
        // The highlighted bar starts at 0. Clicking model row 2 of the grid moves it to 2.
        QCOMPARE(gr->evidenziata(), 0);
        QTest::mouseClick(p.griglia()->viewport(), Qt::LeftButton, {},
                          p.griglia()->visualRect(p.griglia()->model()->index(2, 1)).center());
        QCOMPARE(gr->evidenziata(), 2);
        fotografa(p.w, QStringLiteral("statistics-products-it"));
    }

    // Option1 and Option2 are expected to limit the grid to 5 and 10 entries.
    void topCinqueEDieci_data()
    {
        QTest::addColumn<QString>("opzione");
        QTest::addColumn<int>("righe");
        QTest::newRow("top 5") << "Option1" << 5;
        QTest::newRow("top 10") << "Option2" << 10;
    }
    void topCinqueEDieci()
    {
        QFETCH(QString, opzione);
        QFETCH(int, righe);
        Pannello p;
        trova<QRadioButton>(p.w, opzione.toLatin1().constData())->setChecked(true);
        p.premi("cmdStat_Art");
        const auto att = atteso(p.ordini, true, false, {});
        // The full ranking must be longer than the limit, or the limit would not be tested.
        QVERIFY(att.second.size() > righe);
        QCOMPARE(p.griglia()->rows(), righe + 1);
        confronta(p, att, righe, true); // totals still over everything
        QCOMPARE(barre(p).size(), righe);

        // Fewer entries than the choice: empty rows up to it.
        p.casella("Check6")->setChecked(true);
        p.testo("Text8")->setText(QStringLiteral("100006"));
        p.premi("cmdStat_Art");
        Filtro f;
        f.cliente = QStringLiteral("100006");
        const auto uno = atteso(p.ordini, true, false, f);
        QVERIFY(uno.second.size() < righe);
        QCOMPARE(p.griglia()->rows(), righe + 1);
        confronta(p, uno, static_cast<int>(uno.second.size()), true);
        // The first padding row after the real entries has an empty code. Padding rows get no bar.
        QCOMPARE(p.griglia()->textMatrix(static_cast<int>(uno.second.size()) + 1, 1), QString());
        QCOMPARE(barre(p).size(), uno.second.size());
    }

    void classificaClientiPerValore()
    {
        Pannello p;
        // Check1 ranks by value, and checking it leaves Check2 unchecked.
        p.casella("Check1")->setChecked(true);
        QVERIFY(!p.casella("Check2")->isChecked());
        p.premi("cmdStat_Cli");
        const auto att = atteso(p.ordini, false, true, {});
        QCOMPARE(p.griglia()->textMatrix(0, 1), QStringLiteral("Codice"));
        QCOMPARE(p.griglia()->textMatrix(0, 2), QStringLiteral("Ragione Sociale"));
        QCOMPARE(p.griglia()->rows(), att.second.size() + 1);
        confronta(p, att, static_cast<int>(att.second.size()), false);
        QVector<double> v;
        for (const Attesa& x : att.second)
            v << x.valore;
        const QVector<double> b = barre(p);
        QCOMPARE(b.size(), v.size());
        // Bars are checked against values to within 0.01, not exactly.
        for (int i = 0; i < v.size(); ++i)
            QVERIFY(qAbs(b[i] - v[i]) < 0.01);
        fotografa(p.w, QStringLiteral("statistics-customers-it"));
    }

    // A file from before the rankings' index and summary: the rankings read the table, a read-only
    // open leaves the file alone, the first ordinary open adds both and the rankings stay the same.
    void indiceSuArchivioVecchio()
    {
        Pannello p;
        const QString ordini = p.a.g.fileOrdini();
        // True only when the file has both the statistics index and the summary.
        auto conIndice = [&] {
            Database db(ordini, Database::Mode::ReadOnly);
            return haIndiceStatistiche(db) && RiepilogoStatistiche::presente(db);
        };
        QVERIFY(conIndice());
        const QStringList attese = classifiche(p.a.g);
        {
            Database db(ordini);
            // Dropping the index and one of the three triggers makes the file look like one made
            // before them.
            db.executeScript(QStringLiteral("DROP INDEX ORDNETC_statistiche; DROP TRIGGER STAT_ORDNETC_tolta"));
        }
        {
            // These two calls run on a read-only open, and `conIndice` then confirms that they
            // added nothing.
            Database db(ordini, Database::Mode::ReadOnly);
            aggiungiIndiceStatistiche(db);
            RiepilogoStatistiche::prepara(db);
        }
        QVERIFY(!conIndice());
        // Without the index and summary, the rankings must still match, figure for figure, what
        // was read before.
        QCOMPARE(classifiche(p.a.g), attese);
        p.premi("cmdStat_Art");
        confronta(p, atteso(p.ordini, true, false, {}), static_cast<int>(atteso(p.ordini, true, false, {}).second.size()), true);

        // `leggiSettaggi` is the ordinary open, and after it both the index and the summary must
        // exist again.
        QVERIFY(leggiSettaggi(ordini, QStringLiteral("IT")));
        QVERIFY(conIndice());
        QCOMPARE(classifiche(p.a.g), attese);
        p.premi("cmdStat_Cli");
        confronta(p, atteso(p.ordini, false, false, {}), static_cast<int>(atteso(p.ordini, false, false, {}).second.size()), false);
    }

    // The summary gives what the rows give: built at the window's opening, with rows written,
    // changed, moved and deleted behind the program's back (read from their rows until brought up
    // to date), after a copy, and when it cannot answer alone.
    void riepilogoComeLeRighe()
    {
        Pannello p;
        const Globali& g = p.a.g;
        // Opening the window leaves the summary built, with no orders waiting.
        QCOMPARE(riepilogo(g), std::pair(true, 0));
        const QStringList prima = classificheDalleRighe(g);
        QCOMPARE(classifiche(g), prima);

        // The SQL below changes ORDNETC directly, bypassing the program. The changes are a new
        // quantity on order 3, a new T05 row on order 4 (copying its first row's header fields),
        // the deletion of order 7, moving one row of order 8 into order 11 under customer 100005,
        // and a NULL price on order 10.
        p.a.ordini(QStringLiteral("UPDATE ORDNETC SET TOTALEQTA = '9' WHERE NETT_RIFORDINE = '000003'"));
        p.a.ordini(QStringLiteral("INSERT INTO ORDNETC (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                                  "NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, TOTALEQTA, DESC_ART, NETC_PREZZO) SELECT Ditta, "
                                  "NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, '099', 'T05', '000002', '7', "
                                  "'ALTRA', 31.5 FROM ORDNETC WHERE NETT_RIFORDINE = '000004' LIMIT 1"));
        p.a.ordini(QStringLiteral("DELETE FROM ORDNETC WHERE NETT_RIFORDINE = '000007'"));
        p.a.ordini(QStringLiteral("UPDATE ORDNETC SET NETT_RIFORDINE = '000011', NETC_PROGRESSIVO = '098', NETT_CLIENTE = '100005' "
                                  "WHERE NETT_RIFORDINE = '000008' AND NETC_PROGRESSIVO = '001'"));
        p.a.ordini(QStringLiteral("UPDATE ORDNETC SET NETC_PREZZO = NULL WHERE NETT_RIFORDINE = '000010'"));
        const QStringList dopo = classificheDalleRighe(g);
        QVERIFY(dopo != prima);
        // Six orders wait to be brought up to date: 3, 4, 7, 8, 11 and 10. The moved row touches
        // both its old order and its new one.
        QCOMPARE(riepilogo(g), std::pair(true, 6));
        // While those orders wait, the rankings must still equal what the rows alone give.
        QCOMPARE(classifiche(g), dopo);

        {
            Database db(g.fileOrdini());
            // `aggiorna` brings the waiting orders up to date and empties the queue. The figures
            // must not move.
            RiepilogoStatistiche::aggiorna(db);
        }
        QCOMPARE(riepilogo(g), std::pair(true, 0));
        QCOMPARE(classifiche(g), dopo);

        // Order 000005 is copied as 000200, dated 2 November. The copy goes through the program,
        // so the summary stays current, with nothing waiting.
        const EsitoDuplica copia = DuplicaOrdine(g.fileOrdini(), {QStringLiteral("000005"), QStringLiteral("000200"),
                                                                  QDate(2026, 11, 2), QStringLiteral("COPIA")});
        QVERIFY(copia.righe > 0);
        QCOMPARE(riepilogo(g), std::pair(true, 0));
        const QStringList copiata = classificheDalleRighe(g);
        QVERIFY(copiata != dopo);
        QCOMPARE(classifiche(g), copiata);

        // The rankings read the summary: a code renamed in its dictionary shows.
        p.a.ordini(QStringLiteral("UPDATE STAT_TESTI SET valore = 'T05X' WHERE valore = 'T05'"));
        QVERIFY(classifiche(g).join(QLatin1Char('\n')).contains(QStringLiteral("T05X|")));
        p.a.ordini(QStringLiteral("UPDATE STAT_TESTI SET valore = 'T05' WHERE valore = 'T05X'"));
        QCOMPARE(classifiche(g), copiata);

        // A damaged record, or more changed orders than are worth reading one by one: the rows answer.
        p.a.ordini(QStringLiteral("UPDATE STAT_RIEPILOGO SET RIGHE = x'0105' WHERE NETT_RIFORDINE = '000006'"));
        QCOMPARE(classifiche(g), copiata);
        p.a.ordini(QStringLiteral("UPDATE STAT_RIEPILOGO SET RIGHE = x'09' || substr(RIGHE, 2) WHERE NETT_RIFORDINE = '000006'"));
        QCOMPARE(classifiche(g), copiata);
        // 2500 order numbers from 800001 to 802500, which match no order, fill the queue past the
        // point where reading the changed orders one by one pays. The rows must answer.
        p.a.ordini(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
                                  "INSERT INTO STAT_DA_RIFARE SELECT printf('8%05d', i) FROM n"));
        QCOMPARE(classifiche(g), copiata);
        {
            Database db(g.fileOrdini());
            // `aggiorna` must also empty those unknown numbers from the queue.
            RiepilogoStatistiche::aggiorna(db);
        }
        QCOMPARE(riepilogo(g), std::pair(true, 0));
    }

    // An ORDNETC converted with its texts compared without regard to case gets no summary: the
    // table's own comparisons keep answering, a product filter in lower case included.
    void riepilogoNonSuTabellaConvertita()
    {
        Pannello p;
        const Globali& g = p.a.g;
        {
            Database db(g.fileOrdini());
            QStringList colonne;
            Recordset rs = db.query(QStringLiteral("SELECT name, type FROM pragma_table_info('ORDNETC')"));
            for (const QVector<QVariant>& c : rs.rows())
                colonne << c[0].toString() + QLatin1Char(' ') + c[1].toString()
                               + (c[1].toString() == QLatin1String("TEXT") ? QStringLiteral(" COLLATE NOCASE") : QString());
            // The summary and its triggers go before the table is rebuilt.
            togliRiepilogo(db);
            // The old table is renamed, its rows are copied into the new one, and the old table is
            // dropped.
            db.executeScript(QStringLiteral("ALTER TABLE ORDNETC RENAME TO vecchia; CREATE TABLE ORDNETC (%1); "
                                            "INSERT INTO ORDNETC SELECT * FROM vecchia; DROP TABLE vecchia")
                                 .arg(colonne.join(QStringLiteral(", "))));
            // `prepara` must decline to build a summary over a case-insensitive table.
            RiepilogoStatistiche::prepara(db);
            QVERIFY(!RiepilogoStatistiche::presente(db));
        }
        FiltriStatistica f;
        f.stagione = QStringLiteral("PE27");
        f.inizio = QDate(2026, 7, 1);
        f.fine = QDate(2026, 12, 31);
        f.daInviare = f.inviati = f.sospesi = true;
        // Lower-case "t05" must find orders and give exactly the figures of "T05", because the
        // table's own comparisons ignore case.
        f.articolo = QStringLiteral("t05");
        const RisultatoStatistica minuscolo = CaricaStatistiche(g, ModoStatistica::Clienti, f);
        f.articolo = QStringLiteral("T05");
        QVERIFY(minuscolo.ordini > 0);
        QCOMPARE(figure(minuscolo), figure(CaricaStatistiche(g, ModoStatistica::Clienti, f)));
    }

    // Filters on state and product narrow both the count and the ranking.
    void filtriStatoEArticolo()
    {
        Pannello p;
        // Only Check7 stays checked, and the expected filter below keeps only Inviato.
        p.casella("Check8")->setChecked(false);
        p.casella("Check9")->setChecked(false);
        p.casella("Check4")->setChecked(true);
        p.testo("Text7")->setText(QStringLiteral(" t05 "));
        p.premi("cmdStat_Cli");
        // Running trims the article box and upper-cases it, so " t05 " is read as "T05".
        QCOMPARE(p.testo("Text7")->text(), QStringLiteral("T05"));
        Filtro f;
        f.stati = {Stato::Inviato};
        f.articolo = QStringLiteral("T05");
        const auto att = atteso(p.ordini, false, false, f);
        QVERIFY(!att.second.isEmpty());
        confronta(p, att, static_cast<int>(att.second.size()), false);
    }

    // A heading click sorts by that column, ascending then descending; "Media Qta" does nothing;
    // a new statistics command starts ascending again.
    void ordinamentoPerIntestazione()
    {
        Pannello p;
        p.premi("cmdStat_Art");
        auto colonna = [&p](int c) {
            QStringList v;
            for (int r = 1; r < p.griglia()->rows(); ++r)
                v << p.griglia()->textMatrix(r, c);
            return v;
        };
        // The codes in ranking order. The expected heading sorts are plain `QString` order and its
        // reverse.
        QStringList codici = colonna(1);
        QStringList crescenti = codici;
        std::sort(crescenti.begin(), crescenti.end());
        QStringList decrescenti = crescenti;
        std::reverse(decrescenti.begin(), decrescenti.end());

        p.intestazione(1);
        QCOMPARE(colonna(1), crescenti);
        // After a heading sort, the rank column still starts at 1.
        QCOMPARE(colonna(0).first(), QStringLiteral("1"));
        p.intestazione(1);
        QCOMPARE(colonna(1), decrescenti);
        const QStringList prima = colonna(1);
        // Column 3 is "Media Qta", and clicking it must leave the row order as it was.
        p.intestazione(3);
        QCOMPARE(colonna(1), prima);

        // One direction switch serves every column. The two clicks on column 1 flipped it twice,
        // and column 3 did not flip it, so column 4 sorts ascending.
        p.intestazione(4);
        QStringList qta = colonna(4);
        for (int i = 1; i < qta.size(); ++i)
            QVERIFY(qta[i - 1].toDouble() <= qta[i].toDouble()); // ascending: the switch was flipped twice
        // A new run resets the switch, so the next heading click sorts ascending.
        p.premi("cmdStat_Art");
        p.intestazione(1);
        QCOMPARE(colonna(1), crescenti);
    }

    // Re-sorting the rows read gives what reading them again in that order gives, through a chain
    // of sorts from one read, for both rankings; ties (equal quantities, one article at two prices
    // under one description) fall the same way.
    void riordinoComeRilettura()
    {
        Pannello p;
        const Globali& g = p.a.g;
        // The column sequence for the chain of sorts. The direction alternates on each step,
        // starting ascending, and columns 2 and 4 recur.
        const QStringList colonne{QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"),
                                  QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("4")};
        for (const ModoStatistica modo : {ModoStatistica::Articolo, ModoStatistica::Clienti})
            for (const bool perPrezzo : {false, true}) {
                FiltriStatistica f;
                f.stagione = QStringLiteral("PE27");
                f.inizio = QDate(2026, 7, 1);
                f.fine = QDate(2026, 12, 31);
                f.daInviare = f.inviati = f.sospesi = true;
                f.perPrezzo = perPrezzo;
                // The result `r` is read once and then re-sorted in place at every step of the
                // chain.
                RisultatoStatistica r = CaricaStatistiche(g, modo, f);
                // More than five rows, so that a wrong order among them would show.
                QVERIFY(r.righe.size() > 5);
                bool discendente = false;
                for (const QString& c : colonne) {
                    OrdinaStatistica(r, perPrezzo, c, discendente);
                    // Each in-place sort must give, figure for figure, what a new read sorted by
                    // that column and direction gives.
                    QCOMPARE(figure(r), figure(CaricaStatistiche(g, modo, f, c, discendente)));
                    discendente = !discendente;
                }
                // An empty column with ascending order must bring back the ranking a plain read
                // gives.
                OrdinaStatistica(r, perPrezzo, QString(), false);
                QCOMPARE(figure(r), figure(CaricaStatistiche(g, modo, f)));
            }
    }

    // With the filters as they were read, a heading click sorts the rows in the window: it works
    // without the order file and shows what a new read sorted that way shows.
    void intestazioneSenzaRilettura()
    {
        Pannello p;
        FiltriStatistica f;
        f.stagione = QStringLiteral("PE27");
        f.inizio = QDate(2026, 7, 1);
        f.fine = QDate(2026, 12, 31);
        f.daInviare = f.inviati = f.sospesi = true;
        QStringList attese;
        // The expected rows come from a read sorted by column 2, descending, which the two heading
        // clicks below must produce.
        for (const RigaStatistica& x : CaricaStatistiche(p.a.g, ModoStatistica::Clienti, f, QStringLiteral("2"), true).righe)
            attese << x.codice + QLatin1Char('|') + x.descrizione + QLatin1Char('|') + QString::number(x.quantita);

        p.premi("cmdStat_Cli");
        const QString ordini = p.a.g.fileOrdini();
        // With the order file renamed away, any read would fail. No message, and the expected rows
        // in the grid, show the sort used only the rows already read.
        QVERIFY(QFile::rename(ordini, ordini + QStringLiteral(".via")));
        MessageBox::clearHistory();
        p.intestazione(2); // ascending
        p.intestazione(2); // descending
        QVERIFY(QFile::rename(ordini + QStringLiteral(".via"), ordini));
        QCOMPARE(testiMostrati(), QStringList());
        QStringList mostrate;
        for (int r = 1; r < p.griglia()->rows(); ++r)
            mostrate << QStringList{p.griglia()->textMatrix(r, 1), p.griglia()->textMatrix(r, 2), p.griglia()->textMatrix(r, 4)}
                            .join(QLatin1Char('|'));
        QCOMPARE(mostrate, attese);
        // The order count stays the one from the run.
        QCOMPARE(p.testo("Text9")->text(), QString::number(atteso(p.ordini, false, false, {}).first));
    }

    // A heading click after the panel changed checks it first: a date that does not exist is
    // said, not read as no limit; a valid change is read again, sorted by the column.
    void intestazioneDopoCambioFiltri()
    {
        Pannello p;
        p.premi("cmdStat_Art");
        // 31 February does not exist, so the heading click must reject it with a message rather
        // than read without a start limit.
        p.testo("txtDataInizio")->setText(QStringLiteral("31/02/2026"));
        MessageBox::clearHistory();
        p.intestazione(1);
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Inserire Data inizio periodo valida ! (dd/mm/yyyy)")});
        // A rejected check clears the grid to its heading and zeroes the three totals.
        QCOMPARE(p.griglia()->rows(), 1);
        for (const char* t : {"Text9", "Text10", "Text11"})
            QCOMPARE(p.testo(t)->text(), QStringLiteral("0"));
        QVERIFY(barre(p).isEmpty());
        // With nothing loaded, a heading click shows nothing and changes nothing.
        p.intestazione(1); // nothing loaded: nothing happens
        QCOMPARE(p.griglia()->rows(), 1);

        p.testo("txtDataInizio")->setText(QStringLiteral("01/07/2026"));
        p.premi("cmdStat_Art");
        // The customer filter changes after the run, without pressing the run button, so the
        // heading click must read again with the new filter.
        p.casella("Check6")->setChecked(true);
        p.testo("Text8")->setText(QStringLiteral("100006"));
        MessageBox::clearHistory();
        p.intestazione(1);
        QCOMPARE(testiMostrati(), QStringList());
        Filtro f;
        f.cliente = QStringLiteral("100006");
        QStringList codici;
        for (const Attesa& a : atteso(p.ordini, true, false, f).second)
            codici << a.codice;
        std::sort(codici.begin(), codici.end());
        QStringList mostrati;
        for (int r = 1; r < p.griglia()->rows(); ++r)
            mostrati << p.griglia()->textMatrix(r, 1);
        // This is the first click after a run, so the grid is sorted by code ascending. For
        // customer 100006 that gives T02, T03, T04, T11.
        QCOMPARE(mostrati, codici);
        // Two orders, 5 and 12, belong to customer 100006.
        QCOMPARE(p.testo("Text9")->text(), QString::number(atteso(p.ordini, true, false, f).first));

        // The code box is put in shape as the commands do; no such customer is said.
        p.testo("Text8")->setText(QStringLiteral("6"));
        MessageBox::clearHistory();
        p.intestazione(1);
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Nessun ordine trovato con le condizioni impostate!")});
        QCOMPARE(p.testo("Text8")->text(), QStringLiteral("000006"));
        QCOMPARE(p.griglia()->rows(), 1);
    }

    void periodoVuoto()
    {
        Pannello p;
        // No order is dated in January 2025, so the run finds nothing.
        p.testo("txtDataInizio")->setText(QStringLiteral("01/01/2025"));
        p.testo("txtDataFine")->setText(QStringLiteral("31/01/2025"));
        MessageBox::clearHistory();
        p.premi("cmdStat_Art");
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Nessun ordine trovato con le condizioni impostate!")});
        QCOMPARE(p.griglia()->rows(), 1);
        for (const char* t : {"Text9", "Text10", "Text11"})
            QCOMPARE(p.testo(t)->text(), QStringLiteral("0"));
        QVERIFY(barre(p).isEmpty());
        // Printing an empty ranking does nothing.
        clic(trova(p.w, "cmdStat_Stampa"));
        // The statistics buttons stay visible, which shows no print preview opened. The preview
        // hides them, as `stampaDelReport` shows.
        QVERIFY(trova(p.w, "cmdStat_Art")->isVisible());
    }

    void controlloDeiFiltri_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valore");
        // The box column is a comma-separated list of box names, each prefixed with "+" to check
        // or "-" to uncheck. An empty field name sets no text.
        QTest::addColumn<QString>("casella"); // checked ("+") or unchecked ("-") before the run
        QTest::addColumn<QString>("testo");
        // A season made of a blank alone is rejected.
        QTest::newRow("stagione") << "Text1" << " " << "" << "Inserire stagione valida!";
        // A date without leading zeros is rejected, as is a date in year/month/day order.
        QTest::newRow("inizio corto") << "txtDataInizio" << "1/7/2026" << "" << "Inserire Data inizio periodo valida ! (dd/mm/yyyy)";
        QTest::newRow("inizio impossibile") << "txtDataInizio" << "31/02/2026" << ""
                                            << "Inserire Data inizio periodo valida ! (dd/mm/yyyy)";
        QTest::newRow("fine") << "txtDataFine" << "2026/12/31" << "" << "Inserire Data fine periodo valida! (dd/mm/yyyy)";
        QTest::newRow("nessuno stato") << "" << "" << "-Check7,-Check8,-Check9" << "Selezionare almeno uno Stato ordine";
        QTest::newRow("articolo vuoto") << "" << "" << "+Check4" << "Inserire un Articolo valido!";
        QTest::newRow("colore vuoto") << "" << "" << "+Check10" << "Inserire un Colore valido!";
        QTest::newRow("cliente vuoto") << "" << "" << "+Check6" << "Inserire un Cliente valido!";
    }
    void controlloDeiFiltri()
    {
        QFETCH(QString, campo);
        QFETCH(QString, valore);
        QFETCH(QString, casella);
        QFETCH(QString, testo);
        Pannello p;
        if (!campo.isEmpty())
            p.testo(campo.toLatin1().constData())->setText(valore);
        // `mid(1)` drops the sign before looking up the box.
        for (const QString& c : casella.split(QLatin1Char(','), Qt::SkipEmptyParts))
            p.casella(c.mid(1).toLatin1().constData())->setChecked(c.startsWith(QLatin1Char('+')));
        MessageBox::clearHistory();
        p.premi("cmdStat_Art");
        // Only one message is shown for each rejected run, and the grid stays at its heading.
        QCOMPARE(testiMostrati(), QStringList{testo});
        QCOMPARE(p.griglia()->rows(), 1);
    }

    // Each pair is a two-way switch; "Solo" opens its code box.
    void caselleAccoppiate()
    {
        Pannello p;
        // Each triple is an "all" box, its "only" box and the code box that the "only" box
        // enables.
        for (auto [tutti, solo, codice] : {std::tuple{"Check3", "Check4", "Text7"}, std::tuple{"Check5", "Check6", "Text8"},
                                           std::tuple{"Check11", "Check10", "Text12"}}) {
            QVERIFY(p.casella(tutti)->isChecked());
            QVERIFY(!p.testo(codice)->isEnabled());
            clic(p.casella(solo));
            QVERIFY(!p.casella(tutti)->isChecked());
            QVERIFY(p.testo(codice)->isEnabled());
            clic(p.casella(solo));
            QVERIFY(p.casella(tutti)->isChecked());
            QVERIFY(!p.testo(codice)->isEnabled());
        }
        // Clicking Check2 must leave Check1 checked.
        clic(p.casella("Check2"));
        QVERIFY(p.casella("Check1")->isChecked());
        // Codes are normalised when the run checks them.
        p.casella("Check6")->setChecked(true);
        p.testo("Text8")->setText(QStringLiteral("7"));
        p.casella("Check10")->setChecked(true);
        p.testo("Text12")->setText(QStringLiteral("12"));
        MessageBox::clearHistory();
        p.premi("cmdStat_Art");
        // A run pads short codes to six digits: "7" becomes "000007" and "12" becomes "000012".
        QCOMPARE(p.testo("Text8")->text(), QStringLiteral("000007"));
        QCOMPARE(p.testo("Text12")->text(), QStringLiteral("000012"));
    }

    void esportaCsv()
    {
        Pannello p;
        // Option2 limits the grid to ten entries, and the export follows it.
        trova<QRadioButton>(p.w, "Option2")->setChecked(true);
        p.premi("cmdStat_Art");
        const QString file = p.a.tmp.path() + QStringLiteral("/classifica.csv");
        QString proposta;
        // The file dialog is replaced by this function, which records the proposed path and
        // answers with `file`. An empty function afterwards restores the dialog.
        SceltaFile::setRisponditore([&](const QString& pr) {
            proposta = pr;
            return file;
        });
        MessageBox::clearHistory();
        clic(trova(p.w, "cmdEsportaCsv"));
        SceltaFile::setRisponditore({});
        QVERIFY(proposta.endsWith(QStringLiteral(".csv")));
        // Proposed in a folder that exists (documents, else the data folder), named in the language.
        QVERIFY2(QFileInfo(QFileInfo(proposta).path()).isDir(), qPrintable(proposta));
        QVERIFY2(QFileInfo(proposta).fileName().startsWith(QStringLiteral("classifica-articoli-")), qPrintable(proposta));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray dati = f.readAll();
        // The file starts with the UTF-8 byte order mark, and lines end with CRLF.
        QVERIFY(dati.startsWith("\xEF\xBB\xBF"));
        const QStringList righe = QString::fromUtf8(dati.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // A heading line plus ten rows.
        QCOMPARE(righe.size(), 11);
        QCOMPARE(righe[0], QStringLiteral("N°;Articolo;Descrizione;Media Qta;Qta;€"));
        const auto att = atteso(p.ordini, true, false, {});
        for (int i = 0; i < 10; ++i) {
            const QStringList c = righe[i + 1].split(QLatin1Char(';'));
            QCOMPARE(c.size(), 6);
            QCOMPARE(c[0], QString::number(i + 1));
            QCOMPARE(c[1], att.second[i].codice);
            QCOMPARE(c[4], QString::number(att.second[i].qta));
            // Values and averages use two decimals, a comma as the decimal separator and no
            // thousands grouping. For example, 1200 is written as "1200,00".
            QCOMPARE(c[5], QString::number(att.second[i].valore, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
            QCOMPARE(c[3], QString::number(att.second[i].qta / att.first, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
        }
        QVERIFY(testiMostrati().value(0).startsWith(QStringLiteral("Classifica esportata in ")));

        // An unwritable place is told and nothing is left behind.
        SceltaFile::setRisponditore([&](const QString&) { return p.a.tmp.path() + QStringLiteral("/manca/x.csv"); });
        MessageBox::clearHistory();
        clic(trova(p.w, "cmdEsportaCsv"));
        SceltaFile::setRisponditore({});
        QVERIFY(testiMostrati().value(0).startsWith(QStringLiteral("Impossibile scrivere il file ")));
    }

    // The chart an agent reads: every article label whole, the axis numbers apart from each other,
    // the grid's own word for the quantity, and a notice instead of a blank box when empty.
    void graficoLeggibile_data()
    {
        QTest::addColumn<QString>("lingua");
        QTest::newRow("it") << "IT";
        // "IN" is the code for the English panel.
        QTest::newRow("en") << "IN";
    }
    void graficoLeggibile()
    {
        QFETCH(QString, lingua);
        const bool en = lingua == QLatin1String("IN");
        Pannello p(lingua);
        // A fixed window size keeps the chart's layout the same from run to run.
        p.w->resize(1000, 700);
        auto* gr = trova<GraficoStatistiche>(p.w, "graficoStatistiche");
        QVERIFY(gr->avvisoVuoto()->isVisible());
        QCOMPARE(gr->avvisoVuoto()->text(), en ? QStringLiteral("no data") : QStringLiteral("nessun dato"));
        p.premi("cmdStat_Art");
        QVERIFY(gr->barre() > 5);
        QVERIFY(!gr->avvisoVuoto()->isVisible());
        // The chart's title is "Qta" in both languages.
        QCOMPARE(gr->grafico()->title(), QStringLiteral("Qta"));
        for (int c : {0, 3, 4, 5})
            QVERIFY(p.griglia()->colAlignment(c) & Qt::AlignRight);
        // Lets the chart paint before its drawn texts are collected.
        QCoreApplication::processEvents();

        QChartView* vista = gr->findChild<QChartView*>();
        const QVector<TestoDisegnato::Pezzo> testi = TestoDisegnato::di(vista->viewport());
        QStringList etichette;
        QVector<QRectF> numeri;
        const QRectF area = gr->grafico()->plotArea();
        for (const TestoDisegnato::Pezzo& t : testi) {
            // No drawn text may contain an ellipsis (U+2026), since a shortened label would carry
            // one.
            QVERIFY2(!t.testo.contains(QChar(0x2026)), qPrintable(t.testo));
            // Bar labels start with a rank followed by ". ".
            if (QRegularExpression(QStringLiteral("^\\d+\\. ")).match(t.testo).hasMatch())
                etichette << t.testo;
            bool numero = false;
            t.testo.toDouble(&numero);
            // Numbers drawn at or below the plot area's bottom edge (within one pixel) are taken
            // as axis numbers.
            if (numero && t.riquadro.top() >= area.bottom() - 1)
                numeri << t.riquadro;
        }
        for (int i = 0; i < gr->barre(); ++i) {
            const QString atteso = QStringLiteral("%1. %2").arg(i + 1).arg(p.griglia()->textMatrix(i + 1, 1));
            QVERIFY2(etichette.contains(atteso), qPrintable(atteso + QStringLiteral(" in ") + etichette.join(QStringLiteral(" | "))));
        }
        QVERIFY2(numeri.size() >= 2, qPrintable(QString::number(numeri.size())));
        // Sorted left to right, neighbouring axis numbers must stand at least 6 pixels apart.
        std::sort(numeri.begin(), numeri.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
        for (qsizetype i = 1; i < numeri.size(); ++i)
            QVERIFY2(numeri[i].left() - numeri[i - 1].right() >= 6,
                     qPrintable(QStringLiteral("axis numbers %1 and %2 touch").arg(i - 1).arg(i)));
        fotografa(p.w, en ? QStringLiteral("firstday-chart-en") : QStringLiteral("firstday-chart-it"));

        // Nothing matches: the chart says so.
        p.casella("Check4")->setChecked(true);
        // No article has this code, so the run yields no bars and the notice returns.
        p.testo("Text7")->setText(QStringLiteral("NESSUNO"));
        p.premi("cmdStat_Art");
        QCOMPARE(gr->barre(), 0);
        QVERIFY(gr->avvisoVuoto()->isVisible());
        QCOMPARE(gr->avvisoVuoto()->text(), en ? QStringLiteral("no data") : QStringLiteral("nessun dato"));
    }

    void esportaCsvNomeInglese()
    {
        Pannello p(QStringLiteral("IN"));
        p.premi("cmdStat_Cli");
        QString proposta;
        SceltaFile::setRisponditore([&](const QString& pr) {
            proposta = pr;
            // An empty path stands for a cancelled dialog. The proposed name is checked all the
            // same.
            return QString(); // cancelled
        });
        clic(trova(p.w, "cmdEsportaCsv"));
        SceltaFile::setRisponditore({});
        QVERIFY2(QFileInfo(proposta).fileName().startsWith(QStringLiteral("ranking-customers-")), qPrintable(proposta));
        QVERIFY2(QFileInfo(QFileInfo(proposta).path()).isDir(), qPrintable(proposta));
    }

    // The report of the ranking shown: previewed, saved as PDF and read back.
    void stampaDelReport_data()
    {
        QTest::addColumn<QString>("lingua");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QStringList>("testi");
        // The texts each report must contain. The state line lists Inviati and Da Inviare because
        // the test unchecks Check8.
        QTest::newRow("prodotti") << "IT" << "cmdStat_Art"
                                  << QStringList{"Report Articoli", "Articoli  Top 10", "Ordini  dal 01/07/2026 al 31/12/2026",
                                                 "Articoli :  Tutti", "Clienti :  Tutti", "( Inviati  Da Inviare  )", "Totali",
                                                 "Stampa del " + QDate::currentDate().toString("dd/MM/yyyy"), "Media Qta"};
        QTest::newRow("clienti inglese") << "IN" << "cmdStat_Cli"
                                         << QStringList{"Report Customers", "Products  Top 10", "Orders  dal 01/07/2026 al 31/12/2026",
                                                        "Products :  All", "Customers :  All", "( Sent To be sent  )", "Totali",
                                                        "Print of " + QDate::currentDate().toString("dd/MM/yyyy")};
    }
    void stampaDelReport()
    {
        QFETCH(QString, lingua);
        QFETCH(QString, comando);
        QFETCH(QStringList, testi);
        Pannello p(lingua);
        p.casella("Check8")->setChecked(false);
        trova<QRadioButton>(p.w, "Option2")->setChecked(true);
        p.premi(comando.toLatin1().constData());
        // Option2 gives ten rows plus the heading.
        QCOMPARE(p.griglia()->rows(), 11);
        p.premi("cmdStat_Stampa");
        QWidget* vsp = trova(p.w, "VSP_Stat");
        QVERIFY(vsp && vsp->isVisible());
        QVERIFY(trova(p.w, "FlatButton1")->isVisible());
        for (const char* b : {"cmdStat_Art", "cmdStat_Cli", "cmdStat_Stampa", "cmdEsci"})
            QVERIFY2(!trova(p.w, b)->isVisible(), b);
        if (lingua == QLatin1String("IT"))
            fotografa(p.w, QStringLiteral("statistics-report-preview-it"));

        MessageBox::clearHistory();
        MessageBox::setNextAnswer(QMessageBox::No); // no mail program
        clic(trova(vsp, "cmdPdf"));
        const QString pdfDir = p.a.g.dataDir + QStringLiteral("/pdf");
        // Exactly one PDF named statistiche-*.pdf must be in the data folder's pdf subfolder.
        const QStringList pdf = QDir(pdfDir).entryList({QStringLiteral("statistiche-*.pdf")});
        QCOMPARE(pdf.size(), 1);
        QProcess t;
        // `pdftotext` with `-layout` writes the PDF's text to standard output ("-").
        t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfDir + QLatin1Char('/') + pdf[0], QStringLiteral("-")});
        QVERIFY(t.waitForFinished(30000));
        // The layout's runs of blanks are not the report's business.
        const QString testo = QString::fromUtf8(t.readAllStandardOutput()).simplified();
        for (const QString& atteso : testi)
            QVERIFY2(testo.contains(atteso.simplified()), qPrintable(atteso + QStringLiteral("\n---\n") + testo));
        // Every ranking row of the grid, and the totals of the whole ranking.
        for (int r = 1; r < p.griglia()->rows(); ++r)
            QVERIFY(testo.contains(p.griglia()->textMatrix(r, 1)));
        QVERIFY(testo.contains(p.testo("Text10")->text()));
        QVERIFY(testo.contains(p.testo("Text11")->text()));
        QVERIFY(testo.contains(p.testo("Text9")->text()));
        if (lingua == QLatin1String("IT")) {
            const QString schermate = testsupport::buildDir() + QStringLiteral("/screenshots");
            QDir().mkpath(schermate);
            QProcess png;
            // Renders only page 1 at 70 dpi with `-singlefile`, so the output is one image named
            // after the given prefix.
            png.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                                  QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                  QStringLiteral("1"), QStringLiteral("-singlefile"), pdfDir + QLatin1Char('/') + pdf[0],
                                                  schermate + QStringLiteral("/statistics-report-it")});
            QVERIFY(png.waitForFinished(30000));
            QCOMPARE(png.exitCode(), 0);
        }

        // FlatButton1 closes the preview and brings back the statistics buttons.
        clic(trova(p.w, "FlatButton1"));
        QVERIFY(!vsp->isVisible());
        QVERIFY(trova(p.w, "frmStatistiche")->isVisible());
        for (const char* b : {"cmdStat_Art", "cmdStat_Cli", "cmdStat_Stampa", "cmdEsci"})
            QVERIFY2(trova(p.w, b)->isVisible(), b);
        QVERIFY(!trova(p.w, "FlatButton1")->isVisible());
    }

    void inglese()
    {
        Pannello p(QStringLiteral("IN"));
        QCOMPARE(trova<QGroupBox>(p.w, "frmStatistiche")->title(), QStringLiteral("Statistics"));
        p.premi("cmdStat_Art");
        QCOMPARE(p.griglia()->textMatrix(0, 1), QStringLiteral("Product"));
        const auto att = atteso(p.ordini, true, false, {});
        double totV = 0;
        for (const Attesa& a : att.second)
            totV += a.valore;
        // Totals in the English panel use English number formatting.
        QCOMPARE(p.testo("Text11")->text(), formattaNumero(totV, QStringLiteral("###,##0.#0"), QLocale(QLocale::English)));
        fotografa(p.w, QStringLiteral("statistics-products-en"));
        p.premi("cmdStat_Cli");
        QCOMPARE(p.griglia()->textMatrix(0, 1), QStringLiteral("Code"));
        fotografa(p.w, QStringLiteral("statistics-customers-en"));
        p.testo("Text1")->clear();
        MessageBox::clearHistory();
        p.premi("cmdStat_Cli");
        // The season message stays in Italian in the English panel, while the product message is
        // in English.
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Inserire stagione valida!")});
        p.testo("Text1")->setText(QStringLiteral("PE27"));
        p.casella("Check4")->setChecked(true);
        MessageBox::clearHistory();
        p.premi("cmdStat_Cli");
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Please insert a valid Product!")});
    }
};

// Creates the application the widgets need and runs every test slot. The moc file is included
// because the `Q_OBJECT` class is declared in this source file.
QTEST_MAIN(TestStatistiche)
#include "tst_statistiche.moc"
