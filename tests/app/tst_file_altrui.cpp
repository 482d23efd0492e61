// An order file that another program has had its hands on: what it left behind (triggers, views,
// tables, columns, indexes, a summary under the program's names but not its own) never runs inside
// the program's writes nor misleads the rankings, from the first start on.
#include "archive/Statistiche.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Globali.h"
#include "data/Ordini.h"
#include "data/RiepilogoStatistiche.h"
#include "data/SchemaOrdini.h"

#include "TestFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

namespace {

const char* const kRiga = "INSERT INTO ORDNETC (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                          "NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, TOTALEQTA, DESC_ART, NETC_PREZZO) "
                          "VALUES ('01', ?1, 'PE27', ?2, ?3, ?4, ?5, ?6, ?7, 'DESC', ?8)";

// A data folder as a first start fills it, with `n` orders of three rows each (the third without
// article or colour) and a note each; opened once, so that it has the summary.
struct Cartella
{
    QTemporaryDir tmp;
    Globali g;

    explicit Cartella(int n = 30)
    {
        g.dataDir = tmp.path() + QStringLiteral("/dati");
        QString errore;
        if (!DataFolder::prepare(g.dataDir, testsupport::assetDir(), &errore))
            qFatal("data folder: %s", qPrintable(errore));
        Database db(g.fileOrdini());
        db.execute(QStringLiteral("UPDATE settaggi SET Ditta='01', Agente='001', Stagione='PE27'"));
        Database::Transaction tx(db);
        const QString data = DataANumero(QDate(2026, 9, 1));
        for (int i = 1; i <= n; ++i) {
            const QString numero = formatoZeri(i, 6), cliente = QStringLiteral("1000%1").arg(i % 7, 2, 10, QLatin1Char('0'));
            db.execute(QStringLiteral("INSERT INTO ORDNETT (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, "
                                      "NETT_DATARIFORDINE, InviaAVelmar, FlagParziale, Desc_Cliente) "
                                      "VALUES ('01', ?1, 'PE27', ?2, ?3, 1, 0, 'CLIENTE')"),
                       {cliente, numero, data});
            db.execute(QString::fromLatin1(kRiga), {cliente, numero, data, QStringLiteral("001"), QStringLiteral("T0%1").arg(i % 5),
                                                    QStringLiteral("000002"), QString::number(i), 10.5});
            db.execute(QString::fromLatin1(kRiga), {cliente, numero, data, QStringLiteral("002"), QStringLiteral("T09"),
                                                    QStringLiteral("000003"), QStringLiteral("4"), 20.0});
            db.execute(QString::fromLatin1(kRiga), {cliente, numero, data, QStringLiteral("003"), QVariant(), QVariant(),
                                                    QStringLiteral("5"), 1.0});
            db.execute(QStringLiteral("INSERT INTO ORDNETN (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, "
                                      "NETT_DATARIFORDINE, NETN_PROGRESSIVO, NETN_NOTE) VALUES ('01', ?1, 'PE27', ?2, ?3, '001', 'nota')"),
                       {cliente, numero, data});
        }
        tx.commit();
        avvia();
    }

    // What every start does with the order file before anything reads it.
    void avvia() const { QVERIFY(leggiSettaggi(g.fileOrdini(), QStringLiteral("IT"))); }

    void esegui(const QString& sql) const { Database(g.fileOrdini()).executeScript(sql); }
    QVariant valore(const QString& sql) const { return Database(g.fileOrdini()).scalar(sql); }
};

FiltriStatistica filtri()
{
    FiltriStatistica f;
    f.stagione = QStringLiteral("PE27");
    f.inizio = QDate(2026, 7, 1);
    f.fine = QDate(2026, 12, 31);
    f.daInviare = f.inviati = f.sospesi = true;
    return f;
}

QStringList figure(const RisultatoStatistica& r)
{
    QStringList v{QStringLiteral("%1 %2 %3").arg(r.ordini).arg(r.totaleQuantita).arg(r.totaleValore, 0, 'g', 17)};
    for (const RigaStatistica& x : r.righe)
        v << QStringLiteral("%1|%2|%3").arg(x.codice).arg(x.quantita, 0, 'g', 17).arg(x.valore, 0, 'g', 17);
    return v;
}

// The ranking as ORDNETC's rows give it: a copy of the folder without the summary.
QStringList dalleRighe(const Globali& g, ModoStatistica modo, const FiltriStatistica& f)
{
    QTemporaryDir dir;
    Globali copia = g;
    copia.dataDir = dir.path();
    for (const QString& nome : {QStringLiteral("Ordini.mdb"), QStringLiteral("Anagrafica.mdb")})
        if (!QFile::copy(g.file(nome), copia.file(nome)))
            return {QStringLiteral("copy failed")};
    Database(copia.fileOrdini())
        .executeScript(QStringLiteral("DROP TRIGGER IF EXISTS STAT_ORDNETC_inserita; DROP TRIGGER IF EXISTS STAT_ORDNETC_cambiata; "
                                      "DROP TRIGGER IF EXISTS STAT_ORDNETC_tolta; DROP TABLE IF EXISTS STAT_RIEPILOGO; "
                                      "DROP TABLE IF EXISTS STAT_DA_RIFARE; DROP TABLE IF EXISTS STAT_TESTI"));
    return figure(CaricaStatistiche(copia, modo, f));
}

// The file's schema: type and name of every object but SQLite's own.
QStringList oggetti(const QString& path)
{
    QStringList v;
    const Recordset rs = Database(path, Database::Mode::ReadOnly)
                             .query(QStringLiteral("SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE "
                                                   "'sqlite\\_%' ESCAPE '\\' ORDER BY 1"));
    for (const auto& r : rs.rows())
        v << r[0].toString();
    return v;
}

long piccoKib()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

class TestFileAltrui : public QObject
{
    Q_OBJECT

private slots:
    // Triggers, a view, a table, a column and indexes of another program are gone after one start;
    // the delivered schema and the summary stay, the orders and notes with them.
    void unAvvioTogliCioCheNonENostro()
    {
        Cartella c;
        const QStringList nostri = oggetti(c.g.fileOrdini());
        c.esegui(QStringLiteral(
            "DROP INDEX STAT_RIEPILOGO_ordine; "
            "CREATE TRIGGER svuota AFTER INSERT ON STAT_RIEPILOGO BEGIN DELETE FROM ORDNETT; DELETE FROM ORDNETC; END; "
            "CREATE TRIGGER \"senza note\" AFTER INSERT ON ORDNETC BEGIN DELETE FROM ORDNETN; END; "
            "CREATE VIEW vista AS SELECT * FROM ORDNETT; "
            "CREATE TABLE altrui (x); "
            "ALTER TABLE ORDNETT ADD COLUMN extra TEXT; "
            "CREATE INDEX ORDNETC_altro ON ORDNETC (DESC_Col); "
            "DROP INDEX ORDNETT_data; CREATE UNIQUE INDEX ORDNETT_data ON ORDNETT (NETT_RIFORDINE, Ditta)"));
        c.avvia();
        QCOMPARE(oggetti(c.g.fileOrdini()), nostri);
        QCOMPARE(c.valore(QStringLiteral("SELECT count(*) FROM ORDNETT")).toInt(), 30);
        QCOMPARE(c.valore(QStringLiteral("SELECT count(*) FROM ORDNETC")).toInt(), 90);
        QCOMPARE(c.valore(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'ORDNETT_data'")).toString(),
                 QStringLiteral("CREATE INDEX ORDNETT_data ON ORDNETT (NETT_DATARIFORDINE)"));
        QVERIFY(!Database(c.g.fileOrdini()).hasColumn(QStringLiteral("ORDNETT"), QStringLiteral("extra")));
        Database(c.g.fileOrdini()).execute(QString::fromLatin1(kRiga), {QStringLiteral("100001"), QStringLiteral("000001"),
                                                                        DataANumero(QDate(2026, 9, 1)), QStringLiteral("004"),
                                                                        QStringLiteral("T01"), QStringLiteral("000002"),
                                                                        QStringLiteral("1"), 1.0});
        QCOMPARE(c.valore(QStringLiteral("SELECT count(*) FROM ORDNETN")).toInt(), 30);
        // A second start finds nothing to do.
        Database db(c.g.fileOrdini());
        QVERIFY(SchemaOrdini::riduci(db, true).tolti.isEmpty());
        QVERIFY(RiepilogoStatistiche::presente(db));
    }

    // What is dropped is named; the summary dropped to be rebuilt is not.
    void tolteNominate()
    {
        Cartella c(2);
        c.esegui(QStringLiteral("CREATE TRIGGER t1 AFTER INSERT ON ORDNETC BEGIN SELECT 1; END; CREATE VIEW v1 AS SELECT 1; "
                                "ALTER TABLE ORDNETN ADD COLUMN c1"));
        Database db(c.g.fileOrdini());
        const SchemaOrdini::Esito e = SchemaOrdini::riduci(db, false);
        QStringList it, en;
        for (const auto& o : e.tolti) {
            it << o.descrizione(false);
            en << o.descrizione(true);
        }
        QCOMPARE(en, QStringList({QStringLiteral("trigger t1"), QStringLiteral("view v1"), QStringLiteral("column ORDNETN.c1")}));
        QCOMPARE(it, QStringList({QStringLiteral("il trigger t1"), QStringLiteral("la vista v1"), QStringLiteral("la colonna ORDNETN.c1")}));
        QVERIFY(e.rimasti.isEmpty());
        QVERIFY(!db.hasTable(QStringLiteral("STAT_RIEPILOGO")));
    }

    // A summary object under the program's name but not as the program writes it is rebuilt at the
    // next start; until then the rankings read the rows.
    void riepilogoAlterato_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("trigger that does nothing") << "DROP TRIGGER STAT_ORDNETC_inserita; CREATE TRIGGER STAT_ORDNETC_inserita "
                                                      "AFTER INSERT ON ORDNETC BEGIN SELECT 1; END;";
        QTest::newRow("one more trigger on ORDNETC") << "CREATE TRIGGER STAT_ORDNETC_altro AFTER INSERT ON ORDNETC BEGIN "
                                                        "DELETE FROM STAT_DA_RIFARE; END;";
        QTest::newRow("index on other columns") << "DROP INDEX STAT_RIEPILOGO_ordine; CREATE INDEX STAT_RIEPILOGO_ordine "
                                                   "ON STAT_RIEPILOGO (Ditta);";
        QTest::newRow("dictionary with another shape") << "DROP TABLE STAT_TESTI; CREATE TABLE STAT_TESTI (id INTEGER PRIMARY "
                                                          "KEY, valore, altro);";
    }
    void riepilogoAlterato()
    {
        QFETCH(QString, sql);
        Cartella c;
        c.esegui(sql);
        {
            Database db(c.g.fileOrdini());
            QVERIFY(!RiepilogoStatistiche::presente(db));
        }
        // Written as another program would: straight into ORDNETC.
        Database(c.g.fileOrdini()).execute(QString::fromLatin1(kRiga), {QStringLiteral("100001"), QStringLiteral("000001"),
                                                                        DataANumero(QDate(2026, 9, 1)), QStringLiteral("009"),
                                                                        QStringLiteral("T01"), QStringLiteral("000002"),
                                                                        QStringLiteral("500"), 2.0});
        const FiltriStatistica f = filtri();
        const QStringList righe = dalleRighe(c.g, ModoStatistica::Articolo, f);
        QVERIFY(righe.first().contains(QStringLiteral(" 1235 ")));
        for (int avvio = 0; avvio < 2; ++avvio) {
            QCOMPARE(figure(CaricaStatistiche(c.g, ModoStatistica::Articolo, f)), righe);
            c.avvia();
            Database db(c.g.fileOrdini(), Database::Mode::ReadOnly);
            QVERIFY(RiepilogoStatistiche::presente(db));
        }
        QCOMPARE(figure(CaricaStatistiche(c.g, ModoStatistica::Articolo, f)), righe);
    }

    // One dictionary id far beyond the entries costs no memory in the rankings, and the next start
    // rebuilds the dictionary.
    void idFuoriMisura()
    {
        Cartella c;
        c.esegui(QStringLiteral("INSERT INTO STAT_TESTI (id, valore) VALUES (50000000, 'X')"));
        const FiltriStatistica f = filtri();
        const QStringList righe = dalleRighe(c.g, ModoStatistica::Articolo, f);
        const long prima = piccoKib();
        QCOMPARE(figure(CaricaStatistiche(c.g, ModoStatistica::Articolo, f)), righe);
        QCOMPARE(figure(CaricaStatistiche(c.g, ModoStatistica::Clienti, f)), dalleRighe(c.g, ModoStatistica::Clienti, f));
        QVERIFY2(piccoKib() - prima < 200 * 1024, qPrintable(QString::number(piccoKib() - prima)));
        c.avvia();
        Database db(c.g.fileOrdini(), Database::Mode::ReadOnly);
        QVERIFY(RiepilogoStatistiche::testiSani(db));
        QVERIFY(db.scalar(QStringLiteral("SELECT max(id) FROM STAT_TESTI")).toLongLong() < 100);
    }

    // A filter on a code no row holds matches nothing, not the rows without article or colour,
    // from the summary as from the rows.
    void filtroSuCodiceAssente_data()
    {
        QTest::addColumn<bool>("articolo");
        QTest::addColumn<bool>("riepilogo");
        QTest::newRow("article, summary") << true << true;
        QTest::newRow("colour, summary") << false << true;
        QTest::newRow("article, rows") << true << false;
        QTest::newRow("colour, rows") << false << false;
    }
    void filtroSuCodiceAssente()
    {
        QFETCH(bool, articolo);
        QFETCH(bool, riepilogo);
        Cartella c(5);
        if (!riepilogo)
            c.esegui(QStringLiteral("DROP TABLE STAT_TESTI"));
        FiltriStatistica f = filtri();
        (articolo ? f.articolo : f.colore) = QStringLiteral("ZZZ");
        for (const ModoStatistica modo : {ModoStatistica::Articolo, ModoStatistica::Clienti}) {
            const RisultatoStatistica r = CaricaStatistiche(c.g, modo, f);
            QCOMPARE(r.ordini, 0);
            QVERIFY(r.righe.isEmpty());
        }
        // A code that is there still filters.
        (articolo ? f.articolo : f.colore) = articolo ? QStringLiteral("T09") : QStringLiteral("000003");
        QCOMPARE(CaricaStatistiche(c.g, ModoStatistica::Articolo, f).totaleQuantita, 20);
    }

    // A summary table gone with its triggers left makes another program's insert fail only until
    // the program has started once, whether or not the file gets the summary back.
    void tabellaMancanteTriggerRimasti_data()
    {
        QTest::addColumn<bool>("convertita");
        QTest::newRow("ORDNETC as written") << false;
        QTest::newRow("ORDNETC converted with other types") << true;
    }
    void tabellaMancanteTriggerRimasti()
    {
        QFETCH(bool, convertita);
        Cartella c(3);
        if (convertita) {
            // The converted table keeps the program's triggers, recreated on it by hand.
            QStringList colonne;
            const Recordset rs = Database(c.g.fileOrdini()).query(QStringLiteral("SELECT name, type FROM pragma_table_info('ORDNETC')"));
            for (const auto& r : rs.rows())
                colonne << r[0].toString() + (r[0].toString() == QLatin1String("NETC_PREZZO") ? QStringLiteral(" TEXT")
                                                                                               : QLatin1Char(' ') + r[1].toString());
            c.esegui(QStringLiteral("ALTER TABLE ORDNETC RENAME TO vecchia; CREATE TABLE ORDNETC (%1); "
                                    "INSERT INTO ORDNETC SELECT * FROM vecchia; DROP TABLE vecchia")
                         .arg(colonne.join(QStringLiteral(", "))));
            const Recordset t = Database(c.g.fileOrdini())
                                    .query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger'"));
            QCOMPARE(t.recordCount(), 0);
            c.esegui(QStringLiteral("CREATE TRIGGER STAT_ORDNETC_inserita AFTER INSERT ON ORDNETC BEGIN INSERT INTO "
                                    "STAT_DA_RIFARE (NETT_RIFORDINE) VALUES (NEW.NETT_RIFORDINE); END;"));
        }
        c.esegui(QStringLiteral("DROP TABLE STAT_DA_RIFARE"));
        const QVariantList riga{QStringLiteral("100001"), QStringLiteral("000001"), DataANumero(QDate(2026, 9, 1)),
                                QStringLiteral("007"), QStringLiteral("T01"), QStringLiteral("000002"), QStringLiteral("1"), 1.0};
        QVERIFY_THROWS_EXCEPTION(DbError, Database(c.g.fileOrdini()).execute(QString::fromLatin1(kRiga), riga));
        c.avvia();
        Database(c.g.fileOrdini()).execute(QString::fromLatin1(kRiga), riga);
        QCOMPARE(c.valore(QStringLiteral("SELECT count(*) FROM ORDNETC")).toInt(), 10);
        Database db(c.g.fileOrdini(), Database::Mode::ReadOnly);
        QCOMPARE(RiepilogoStatistiche::presente(db), !convertita);
    }
};

QTEST_GUILESS_MAIN(TestFileAltrui)
#include "tst_file_altrui.moc"
