// The update run against the head-office simulator on loopback: the package that reaches the
// server, the master data installed, the orders marked, and every failure leaving both untouched.
#include "SyncFixture.h"

#include "FlatButton.h"
#include "data/Anagrafica.h"
#include "data/Globali.h"
#include "shell/IstanzaUnica.h"
#include "ui/Lingua.h"
#include "ui/MessageBox.h"
#include "sync/frmAggiorna.h"
#include "sync/frmAggiornaSegnalazioni.h"
#include "sync/Aggiornamento.h"
#include "sync/AvanziAggiornamento.h"
#include "sync/InstallaAnagrafica.h"
#include "sync/Pacchetto.h"

#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace syncfixture;

namespace {

// The run of a data folder with its own settings; log lines and boxes kept. `allaRiga` sees each
// line as it is written.
struct Esito
{
    // Whether the run reported success.
    bool ok = false;
    // Every line the run reported, in order.
    QStringList log;
    // The text of each message box shown during the run.
    QStringList box;
};

Esito esegui(const QString& dir, const OpzioniAggiornamento& o, bool inglese = false,
             const std::function<void(Aggiornamento&)>& prima = {},
             const std::function<void(const QString&)>& allaRiga = {})
{
    Esito e;
    // No window; the callback records each line and passes it on to allaRiga.
    SegnalazioniFinestra segnalazioni(nullptr, [&e, &allaRiga](const QString& r) {
        e.log << r;
        if (allaRiga)
            allaRiga(r);
    });
    // Server settings are read from the folder's settings file, as configura or the test left
    // them.
    Aggiornamento run(dir, QStringLiteral("01"), inglese, ServerAggiornamento::leggi(dir), o, segnalazioni);
    // Only this run's boxes are collected, and each is answered automatically so none blocks.
    MessageBox::clearHistory();
    MessageBox::autoAnswer(true);
    // Runs before the update, for hooking signals, replacing the clock or scheduling a cancel.
    if (prima)
        prima(run);
    // Blocks until the run ends; timers set in prima fire meanwhile.
    e.ok = run.esegui();
    for (const auto& b : MessageBox::history())
        e.box << b.text;
    return e;
}

// Options that differ from the defaults only in the type: "E" is used for both directions, "O" for
// orders only and "A" for master data only.
OpzioniAggiornamento tipo(const QString& t)
{
    OpzioniAggiornamento o;
    o.tipo = t;
    return o;
}

// Price of an article for company 01 and season PE27, read the way the program reads it.
double prezzo(const QString& dir, const QString& listino, const QString& articolo)
{
    Globali g;
    g.dataDir = dir;
    g.gDitta = QStringLiteral("01");
    return LeggiPrezzo(g, QStringLiteral("01"), articolo, listino, QStringLiteral("PE27"), 1);
}

// The only package the simulator kept, unpacked with cabextract.
QString pacchettoRicevuto(const Simulatore& s, const QTemporaryDir& tmp)
{
    // Anything other than exactly one received package gives an empty path, which fails the
    // caller's check.
    const QStringList cab = QDir(s.ricevuti()).entryList({QStringLiteral("*.cab")}, QDir::Files);
    if (cab.size() != 1)
        return {};
    const QString out = tmp.filePath(QStringLiteral("estratto"));
    QDir().mkpath(out);
    QProcess p;
    // cabextract unpacks the package quietly into a fresh folder.
    p.start(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-d"), out, s.ricevuti() + QLatin1Char('/') + cab.first()});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    const QStringList mdb = QDir(out).entryList({QStringLiteral("*.mdb")}, QDir::Files);
    // The package must hold exactly one database.
    return mdb.size() == 1 ? out + QLatin1Char('/') + mdb.first() : QString();
}

// The order numbers of every package the simulator kept, one list per package.
QList<QStringList> ordiniRicevuti(const Simulatore& s, const QTemporaryDir& tmp)
{
    QList<QStringList> pacchetti;
    // Sorted by name: package names start with the company code followed by month, day, hour and
    // minute, two digits each, so name order is send order within one day.
    const QStringList cab = QDir(s.ricevuti()).entryList({QStringLiteral("*.cab")}, QDir::Files, QDir::Name);
    for (const QString& nome : cab) {
        const QString out = tmp.filePath(QStringLiteral("estratto-") + nome);
        QDir().mkpath(out);
        QProcess p;
        p.start(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-d"), out, s.ricevuti() + QLatin1Char('/') + nome});
        // Any package that cannot be read empties the whole result, so the caller's size check
        // fails.
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return {};
        const QStringList mdb = QDir(out).entryList({QStringLiteral("*.mdb")}, QDir::Files);
        if (mdb.size() != 1)
            return {};
        Database db(out + QLatin1Char('/') + mdb.first(), Database::Mode::ReadOnly);
        QStringList ordini;
        // Order numbers in ascending order, for comparing with a fixed list.
        const Recordset rs = db.query(QStringLiteral("SELECT NETT_RIFORDINE FROM ORDNETT ORDER BY 1"));
        for (const auto& r : rs.rows())
            ordini << r.value(0).toString();
        pacchetti << ordini;
    }
    return pacchetti;
}

// Short time-outs of the transport, for the tests of hostile servers.
void tempiBrevi(const QString& dir, int stall = 1)
{
    QSettings ini(dir + QStringLiteral("/ordivo.ini"), QSettings::IniFormat);
    // One second to connect and a short stall limit, so hostile servers fail fast.
    ini.setValue(QStringLiteral("Ftp/ConnectTimeout"), 1);
    ini.setValue(QStringLiteral("Ftp/StallTimeout"), stall);
}

// What a run may leave in the data folder after a failure: nothing of its own making.
QStringList avanzi(const QString& dir)
{
    // Names only a run makes: hidden partial downloads, unpacking folders, the staged master data,
    // the order package database and names of company 01 followed by eight characters. The
    // delivered VazUzorov.cab is not among them.
    return QDir(dir).entryList({QStringLiteral(".*.part"), QStringLiteral(".estrazione-*"), QStringLiteral(".Anagrafica.mdb.nuova"),
                                QStringLiteral("VazUzorov.mdb"), QStringLiteral("01????????.*")},
                               QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A simulator, a data folder pointed at it, and one order to send.
struct Scena
{
    // The wait in seconds goes to configura, so failing waits stay short.
    explicit Scena(const QStringList& opzioni = {QStringLiteral("--ready")}, int attesa = 3,
                   const QString& password = QStringLiteral("kel-vontra"))
        : s(opzioni)
    {
        // Without a server the folder is never made and dir stays empty; the test's check of
        // avviato() fails before dir is used.
        if (!s.avviato())
            return;
        dir = nuovaCartella(tmp);
        s.configura(dir, attesa, password);
        // One order, 000001, with a single row, to send.
        aggiungiOrdine(dir, QStringLiteral("000001"), {{QStringLiteral("A"), {QStringLiteral("1")}, 1}});
    }
    // Declared in the order s, tmp, dir, which the structured bindings of the tests rely on.
    Simulatore s;
    QTemporaryDir tmp;
    QString dir;
};

} // namespace

class TestAggiornamento : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts without boxes left over from the previous one.
    void init() { MessageBox::clearHistory(); }
    // Switched off after every test, so a test that does not ask for automatic answers never gets
    // them.
    void cleanup() { MessageBox::autoAnswer(false); }

    void formattaDimensione_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("atteso");
        // Up to 1024 bytes, zero and negative sizes included, print "1 Kb" with one space. Larger
        // sizes print Kb with two decimals at most and two spaces, e.g. 1030 / 1024 = 1.0058,
        // shown as "1.01".
        QTest::newRow("zero") << qint64(0) << "C" << "0 Kb";
        QTest::newRow("one byte") << qint64(1) << "C" << "1 Kb";
        QTest::newRow("exactly 1024") << qint64(1024) << "C" << "1 Kb";
        QTest::newRow("negative") << qint64(-5) << "C" << "1 Kb";
        QTest::newRow("1536 point") << qint64(1536) << "C" << "1.5  Kb";
        QTest::newRow("1536 comma") << qint64(1536) << "it_IT" << "1,5  Kb";
        QTest::newRow("whole") << qint64(2048) << "C" << "2  Kb";
        QTest::newRow("rounds to hundredths") << qint64(1030) << "C" << "1.01  Kb";
        // 5 MiB is 5120 Kb, printed with no thousands separator even in the Italian locale.
        QTest::newRow("no grouping") << qint64(5 * 1024 * 1024) << "it_IT" << "5120  Kb";
    }
    void formattaDimensione()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, atteso);
        QCOMPARE(Aggiornamento::FormattaDimensione(bytes, QLocale(locale)), atteso);
    }

    void refreshSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("perc");
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("width");
        // With a total of 0 the bar is full: 100% and the full width of 283.
        QTest::newRow("empty transfer") << qint64(0) << qint64(0) << 0.0 << "100%" << "[0 Kb @ 0Kb/s]" << 283;
        // 512 bytes is 0.5 Kb, which rounds to the even 0; the width 283 × 0.5 = 141.5 is cut down
        // to 141.
        QTest::newRow("half, halves to even") << qint64(512) << qint64(1024) << 0.2 << "50%" << "[0 Kb @ 0Kb/s]" << 141;
        // 2560 bytes is 2.5 Kb, shown as 2; 1.25 Kb/s is shown as 1; the width 283 × 0.25 = 70.75
        // becomes 70.
        QTest::newRow("2.5 Kb rounds to 2") << qint64(2560) << qint64(10240) << 2.0 << "25%" << "[2 Kb @ 1Kb/s]" << 70;
        // Bytes beyond the total count as the total: 100% and 2 Kb in 1 second.
        QTest::newRow("more than total") << qint64(4096) << qint64(2048) << 1.0 << "100%" << "[2 Kb @ 2Kb/s]" << 283;
    }
    void refreshSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, total);
        QFETCH(double, seconds);
        const Avanzamento a = Aggiornamento::RefreshSize(bytes, total, seconds);
        QTEST(a.perc, "perc");
        QTEST(a.size, "size");
        QTEST(a.larghezza, "width");
    }

    void nomeBase()
    {
        // The company code, then month, day, hour and minute as two digits each; the year is left
        // out.
        QCOMPARE(Pacchetto::nomeBase(QStringLiteral("01"), QDateTime(QDate(2026, 3, 3), QTime(9, 5))), QStringLiteral("0103030905"));
        QCOMPARE(Pacchetto::nomeBase(QStringLiteral("01"), QDateTime(QDate(2026, 12, 9), QTime(14, 30))), QStringLiteral("0112091430"));
    }

    // Two orders to send (three rows, no notes), a suspended one, a sent one: only the two travel,
    // with the package's column values.
    void pacchetto()
    {
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        // The empty middle quantity becomes 0 in the package; the second row has no quantities at
        // all.
        aggiungiOrdine(dir, QStringLiteral("000001"), {{QStringLiteral("CA27E0001"), {QStringLiteral("12"), QString(), QStringLiteral("3")}, 9.5},
                                                        {QStringLiteral("CA27E0002"), {}, 4.25}});
        // A quote in the order number checks that the numbers are quoted correctly wherever they
        // are used.
        aggiungiOrdine(dir, QStringLiteral("00'002"), {{QStringLiteral("CA27E0003"), {QStringLiteral("1")}, 7}});
        // Suspended, with the only note of the folder.
        aggiungiOrdine(dir, QStringLiteral("000003"), {{QStringLiteral("X"), {QStringLiteral("5")}, 1}}, {QStringLiteral("n")}, 1);
        // Already sent.
        aggiungiOrdine(dir, QStringLiteral("000004"), {{QStringLiteral("Y"), {QStringLiteral("5")}, 1}}, {}, 2);
        const QString pkg = tmp.filePath(QStringLiteral("pkg.mdb"));
        QProcess p;
        // The delivered cabinet holds the package database used as a template.
        p.start(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-d"), tmp.path(), dir + QStringLiteral("/VazUzorov.cab")});
        QVERIFY(p.waitForFinished() && p.exitCode() == 0);
        QVERIFY(QFile::rename(tmp.filePath(QStringLiteral("VazUzorov.mdb")), pkg));

        QStringList rif;
        QString errore;
        // Fills the package from the order database and returns the numbers of the orders it took.
        QVERIFY(Pacchetto::PreparaOrdini(pkg, dir + QStringLiteral("/Ordini.mdb"), rif, &errore));
        QCOMPARE(rif, QStringList({QStringLiteral("000001"), QStringLiteral("00'002")}));
        Database db(pkg, Database::Mode::ReadOnly);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ORDNETT")).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ORDNETC")).toInt(), 3);
        // No notes travel: the only note belongs to the suspended order.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ORDNETN")).toInt(), 0);
        // Inside the package both packaged orders still carry the to-send flags.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ORDNETT WHERE InviaAVelmar = 1 AND FlagParziale = 0")).toInt(), 2);
        const Recordset r = db.query(QStringLiteral("SELECT NETC_QTATAGLIE1, typeof(NETC_QTATAGLIE1), NETC_QTATAGLIE2, NETC_QTATAGLIE3, "
                                                    "NETC_QTATAGLIE20, NETC_PREZZO, netc_Articolo FROM ORDNETC ORDER BY rowid"));
        QCOMPARE(r.at(0, 0).toInt(), 12);
        // Quantities typed as text arrive as integers.
        QCOMPARE(r.at(0, 1).toString(), QStringLiteral("integer"));
        QCOMPARE(r.at(0, 2).toInt(), 0);
        QCOMPARE(r.at(0, 3).toInt(), 3);
        // A size column never written, here the 20th, arrives as 0.
        QCOMPARE(r.at(1, 4).toInt(), 0);
        QCOMPARE(r.at(0, 5).toDouble(), 9.5);
        QCOMPARE(r.at(1, 5).toDouble(), 4.25);
        QCOMPARE(r.at(2, 6).toString(), QStringLiteral("CA27E0003"));
        // Header columns such as payment and insertion date are carried unchanged.
        const Recordset t = db.query(QStringLiteral("SELECT ORDNETT_PAGAMENTO, ORDNETT_DATAINS, ORDNETT_INVIOMERCE FROM ORDNETT"));
        QCOMPARE(t.at(0, 0).toString(), QStringLiteral("RB30"));
        QCOMPARE(t.at(0, 1).toString(), QStringLiteral("00081999"));

        // Marking touches exactly the packaged orders.
        QVERIFY(Pacchetto::SegnaOrdiniInviati(dir + QStringLiteral("/Ordini.mdb"), rif, &errore));
        QCOMPARE(stato(dir, QStringLiteral("000001")), qMakePair(false, false));
        QCOMPARE(stato(dir, QStringLiteral("00'002")), qMakePair(false, false));
        // The suspended order is left as it was.
        QCOMPARE(stato(dir, QStringLiteral("000003")), qMakePair(false, true));
    }

    // Orders and master data both ways, against the simulator.
    void entrambi()
    {
        Simulatore s;
        QVERIFY(s.avviato());
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        s.configura(dir);
        aggiungiOrdine(dir, QStringLiteral("000001"), {{QStringLiteral("CA27E0001"), {QStringLiteral("12"), QString()}, 124.75}},
                       {QStringLiteral("consegna al mattino")});
        aggiungiOrdine(dir, QStringLiteral("000002"), {{QStringLiteral("CA27E0002"), {QStringLiteral("2")}, 50}});
        aggiungiOrdine(dir, QStringLiteral("000003"), {{QStringLiteral("CA27E0003"), {QStringLiteral("1")}, 7}}, {}, 1);
        // Kept to check that the previous master data ends up as the .old file.
        const QByteArray vecchia = contenuto(dir + QStringLiteral("/Anagrafica.mdb"));
        const double prima = prezzo(dir, QStringLiteral("0001"), QStringLiteral("CA27E0001"));

        const Esito e = esegui(dir, tipo(QStringLiteral("E")));
        QVERIFY2(e.ok, qPrintable(e.log.join(QLatin1Char('\n'))));
        QCOMPARE(e.log.last(), QStringLiteral("AGGIORNAMENTO COMPLETATO!"));
        for (const QString& riga : {QStringLiteral("Preparazione Ordini provvisori."), QStringLiteral("Inizio aggiornamento."),
                                    QStringLiteral("Connessione riuscita."), QStringLiteral("Cancellazione archivi temporanei."),
                                    QStringLiteral("Cancellazione Server effettuata con successo."),
                                    QStringLiteral("Creazione copia sicurezza Anagrafica.old"),
                                    QStringLiteral("Cancellazione copia Anagrafica scaricata (cab e mdb)")})
            QVERIFY2(e.log.contains(riga), qPrintable(riga));
        // The password appears in the log only as asterisks.
        QVERIFY(e.log.contains(QStringLiteral("Password:**********")));
        QVERIFY(e.log.contains(QStringLiteral("Connessione chiusa.")));
        QVERIFY(!e.log.contains(QStringLiteral("Connessione interrotta.")));
        QVERIFY(e.box.contains(QStringLiteral("Per rendere effettivo l'aggiornamento uscire e riavviare il programma.")));

        // The package on the server holds exactly the orders to send.
        const QString pkg = pacchettoRicevuto(s, tmp);
        QVERIFY(!pkg.isEmpty());
        {
            Database db(pkg, Database::Mode::ReadOnly);
            QCOMPARE(db.query(QStringLiteral("SELECT NETT_RIFORDINE FROM ORDNETT ORDER BY 1")).rows().size(), 2);
            QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(NETT_RIFORDINE) FROM ORDNETT")).toString(), QStringLiteral("000001,000002"));
            QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ORDNETC")).toInt(), 2);
            QCOMPARE(db.scalar(QStringLiteral("SELECT NETN_NOTE FROM ORDNETN")).toString(), QStringLiteral("consegna al mattino"));
            QCOMPARE(db.scalar(QStringLiteral("SELECT NETC_QTATAGLIE1 FROM ORDNETC WHERE NETT_RIFORDINE = '000001'")).toInt(), 12);
        }
        QCOMPARE(stato(dir, QStringLiteral("000001")), qMakePair(false, false));
        QCOMPARE(stato(dir, QStringLiteral("000002")), qMakePair(false, false));
        QCOMPARE(stato(dir, QStringLiteral("000003")), qMakePair(false, true));

        // New master data in place, the changed price visible, the previous file kept.
        QCOMPARE(contenuto(dir + QStringLiteral("/Anagrafica.mdb.old")), vecchia);
        // The simulator's master data prices this article 1.5 higher than the delivered file.
        QCOMPARE(prezzo(dir, QStringLiteral("0001"), QStringLiteral("CA27E0001")), prima + 1.5);
        // Nothing left behind: no package, no download, no unpacking folder.
        QStringList atteso{QStringLiteral("Anagrafica.mdb"), QStringLiteral("Anagrafica.mdb.old"), QStringLiteral("Ordini.mdb"),
                           QStringLiteral("VazUzorov.cab"), QStringLiteral("ordivo.ini")};
        // Delivered files present in the assets are also expected, so the check follows what
        // DataFolder delivers.
        for (const QString& f : DataFolder::deliveredFiles())
            if (!atteso.contains(f) && QFile::exists(testsupport::assetDir() + QLatin1Char('/') + f))
                atteso << f;
        QStringList presenti = QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        atteso.sort();
        presenti.sort();
        QCOMPARE(presenti, atteso);
        // The downloaded database is removed from the server afterwards.
        QVERIFY(!QFile::exists(s.cartella() + QStringLiteral("/01.mdb")));
    }

    void soloOrdini()
    {
        Scena sc;
        QVERIFY(sc.s.avviato());
        auto& [s, tmp, dir] = sc;
        const QByteArray vecchia = contenuto(dir + QStringLiteral("/Anagrafica.mdb"));
        // English log, so the last lines are checked in English.
        const Esito e = esegui(dir, tipo(QStringLiteral("O")), true);
        QVERIFY(e.ok);
        QCOMPARE(e.log.mid(e.log.size() - 3),
                 QStringList({QStringLiteral("File transfer successfully completed."), e.log.at(e.log.size() - 2),
                              QStringLiteral("UPDATING COMPLETED!")}));
        // The middle line carries the time and date of completion.
        QVERIFY(e.log.at(e.log.size() - 2).startsWith(QStringLiteral("Updating completed at ")));
        // The day as every date of the program: dd/mm/yyyy, whatever the system's own short format.
        QVERIFY2(QRegularExpression(QStringLiteral(" of \\d\\d/\\d\\d/\\d{4}$")).match(e.log.at(e.log.size() - 2)).hasMatch(),
                 qPrintable(e.log.at(e.log.size() - 2)));
        QVERIFY(e.box.isEmpty());
        QVERIFY(!pacchettoRicevuto(s, tmp).isEmpty());
        QCOMPARE(stato(dir, QStringLiteral("000001")), qMakePair(false, false));
        // Orders only: the master data is not downloaded and no .old copy is made.
        QCOMPARE(contenuto(dir + QStringLiteral("/Anagrafica.mdb")), vecchia);
        QVERIFY(!QFile::exists(dir + QStringLiteral("/Anagrafica.mdb.old")));
        // Master data on the server untouched.
        QVERIFY(QFile::exists(s.cartella() + QStringLiteral("/01.cab")));
    }

    void soloAnagrafica()
    {
        Scena sc;
        QVERIFY(sc.s.avviato());
        auto& [s, tmp, dir] = sc;
        const Esito e = esegui(dir, tipo(QStringLiteral("A")));
        QVERIFY2(e.ok, qPrintable(e.log.join(QLatin1Char('\n'))));
        QVERIFY(!e.log.contains(QStringLiteral("Preparazione Ordini provvisori.")));
        // Nothing is uploaded, and the order stays to send.
        QVERIFY(QDir(s.ricevuti()).entryList(QDir::Files).isEmpty());
        QCOMPARE(stato(dir, QStringLiteral("000001")), qMakePair(true, false));
        QVERIFY(QFile::exists(dir + QStringLiteral("/Anagrafica.mdb.old")));
    }

    // Server files carry the code in capitals; the download is found under the code as entered.
    void codiceMinuscolo()
    {
        // The simulator creates the server files under the code in capitals.
        Simulatore s({QStringLiteral("--ready"), QStringLiteral("--ditta"), QStringLiteral("ab")});
        QVERIFY(s.avviato());
        QVERIFY(QFile::exists(s.cartella() + QStringLiteral("/AB.cab")));
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        s.configura(dir);
        const QByteArray vecchia = contenuto(dir + QStringLiteral("/Anagrafica.mdb"));
        SegnalazioniFinestra segnalazioni(nullptr);
        Aggiornamento run(dir, QStringLiteral("ab"), false, ServerAggiornamento::leggi(dir), tipo(QStringLiteral("A")), segnalazioni);
        MessageBox::autoAnswer(true);
        QVERIFY(run.esegui());
        QCOMPARE(contenuto(dir + QStringLiteral("/Anagrafica.mdb.old")), vecchia);
        QVERIFY(!QFile::exists(s.cartella() + QStringLiteral("/AB.cab")));
        // The downloaded cabinet is not left in the data folder.
        QVERIFY(OperazioniCab::trovaFile(dir, QStringLiteral("ab.cab")).isEmpty());
    }

    // A cabinet from the server that also holds files named like the program's own replaces none of them.
    void cabinetOstile()
    {
        // No options, so the test creates the server's cabinet itself.
        Simulatore s(QStringList{});
        QVERIFY(s.avviato());
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        s.configura(dir);
        const QString lavoro = tmp.filePath(QStringLiteral("ostile"));
        QDir().mkpath(lavoro);
        // A valid master data file, so the installation itself succeeds.
        QVERIFY(QFile::copy(testsupport::assetDir() + QStringLiteral("/Anagrafica.mdb"), lavoro + QStringLiteral("/01.mdb")));
        // Decoys named like the order database and the settings file.
        for (const QString& nome : {QStringLiteral("Ordini.mdb"), QStringLiteral("ordivo.ini")}) {
            QFile f(lavoro + QLatin1Char('/') + nome);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("overwritten");
        }
        QProcess p;
        p.start(testsupport::buildDir() + QStringLiteral("/bin/ordivo-cab"),
                {QStringLiteral("create"), s.cartella() + QStringLiteral("/01.cab"), lavoro + QStringLiteral("/01.mdb"),
                 lavoro + QStringLiteral("/Ordini.mdb"), lavoro + QStringLiteral("/ordivo.ini")});
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
        const QByteArray ordini = contenuto(dir + QStringLiteral("/Ordini.mdb"));
        const QByteArray ini = contenuto(dir + QStringLiteral("/ordivo.ini"));
        MessageBox::autoAnswer(true);
        SegnalazioniFinestra segnalazioni(nullptr);
        Aggiornamento run(dir, QStringLiteral("01"), false, ServerAggiornamento::leggi(dir), tipo(QStringLiteral("A")), segnalazioni);
        QVERIFY(run.esegui());
        // The files of the folder keep their bytes although the cabinet held files with the same
        // names.
        QCOMPARE(contenuto(dir + QStringLiteral("/Ordini.mdb")), ordini);
        QCOMPARE(contenuto(dir + QStringLiteral("/ordivo.ini")), ini);
        QVERIFY(QFile::exists(dir + QStringLiteral("/Anagrafica.mdb.old")));
    }

    // No orders to send: the run stops before any connection, so no simulator is needed.
    void nessunOrdine()
    {
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        const Esito e = esegui(dir, tipo(QStringLiteral("E")));
        QVERIFY(!e.ok);
        QCOMPARE(e.log, QStringList({QStringLiteral("Preparazione Ordini provvisori."), QStringLiteral("Nessun Ordine provvisorio da inviare.")}));
        QCOMPARE(e.box.size(), 1);
        // No order package is built either.
        QVERIFY(!QFile::exists(dir + QStringLiteral("/VazUzorov.mdb")));
    }

    // The switches: wait for CODE.mdb, have the script compress, keep the files on the server.
    void interruttori_data()
    {
        QTest::addColumn<QStringList>("simulatore");
        QTest::addColumn<bool>("attendi");
        QTest::addColumn<bool>("compatta");
        QTest::addColumn<bool>("nonCancella");
        // In each row the server holds only the database; the cabinet must come from the
        // compression call.
        QTest::newRow("compress on request") << QStringList{QStringLiteral("--mdb-only")} << false << true << false;
        // Compression is delayed by 1.5 seconds, so the run has to wait for the cabinet to appear.
        QTest::newRow("wait for mdb, then compress") << QStringList{QStringLiteral("--mdb-only"), QStringLiteral("--compress-delay"), QStringLiteral("1.5")}
                                                     << true << true << false;
        QTest::newRow("keep files on server") << QStringList{QStringLiteral("--mdb-only")} << false << true << true;
    }
    void interruttori()
    {
        QFETCH(QStringList, simulatore);
        QFETCH(bool, attendi);
        QFETCH(bool, compatta);
        QFETCH(bool, nonCancella);
        Simulatore s(simulatore);
        QVERIFY(s.avviato());
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        // A five-second wait covers that delay.
        s.configura(dir, 5);
        OpzioniAggiornamento o = tipo(QStringLiteral("A"));
        o.attendiCreazioneAnagrafica = attendi;
        o.compattaAnagrafica = compatta;
        o.nonCancellaSuServer = nonCancella;
        const Esito e = esegui(dir, o);
        QVERIFY2(e.ok, qPrintable(e.log.join(QLatin1Char('\n'))));
        QVERIFY(e.log.contains(QStringLiteral("Fine compressione dati sul server.")));
        // The compression request reaches the server as "compress 01".
        QVERIFY(s.output().contains(QStringLiteral("script: compress 01")));
        QCOMPARE(e.log.contains(QStringLiteral("Cancellazione Server effettuata con successo.")), !nonCancella);
        // Both server files remain only when deletion was switched off.
        QCOMPARE(QFile::exists(s.cartella() + QStringLiteral("/01.cab")), nonCancella);
        QCOMPARE(QFile::exists(s.cartella() + QStringLiteral("/01.mdb")), nonCancella);
    }

    // Each failure leaves the orders to send and the master data as they were, with its log line.
    void fallimenti_data()
    {
        QTest::addColumn<QStringList>("simulatore");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("compatta");
        QTest::addColumn<QString>("riga");
        QTest::addColumn<QString>("box");
        QTest::newRow("wrong password") << QStringList{QStringLiteral("--ready")} << "sbagliata" << false
                                        << "Connessione non riuscita." << "Password errata. [12014]";
        // Compression is requested, but this server never produces the cabinet.
        QTest::newRow("no cab after the wait") << QStringList{QStringLiteral("--never-compress")} << "" << true
                                               << "File Anagrafica (.cab) non trovato." << "";
        // A server started without options offers nothing to download.
        QTest::newRow("nothing to download") << QStringList{} << "" << false << "Aggiornamento  fallito. " << "";
        QTest::newRow("damaged cabinet") << QStringList{QStringLiteral("--ready"), QStringLiteral("--damage")} << "" << false
                                         << "Anagrafica non installata: " << "";
        // A real Access file as master data, lacking the tables the program reads.
        QTest::newRow("Access file with wrong tables")
            << QStringList{QStringLiteral("--ready"), QStringLiteral("--access"),
                           testsupport::testDataDir() + QStringLiteral("/mdb/ASampleDatabase.accdb")}
            << "" << false << "Anagrafica non installata: Nell'anagrafica ricevuta mancano: ditte, agenti, Stagione" << "";
    }
    void fallimenti()
    {
        QFETCH(QStringList, simulatore);
        QFETCH(QString, password);
        QFETCH(bool, compatta);
        QFETCH(QString, riga);
        QFETCH(QString, box);
        // An empty password column means the right one, the same as configura's default; the wait
        // is 1 second.
        Scena sc(simulatore, 1, password.isEmpty() ? QStringLiteral("kel-vontra") : password);
        QVERIFY(sc.s.avviato());
        auto& [s, tmp, dir] = sc;
        const QByteArray vecchia = contenuto(dir + QStringLiteral("/Anagrafica.mdb"));
        OpzioniAggiornamento o = tipo(QStringLiteral("E"));
        o.compattaAnagrafica = compatta;
        const Esito e = esegui(dir, o);
        QVERIFY(!e.ok);
        const QString log = e.log.join(QLatin1Char('\n'));
        QVERIFY2(log.contains(riga), qPrintable(log));
        if (!box.isEmpty())
            QVERIFY2(e.box.contains(box), qPrintable(e.box.join(QLatin1Char('|'))));
        QVERIFY(!e.log.contains(QStringLiteral("AGGIORNAMENTO COMPLETATO!")));
        // After any failure the order is still to send and the master data keeps its bytes.
        QCOMPARE(stato(dir, QStringLiteral("000001")), qMakePair(true, false));
        QCOMPARE(contenuto(dir + QStringLiteral("/Anagrafica.mdb")), vecchia);
    }

    // The server dies while the master data is coming down.
    void serverSparito()
    {
        Scena sc({QStringLiteral("--ready"), QStringLiteral("--throttle"), QStringLiteral("65536")});
        QVERIFY(sc.s.avviato());
        auto& [s, tmp, dir] = sc;
        const QByteArray vecchia = contenuto(dir + QStringLiteral("/Anagrafica.mdb"));
        const Esito e = esegui(dir, tipo(QStringLiteral("E")), false, [&s](Aggiornamento& run) {
            QObject::connect(&run, &Aggiornamento::progresso, [&s](qint64 bytes, qint64 total, double) {
                // Kills the server on the first progress report of a transfer over 100000 bytes
                // that has begun but not finished.
                if (total > 100000 && bytes > 0 && bytes < total)
                    s.uccidi();
            });
        });
        QVERIFY(!e.ok);
        QVERIFY2(e.log.contains(QStringLiteral("Operazione di trasferimento archivio interrotta a causa di un errore.")),
                 qPrintable(e.log.join(QLatin1Char('\n'))));
        QCOMPARE(stato(dir, QStringLiteral("000001")), qMakePair(true, false));
        QCOMPARE(contenuto(dir + QStringLiteral("/Anagrafica.mdb")), vecchia);
        // No partial cabinet is left in the folder.
        QVERIFY(!QFile::exists(dir + QStringLiteral("/01.cab")));
    }

    // A wait polls the server about once a second, for as long as the limit and no longer.
    void attesaMisurata()
    {
        // The cabinet never appears; the server logs each listing it serves, and the wait is 4
        // seconds.
        Scena sc({QStringLiteral("--never-compress"), QStringLiteral("--show-listings")}, 4);
        QVERIFY(sc.s.avviato());
        OpzioniAggiornamento o = tipo(QStringLiteral("A"));
        o.compattaAnagrafica = true;
        QElapsedTimer t;
        t.start();
        const Esito e = esegui(sc.dir, o);
        const qint64 durata = t.elapsed();
        QVERIFY(!e.ok);
        QVERIFY(e.log.contains(QStringLiteral("File Anagrafica (.cab) non trovato.")));
        // The run waited at least its full limit.
        QVERIFY2(durata >= 4000, qPrintable(QString::number(durata)));
        // The server's output arrives asynchronously, so the count is polled until at least four
        // listings show.
        QTRY_VERIFY(sc.s.output().filter(QStringLiteral("listing")).size() >= 4);
        const qsizetype elenchi = sc.s.output().filter(QStringLiteral("listing")).size();
        // At most 8 listings in a wait of about 4 seconds, roughly one poll per second.
        QVERIFY2(elenchi <= 8, qPrintable(QString::number(elenchi)));
    }

    // A disk too full for the master data (files may not grow past 256 KiB during the run).
    void discoPieno()
    {
        Scena sc;
        QVERIFY(sc.s.avviato());
        auto& [s, tmp, dir] = sc;
        const QByteArray vecchia = contenuto(dir + QStringLiteral("/Anagrafica.mdb"));
        // The limit on file size is saved so it can be restored.
        struct rlimit prima {};
        getrlimit(RLIMIT_FSIZE, &prima);
        // Ignoring SIGXFSZ makes a write past the limit fail instead of killing the test process.
        const auto gestore = signal(SIGXFSZ, SIG_IGN);
        struct rlimit piccolo = prima;
        piccolo.rlim_cur = 256 * 1024;
        setrlimit(RLIMIT_FSIZE, &piccolo);
        const Esito e = esegui(dir, tipo(QStringLiteral("E")));
        // Restored right after the run, before any check, so a failed check cannot leave the limit
        // in force for later tests.
        setrlimit(RLIMIT_FSIZE, &prima);
        signal(SIGXFSZ, gestore);
        QVERIFY(!e.ok);
        QVERIFY2(e.log.contains(QStringLiteral("Operazione di trasferimento archivio interrotta a causa di un errore.")),
                 qPrintable(e.log.join(QLatin1Char('\n'))));
        QCOMPARE(stato(dir, QStringLiteral("000001")), qMakePair(true, false));
        QCOMPARE(contenuto(dir + QStringLiteral("/Anagrafica.mdb")), vecchia);
        // No part of the download is left behind.
        QVERIFY(OperazioniCab::trovaFile(dir, QStringLiteral("01.cab")).isEmpty());
    }

    // Cancelling during a wait ends the run at once; a second run meanwhile is refused.
    void annulla()
    {
        // A 60-second wait that never ends on its own, since compression never happens.
        Scena sc({QStringLiteral("--never-compress")}, 60);
        QVERIFY(sc.s.avviato());
        auto& [s, tmp, dir] = sc;
        OpzioniAggiornamento o = tipo(QStringLiteral("E"));
        o.compattaAnagrafica = true;
        bool secondo = true;
        QElapsedTimer t;
        t.start();
        const Esito e = esegui(dir, o, false, [&secondo](Aggiornamento& run) {
            // Fires 1.5 s later inside the blocked run: a second esegui on the same object must
            // refuse, then the run is cancelled.
            QTimer::singleShot(1500, &run, [&run, &secondo] {
                secondo = run.esegui();
                run.annulla();
            });
        });
        QVERIFY(!e.ok);
        QVERIFY(!secondo);
        // Ends far sooner than the 60-second wait.
        QVERIFY(t.elapsed() < 30000);
        QVERIFY2(e.log.contains(QStringLiteral("Operazione annullata!")), qPrintable(e.log.join(QLatin1Char('\n'))));
        // A cancel is not reported as an error.
        QVERIFY(e.log.filter(QStringLiteral("a causa di un errore")).isEmpty());
        QCOMPARE(stato(dir, QStringLiteral("000001")), qMakePair(true, false));
    }

    // What the installation accepts: a sound SQLite file with every table and column read.
    void preparaAnagrafica_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("errore");
        QTest::newRow("delivered") << "" << "";
        QTest::newRow("missing column") << "ALTER TABLE Listini DROP COLUMN PrezzoEuro" << "Listini.PrezzoEuro";
        QTest::newRow("missing table") << "DROP TABLE Colori" << "mancano: Colori";
        // "!garbage" and "!truncate" are markers handled by the test below, not SQL.
        QTest::newRow("not a database") << "!garbage" << "non è un archivio";
        QTest::newRow("cut short") << "!truncate" << "Archivio danneggiato";
        // A view whose recursive query never ends, standing where a table should be; it must count
        // as a missing table.
        QTest::newRow("view in place of a table")
            << "DROP TABLE articoli; CREATE VIEW articoli AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
               "SELECT i AS articolo, '' AS descrizione, '' AS famiglia, '01' AS ditta, '' AS stagione, '' AS TipoTaglia FROM n"
            << "mancano: articoli";
        // A virtual column computing a gigabyte-sized value per row must be refused.
        QTest::newRow("computed column") << "ALTER TABLE Colori ADD COLUMN pesante AS (zeroblob(1000000000)) VIRTUAL"
                                         << "dati calcolati: Colori.pesante";
        // Extra views and triggers are accepted, and the prepared copy contains none of them.
        QTest::newRow("views and triggers besides, dropped")
            << "CREATE VIEW tutto AS SELECT * FROM articoli; CREATE TRIGGER svuota AFTER INSERT ON Colori BEGIN DELETE FROM Colori; END"
            << "";
    }
    void preparaAnagrafica()
    {
        QFETCH(QString, sql);
        QFETCH(QString, errore);
        QTemporaryDir tmp;
        const QString ricevuto = tmp.filePath(QStringLiteral("01.mdb"));
        QVERIFY(QFile::copy(testsupport::assetDir() + QStringLiteral("/Anagrafica.mdb"), ricevuto));
        // The copied asset may be read-only; the next steps need to write to it.
        QFile::setPermissions(ricevuto, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (sql == QLatin1String("!garbage")) {
            QFile f(ricevuto);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("not a database at all");
        } else if (sql == QLatin1String("!truncate")) {
            // Keeps only the first half of the file.
            QVERIFY(QFile::resize(ricevuto, QFileInfo(ricevuto).size() / 2));
        } else if (!sql.isEmpty()) {
            // The temporary Database is closed at the end of the statement, before prepara reads
            // the file.
            Database(ricevuto).executeScript(sql);
        }
        const QString pronto = tmp.filePath(QStringLiteral("pronto.mdb"));
        QString why;
        const bool ok = InstallaAnagrafica::prepara(ricevuto, pronto, false, &why);
        QCOMPARE(ok, errore.isEmpty());
        // The prepared file exists exactly when preparation succeeded.
        QCOMPARE(QFile::exists(pronto), ok);
        if (!ok)
            QVERIFY2(why.contains(errore), qPrintable(why));
        else
            QCOMPARE(Database(pronto, Database::Mode::ReadOnly)
                         .scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('view', 'trigger')"))
                         .toInt(),
                     0);
    }

    // Two runs in one minute: the second never overwrites the first's package; it waits for the
    // next minute and says so. Every order travels in exactly one of the two packages.
    void dueGiriNelloStessoMinuto()
    {
        Scena sc;
        QVERIFY(sc.s.avviato());
        auto& [s, tmp, dir] = sc;
        // The clock of both runs starts 53 seconds into a minute.
        QElapsedTimer reale;
        reale.start();
        const QDateTime ora = QDateTime::currentDateTime();
        const QDateTime base(ora.date(), QTime(ora.time().hour(), ora.time().minute(), 53));
        const auto orologio = [&] { return base.addMSecs(reale.elapsed()); };
        // The clock is installed in each run before it starts.
        const auto prima = [&](Aggiornamento& run) { run.orologio = orologio; };
        const Esito uno = esegui(dir, tipo(QStringLiteral("O")), false, prima);
        QVERIFY2(uno.ok, qPrintable(uno.log.join(QLatin1Char('\n'))));
        // Two more orders to send, so the second run has its own package.
        aggiungiOrdine(dir, QStringLiteral("000002"), {{QStringLiteral("B"), {QStringLiteral("2")}, 3}});
        aggiungiOrdine(dir, QStringLiteral("000003"), {{QStringLiteral("C"), {QStringLiteral("3")}, 4}});
        // If the first run took more than 7 seconds, the clock has moved to the next minute and
        // the premise of the test no longer holds.
        QVERIFY2(orologio().time().second() >= 53, "the first run took more than 7 seconds");
        const Esito due = esegui(dir, tipo(QStringLiteral("O")), true, prima);
        QVERIFY2(due.ok, qPrintable(due.log.join(QLatin1Char('\n'))));
        // The English run says it waits for the next minute.
        QVERIFY2(!due.log.filter(QStringLiteral("waiting for the next minute")).isEmpty(), qPrintable(due.log.join(QLatin1Char('\n'))));
        const QList<QStringList> pacchetti = ordiniRicevuti(s, tmp);
        QCOMPARE(pacchetti.size(), 2);
        QCOMPARE(pacchetti.at(0), QStringList{QStringLiteral("000001")});
        QCOMPARE(pacchetti.at(1), QStringList({QStringLiteral("000002"), QStringLiteral("000003")}));
        // Two package names on the server, one per minute.
        QCOMPARE(QDir(s.cartella()).entryList({QStringLiteral("01????????.cab")}, QDir::Files).size(), 2);
        for (const QString& n : {QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000003")})
            QCOMPARE(stato(dir, n), qMakePair(false, false));
        // Nothing left in the data folder.
        QCOMPARE(avanzi(dir).join(QLatin1Char(',')), QString());
    }

    // A server that refuses the folder reserving the name: the log says the listing decides and the
    // package is read back; it is sent once, and a stale reservation of the first name is skipped.
    void nomeSenzaPrenotazione_data()
    {
        QTest::addColumn<bool>("creaCartelle");
        QTest::newRow("folders refused") << false;
        QTest::newRow("stale reservation") << true;
    }
    void nomeSenzaPrenotazione()
    {
        QFETCH(bool, creaCartelle);
        // The stale-reservation row runs a server that allows folders; the other row's server
        // refuses them.
        Scena sc(creaCartelle ? QStringList{} : QStringList{QStringLiteral("--no-mkdir")});
        QVERIFY(sc.s.avviato());
        auto& [s, tmp, dir] = sc;
        QElapsedTimer reale;
        reale.start();
        const QDateTime ora = QDateTime::currentDateTime();
        // The clock starts at second 55.
        const QDateTime base(ora.date(), QTime(ora.time().hour(), ora.time().minute(), 55));
        const auto prima = [&](Aggiornamento& run) { run.orologio = [&] { return base.addMSecs(reale.elapsed()); }; };
        if (creaCartelle)
            QVERIFY(QDir().mkpath(s.cartella() + QStringLiteral("/.") + Pacchetto::nomeBase(QStringLiteral("01"), base) + QStringLiteral(".prenotato")));
        const Esito e = esegui(dir, tipo(QStringLiteral("O")), false, prima);
        const QString log = e.log.join(QLatin1Char('\n'));
        QVERIFY2(e.ok, qPrintable(log));
        QCOMPARE(log.contains(QStringLiteral("Il server non permette di creare la cartella")), !creaCartelle);
        QCOMPARE(log.contains(QStringLiteral("è prenotato da un altro invio")), creaCartelle);
        QVERIFY2(log.contains(QStringLiteral("riletto dal server: è quello inviato.")), qPrintable(log));
        const QList<QStringList> pacchetti = ordiniRicevuti(s, tmp);
        // Exactly one package, holding the one order.
        QCOMPARE(pacchetti, QList<QStringList>{QStringList{QStringLiteral("000001")}});
        QCOMPARE(stato(dir, QStringLiteral("000001")), qMakePair(false, false));
        // The stale reservation stays; this run's own is gone.
        QCOMPARE(QDir(s.cartella()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size(), creaCartelle ? 1 : 0);
    }

    // A server that never makes the master data ready: the run says, in the agent's language, what it
    // waited for and how long, as a line and as a message, and never claims the update first.
    void attesaSenzaRisposta_data()
    {
        QTest::addColumn<bool>("inglese");
        QTest::addColumn<QString>("atteso");
        // "3 secondi" matches the 3-second wait set in the test below.
        QTest::newRow("it") << false << "Il server non ha reso disponibile il file 01.cab (comparso e non vuoto): atteso per 3 secondi.";
        QTest::newRow("en") << true << "The server did not make the file 01.cab available (present and not empty): waited 3 seconds for it.";
    }
    void attesaSenzaRisposta()
    {
        QFETCH(bool, inglese);
        QFETCH(QString, atteso);
        Scena sc(QStringList{}, 3);
        QVERIFY(sc.s.avviato());
        const Esito e = esegui(sc.dir, tipo(QStringLiteral("E")), inglese);
        QVERIFY(!e.ok);
        QVERIFY2(e.log.contains(atteso), qPrintable(e.log.join(QLatin1Char('\n'))));
        // The message appears as exactly one box.
        QCOMPARE(e.box, QStringList{atteso});
        QVERIFY(e.log.filter(QStringLiteral("Aggiornamento effettuato")).isEmpty());
        QVERIFY(e.log.filter(QStringLiteral("Updating completed")).isEmpty());
        QCOMPARE(stato(sc.dir, QStringLiteral("000001")), qMakePair(true, false));
    }

    // Orders that could not be marked sent afterwards are not sent at all.
    void ordiniNonSegnabili_data()
    {
        QTest::addColumn<QString>("come");
        QTest::newRow("held by another program") << "lock";
        QTest::newRow("read-only file") << "readonly";
    }
    void ordiniNonSegnabili()
    {
        QFETCH(QString, come);
        // The superuser can write read-only files, so that row cannot fail as intended.
        if (come == QLatin1String("readonly") && ::geteuid() == 0)
            QSKIP("the superuser writes read-only files");
        Scena sc;
        QVERIFY(sc.s.avviato());
        auto& [s, tmp, dir] = sc;
        const QString ordini = dir + QStringLiteral("/Ordini.mdb");
        std::unique_ptr<Database> altro;
        if (come == QLatin1String("lock")) {
            altro = std::make_unique<Database>(ordini);
            // A second connection takes the write lock and keeps it during the run.
            altro->executeScript(QStringLiteral("BEGIN IMMEDIATE"));
        } else {
            // Readable by everyone, writable by no one.
            QVERIFY(QFile::setPermissions(ordini, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        const Esito e = esegui(dir, tipo(QStringLiteral("O")));
        // Releases the lock and restores writing, so stato() and the removal of the temporary
        // folder work.
        altro.reset();
        QFile::setPermissions(ordini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(!e.ok);
        QVERIFY2(!e.log.filter(QStringLiteral("gli ordini non potrebbero essere segnati come inviati")).isEmpty(),
                 qPrintable(e.log.join(QLatin1Char('\n'))));
        // The run stops before the update begins, so no connection is made.
        QVERIFY(!e.log.contains(QStringLiteral("Inizio aggiornamento.")));
        // Nothing reaches the server.
        QVERIFY(QDir(s.ricevuti()).entryList(QDir::Files).isEmpty());
        QCOMPARE(stato(dir, QStringLiteral("000001")), qMakePair(true, false));
        QCOMPARE(avanzi(dir).join(QLatin1Char(',')), QString());
    }

    // Hostile servers and files: each run ends in bounded time, reports once, and leaves the
    // orders to send, the master data and the data folder as they were.
    void serverOstili_data()
    {
        QTest::addColumn<QStringList>("simulatore");
        QTest::addColumn<QString>("riga");
        QTest::addColumn<QString>("box");
        // The number in brackets in each expected message is the error code the run reports.
        QTest::newRow("trickling listing") << QStringList{QStringLiteral("--ready"), QStringLiteral("--trickle-listing"), QStringLiteral("8")}
                                           << "Elenco della cartella del server non riuscito [12002]"
                                           << "Errore durante l'operazione.  [12002]";
        QTest::newRow("trickling file") << QStringList{QStringLiteral("--ready"), QStringLiteral("--trickle-files"), QStringLiteral("40")}
                                        << "Operazione di trasferimento archivio interrotta a causa di un errore."
                                        << "Errore durante l'operazione.  [12002]";
        QTest::newRow("endless listing") << QStringList{QStringLiteral("--endless-listing")}
                                         << "Elenco della cartella del server non riuscito [12004]"
                                         << "Errore durante l'operazione.  [12004]";
        QTest::newRow("silent server") << QStringList{QStringLiteral("--silent")} << "Connessione non riuscita."
                                       << "Errore durante l'operazione.  [12002]";
        QTest::newRow("listing announces less") << QStringList{QStringLiteral("--ready"), QStringLiteral("--listed-smaller"), QStringLiteral("100")}
                                                << "non ha la dimensione annunciata dal server" << "";
        // A cabinet whose contents are far larger than the download.
        QTest::newRow("cabinet that expands a thousandfold")
            << QStringList{QStringLiteral("--ready"), QStringLiteral("--expand"), QStringLiteral("32768")}
            << "Estrazione di 01.cab rifiutata: i file contenuti misurano 1073741824 byte" << "";
        QTest::newRow("master data made of a view")
            << QStringList{QStringLiteral("--ready"), QStringLiteral("--master-view")}
            << "Anagrafica non installata: Nell'anagrafica ricevuta mancano: articoli" << "";
    }
    void serverOstili()
    {
        QFETCH(QStringList, simulatore);
        QFETCH(QString, riga);
        QFETCH(QString, box);
        // Five-second wait, and the short transport time-outs are set just below.
        Scena sc(simulatore, 5);
        QVERIFY(sc.s.avviato());
        auto& [s, tmp, dir] = sc;
        tempiBrevi(dir);
        const QByteArray vecchia = contenuto(dir + QStringLiteral("/Anagrafica.mdb"));
        QElapsedTimer t;
        t.start();
        const Esito e = esegui(dir, tipo(QStringLiteral("E")));
        // Each hostile case ends within 20 seconds.
        QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!e.ok);
        const QString log = e.log.join(QLatin1Char('\n'));
        QVERIFY2(log.contains(riga), qPrintable(log));
        if (!box.isEmpty())
            QVERIFY2(e.box == QStringList{box}, qPrintable(e.box.join(QLatin1Char('|'))));
        // The failure is logged exactly once.
        QCOMPARE(e.log.filter(riga).size(), 1);
        // None of these cases is reported as a server that was not found.
        QVERIFY(!log.contains(QStringLiteral("Server non trovato")));
        QCOMPARE(stato(dir, QStringLiteral("000001")), qMakePair(true, false));
        QCOMPARE(contenuto(dir + QStringLiteral("/Anagrafica.mdb")), vecchia);
        QCOMPARE(avanzi(dir).join(QLatin1Char(',')), QString());
    }

    // The server refuses to delete: the log says so instead of claiming success.
    void cancellazioneRifiutata()
    {
        Scena sc({QStringLiteral("--ready"), QStringLiteral("--no-delete")});
        QVERIFY(sc.s.avviato());
        const Esito e = esegui(sc.dir, tipo(QStringLiteral("A")));
        // A server that refuses deletion does not fail the run.
        QVERIFY2(e.ok, qPrintable(e.log.join(QLatin1Char('\n'))));
        QVERIFY(!e.log.contains(QStringLiteral("Cancellazione Server effettuata con successo.")));
        // The log names the files left on the server.
        QVERIFY2(e.log.contains(QStringLiteral("Il server non ha cancellato: 01.cab, 01.mdb")), qPrintable(e.log.join(QLatin1Char('\n'))));
        QVERIFY(e.log.contains(QStringLiteral("Connessione chiusa.")));
        QVERIFY(!e.log.contains(QStringLiteral("Connessione interrotta.")));
    }

    // Cancel during the script call answers at once, and the window keeps handling events meanwhile.
    void annullaDuranteLoScript()
    {
        // The compression call gets no answer from this server.
        Scena sc({QStringLiteral("--silent-script")}, 60);
        QVERIFY(sc.s.avviato());
        auto& [s, tmp, dir] = sc;
        // A 60-second script time-out, so only the cancel can end the call in time.
        QSettings(dir + QStringLiteral("/ordivo.ini"), QSettings::IniFormat).setValue(QStringLiteral("Update/ScriptTimeout"), 60);
        OpzioniAggiornamento o = tipo(QStringLiteral("A"));
        o.compattaAnagrafica = true;
        int battiti = 0;
        QTimer battito;
        // A 100 ms timer counts ticks to show that events keep being handled while the call waits.
        QObject::connect(&battito, &QTimer::timeout, [&battiti] { ++battiti; });
        QElapsedTimer t;
        qint64 annullato = 0;
        Aggiornamento* corrente = nullptr;
        // Keeps a pointer to the run for the cancel and starts the stopwatch.
        const auto prima = [&](Aggiornamento& run) {
            corrente = &run;
            t.start();
        };
        const Esito e = esegui(dir, o, true, prima, [&](const QString& riga) {
            // The English line, since this run is in English.
            if (riga == QLatin1String("Starting data compression on server side.")) {
                battito.start(100);
                // Cancels 1.5 seconds after compression starts; the run object is the timer's
                // context.
                QTimer::singleShot(1500, corrente, [&] {
                    annullato = t.elapsed();
                    corrente->annulla();
                });
            }
        });
        const qint64 fine = t.elapsed();
        QVERIFY(!e.ok);
        QVERIFY(annullato > 0);
        // The run ends less than 1.5 seconds after the cancel.
        QVERIFY2(fine - annullato < 1500, qPrintable(QString::number(fine - annullato)));
        // At least 10 ticks, where about 15 fit in the 1.5 seconds before the cancel.
        QVERIFY2(battiti >= 10, qPrintable(QString::number(battiti)));
        QVERIFY2(e.log.contains(QStringLiteral("Operation canceled!")), qPrintable(e.log.join(QLatin1Char('\n'))));
        QVERIFY(e.log.filter(QStringLiteral("An error has occurred")).isEmpty());
        QVERIFY(e.log.contains(QStringLiteral("Connection interrupted.")));
    }

    void indirizzoScript_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("name") << "aggiornamenti.example" << "http://aggiornamenti.example:8080/";
        QTest::newRow("IPv4") << "127.0.0.1" << "http://127.0.0.1:8080/";
        // An IPv6 address is enclosed in brackets in the address; an address already in brackets
        // is not bracketed twice.
        QTest::newRow("IPv6") << "::1" << "http://[::1]:8080/";
        QTest::newRow("IPv6 bracketed") << "[2001:db8::7]" << "http://[2001:db8::7]:8080/";
    }
    void indirizzoScript()
    {
        QFETCH(QString, host);
        QFETCH(QString, atteso);
        ServerAggiornamento server;
        server.host = host;
        server.scriptPort = 8080;
        server.scriptPassword = QStringLiteral("p&w");
        const QString indirizzo = Aggiornamento::indirizzoScript(server, QStringLiteral("AB"));
        // The "&" of the password is sent as %26, so it cannot split the query.
        QCOMPARE(indirizzo, atteso + QStringLiteral("ordivo/Update.asp?Password=p%26w&verbose=True&action=compress&object=AB"));
        // Strict parsing accepts the address as built.
        QVERIFY(QUrl(indirizzo, QUrl::StrictMode).isValid());
    }

    // What a killed run left is removed by the next one, and nothing else is.
    void avanziDiUnGiroInterrotto()
    {
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        // Leftovers of a run for company 01: a hidden partial download, the staged master data,
        // the order package and a package named by date.
        const QStringList nostri{QStringLiteral(".01.cab.k3j2h1x.part"), QStringLiteral(".Anagrafica.mdb.nuova"),
                                 QStringLiteral("VazUzorov.mdb"), QStringLiteral("0112121430.mdb"), QStringLiteral("0112121430.cab")};
        // Names that resemble them and must remain: another company, a shorter name, other partial
        // files, the plain cabinet, a prefixed package name and a file, not a folder, starting
        // like an unpacking folder.
        const QStringList altrui{QStringLiteral("note.txt"), QStringLiteral("0212121430.cab"), QStringLiteral("01121214.cab"),
                                 QStringLiteral("copia.part"), QStringLiteral(".nascosto.part"), QStringLiteral("01.cab"),
                                 QStringLiteral("Ordini0112121430.mdb"), QStringLiteral(".estrazione-lunghissimo")};
        for (const QString& n : nostri + altrui) {
            QFile f(dir + QLatin1Char('/') + n);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // An unpacking folder with a subfolder inside.
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/.estrazione-Ab12Cd/dentro")));
        // A link in an unpacking folder is removed, never followed.
        const QString fuori = tmp.filePath(QStringLiteral("fuori.txt"));
        QVERIFY(QFile(fuori).open(QIODevice::WriteOnly));
        // A link inside it points to a file outside the data folder.
        QVERIFY(QFile::link(fuori, dir + QStringLiteral("/.estrazione-Ab12Cd/dentro/link")));
        const QStringList prima = QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);

        // rimuovi returns the names it removed at the top level of the folder.
        QStringList tolti = AvanziAggiornamento::rimuovi(dir);
        tolti.sort();
        QStringList attesi = nostri;
        // The unpacking folder counts once, whatever it contains.
        attesi << QStringLiteral(".estrazione-Ab12Cd");
        attesi.sort();
        QCOMPARE(tolti, attesi);
        QStringList dopo = QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        QStringList restano = prima;
        for (const QString& n : attesi)
            restano.removeAll(n);
        dopo.sort();
        restano.sort();
        QCOMPARE(dopo, restano);
        // The link is removed without deleting its target.
        QVERIFY(QFile::exists(fuori));
    }

    // Values of ordivo.ini that cannot be meant are refused, naming the file, the key and the range.
    void iniFuoriIntervallo_data()
    {
        QTest::addColumn<QString>("chiave");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("atteso");
        // The message names the file, the section, the key, the value and the accepted range.
        QTest::newRow("port too high") << "Update/FtpPort" << "70000" << "ordivo.ini: [Update] FtpPort=70000 non è accettato: il valore deve essere un numero intero da 1 a 65535.";
        QTest::newRow("negative port") << "Update/ScriptPort" << "-21" << "[Update] ScriptPort=-21 non è accettato";
        QTest::newRow("time-out overflowing") << "Ftp/ConnectTimeout" << "2147484" << "[Ftp] ConnectTimeout=2147484 non è accettato: il valore deve essere un numero intero da 1 a 600.";
        QTest::newRow("garbage") << "Update/WaitSeconds" << "tanto" << "[Update] WaitSeconds=tanto non è accettato";
        QTest::newRow("stall of nothing") << "Ftp/StallTimeout" << "0" << "[Ftp] StallTimeout=0 non è accettato";
        QTest::newRow("switch") << "Ftp/Passive" << "forse" << "[Ftp] Passive=forse non è accettato: il valore deve essere true o false.";
        // A value at the top of its range is accepted.
        QTest::newRow("in range") << "Update/ScriptTimeout" << "600" << "";
    }
    void iniFuoriIntervallo()
    {
        QFETCH(QString, chiave);
        QFETCH(QString, valore);
        QFETCH(QString, atteso);
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        aggiungiOrdine(dir, QStringLiteral("000001"), {{QStringLiteral("A"), {QStringLiteral("1")}, 1}});
        {
            // QSettings writes when the block ends, before controllaIni reads the file.
            QSettings ini(dir + QStringLiteral("/ordivo.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Update/Host"), QStringLiteral("127.0.0.1"));
            // A valid host and port, so only the key under test is wrong.
            ini.setValue(QStringLiteral("Update/FtpPort"), 1);
            ini.setValue(chiave, valore);
        }
        const QStringList errori = ServerAggiornamento::controllaIni(dir, false);
        if (atteso.isEmpty()) {
            QCOMPARE(errori, QStringList());
            return;
        }
        QCOMPARE(errori.size(), 1);
        QVERIFY2(errori.first().contains(atteso), qPrintable(errori.first()));
        // The second argument gives the messages in English.
        QVERIFY(ServerAggiornamento::controllaIni(dir, true).first().contains(QStringLiteral("is refused")));
        const Esito e = esegui(dir, tipo(QStringLiteral("O")));
        QVERIFY(!e.ok);
        // The run refuses with exactly the same messages, shown as boxes.
        QCOMPARE(e.box, errori);
        // No connection is attempted.
        QVERIFY(!e.log.contains(QStringLiteral("Controllo connessione. Attendere...")));
        // The order stays to send.
        QCOMPARE(stato(dir, QStringLiteral("000001")), qMakePair(true, false));
    }

    // The dialog shows the run: its log, its progress labels; screenshots of a finished run.
    void finestra_data() { righeLingua(); }
    void finestra()
    {
        QFETCH(QString, lingua);
        Simulatore s;
        QVERIFY(s.avviato());
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        s.configura(dir);
        aggiungiOrdine(dir, QStringLiteral("000001"), {{QStringLiteral("CA27E0001"), {QStringLiteral("3")}, 10}});
        MessageBox::autoAnswer(true);
        Globali g;
        // Opened on the update page of the window.
        auto w = apriFinestra(g, dir, lingua, frmAggiorna::Aggiornamento);
        auto* lista = w->findChild<QListWidget*>(QStringLiteral("List1"));
        QVERIFY(lista);
        QCOMPARE(lista->count(), 0);
        // trasmetti blocks until the run ends and returns its success.
        QVERIFY(w->trasmetti());
        QCOMPARE(lista->currentItem()->text(), lingua == QLatin1String("IN") ? QStringLiteral("UPDATING COMPLETED!") : QStringLiteral("AGGIORNAMENTO COMPLETATO!"));
        // The progress label shows 100% at the end.
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblPerc"))->text(), QStringLiteral("100%"));
        QVERIFY(!w->occupato());
        // One screenshot per language.
        salvaSchermata(w.get(), QStringLiteral("update-run-%1.png").arg(lingua == QLatin1String("IN") ? QStringLiteral("en") : QStringLiteral("it")));
    }

    // While a run goes on the window cannot be left and the commands are off; "Annulla" ends the run.
    void finestraOccupata()
    {
        Scena sc({QStringLiteral("--never-compress")}, 60);
        QVERIFY(sc.s.avviato());
        auto& [s, tmp, dir] = sc;
        // Compression is switched on, so the window's run waits on a server that never compresses.
        Database(dir + QStringLiteral("/Ordini.mdb")).execute(QStringLiteral("UPDATE settaggi SET chkCompattaAnagrafica = 1"));
        MessageBox::autoAnswer(true);
        Globali g;
        auto w = apriFinestra(g, dir, QStringLiteral("IT"), frmAggiorna::Aggiornamento);
        bool visibileDopoEsci = false, trasmettiSpento = false, secondoRifiutato = false;
        // Runs 2 seconds into the blocking trasmetti: tries to leave, checks the command, tries a
        // second run, then clicks Annulla.
        QTimer::singleShot(2000, w.get(), [&] {
            w->esci();
            visibileDopoEsci = w->isVisible();
            trasmettiSpento = !w->findChild<FlatButton*>(QStringLiteral("cmdTrasmetti"))->isEnabled();
            secondoRifiutato = !w->trasmetti();
            auto* annulla = w->findChild<QWidget*>(QStringLiteral("cmdAnnulla"));
            // A failed check returns from the lambda only; the test still fails through the
            // recorded result.
            QVERIFY(annulla->isVisible());
            QTest::mouseClick(annulla, Qt::LeftButton);
        });
        QElapsedTimer t;
        t.start();
        // The cancelled run returns false.
        QVERIFY(!w->trasmetti());
        QVERIFY(t.elapsed() < 30000);
        QVERIFY(visibileDopoEsci);
        QVERIFY(trasmettiSpento);
        QVERIFY(secondoRifiutato);
        // The refused attempt shows a box saying an operation is in progress.
        QVERIFY(MessageBox::history().last().text.startsWith(QStringLiteral("Operazione in corso")));
        auto* lista = w->findChild<QListWidget*>(QStringLiteral("List1"));
        QVERIFY(!lista->findItems(QStringLiteral("Operazione annullata!"), Qt::MatchExactly).isEmpty());
        // The bar of the upload does not stay at its last figure after the run was cancelled.
        QVERIFY(!w->findChild<QWidget*>(QStringLiteral("barraProgresso"))->isVisible());
        QVERIFY(!w->findChild<QWidget*>(QStringLiteral("lblPerc"))->isVisible());
        QCOMPARE(stato(dir, QStringLiteral("000001")), qMakePair(true, false));
        // The transmit command is enabled again after the run.
        QVERIFY(w->findChild<FlatButton*>(QStringLiteral("cmdTrasmetti"))->isEnabled());
    }

    // The command line: the same run, its log on standard output, the exit status.
    void rigaDiComando_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("uscita");
        QTest::addColumn<bool>("inUso");
        // Exit code 0 is success and 1 a failed run or a program already running; 2 is the case of
        // an unknown type.
        QTest::newRow("orders") << QStringList{QStringLiteral("Ordini")} << "" << 0 << false;
        QTest::newRow("both") << QStringList{QStringLiteral("Entrambi")} << "" << 0 << false;
        QTest::newRow("wrong password") << QStringList{QStringLiteral("Entrambi")} << "no" << 1 << false;
        QTest::newRow("unknown type") << QStringList{QStringLiteral("Tutto")} << "" << 2 << false;
        QTest::newRow("program running") << QStringList{QStringLiteral("Entrambi")} << "" << 1 << true;
    }
    void rigaDiComando()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(QString, password);
        QFETCH(int, uscita);
        QFETCH(bool, inUso);
        Scena sc(QStringList{QStringLiteral("--ready")}, 3, password.isEmpty() ? QStringLiteral("kel-vontra") : password);
        QVERIFY(sc.s.avviato());
        auto& [s, tmp, dir] = sc;
        // The windowed program holds this lock while it runs.
        IstanzaUnica finestre(dir);
        if (inUso)
            QVERIFY(finestre.acquisisci());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without display variables the command-line run has to work with no display.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        p.setProcessEnvironment(env);
        // Runs the built program on the data folder in update mode with the given type.
        p.start(testsupport::buildDir() + QStringLiteral("/bin/ordivo"),
                QStringList{QStringLiteral("--data-dir"), dir, QStringLiteral("--update")} + argomenti);
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), uscita);
        QCOMPARE(out.contains(QStringLiteral("AGGIORNAMENTO COMPLETATO!\n")), uscita == 0);
        // The order stays to send exactly when the run failed.
        QCOMPARE(stato(dir, QStringLiteral("000001")).first, uscita != 0);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (password == QLatin1String("no"))
            QVERIFY(err.contains(QStringLiteral("Password errata. [12014]")));
        if (inUso)
            QVERIFY(err.contains(QStringLiteral("Ordivo is running")));
    }
};

// A full application object, since the window tests create widgets.
QTEST_MAIN(TestAggiornamento)
#include "tst_aggiornamento.moc"
