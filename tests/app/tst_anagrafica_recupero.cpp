// A write to the master data cut short by a crash (the first-run reduction of the agents, the
// installation of new master data): the next start reads the master data as they were before.
#include "data/Anagrafica.h"
#include "data/DataFolder.h"
#include "data/Database.h"

#include "TestFolder.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <cstdio>
#include <unistd.h>

namespace {

const char* const kScrivi = "--scrivi-e-attendi";

// What comes after the crash.
enum class Riavvio { Programma, Cartella, PrimaLettura };

// The child: deletes agents and writes enough more for SQLite to spill the changes into the file
// before the commit, says so, and waits to be killed there.
int scriviEAttendi(const QString& path)
{
    Database db(path);
    db.executeScript(QStringLiteral("PRAGMA cache_size = 8; BEGIN IMMEDIATE;"));
    db.execute(QStringLiteral("DELETE FROM agenti WHERE agente <> 'A1'"));
    db.executeScript(QStringLiteral(
        "CREATE TABLE zavorra (x);"
        "INSERT INTO zavorra WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
        " SELECT hex(randomblob(200)) FROM n;"));
    std::printf("pronto\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// What a plain reader meets: the result code of its first statement.
int letturaSemplice(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_extended_result_codes(db, 1);
    const int rc = sqlite3_exec(db, "SELECT count(*) FROM agenti", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc;
}

} // namespace

class TestRecupero : public QObject
{
    Q_OBJECT

private slots:
    void riletturaDopoUnCrash_data()
    {
        QTest::addColumn<int>("riavvio");
        QTest::newRow("the program starts again") << int(Riavvio::Programma);
        QTest::newRow("the data folder is prepared") << int(Riavvio::Cartella);
        QTest::newRow("the first read alone") << int(Riavvio::PrimaLettura);
    }

    void riletturaDopoUnCrash()
    {
        QFETCH(int, riavvio);
        QTemporaryDir tmp;
        const QString dir = tmp.path() + QStringLiteral("/dati");
        QString errore;
        QVERIFY2(DataFolder::prepare(dir, testsupport::assetDir(), &errore), qPrintable(errore));
        Globali g;
        g.dataDir = dir;
        g.gDitta = QStringLiteral("01");
        const QString path = g.fileAnagrafica();
        Database(path).executeScript(QStringLiteral(
            "DELETE FROM agenti; INSERT INTO agenti (agente, ditta, ragionesociale) VALUES"
            " ('A1', '01', 'AGENTE UNO'), ('A2', '01', 'AGENTE DUE'), ('A3', '01', 'AGENTE TRE');"));

        QProcess figlio;
        figlio.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kScrivi), path});
        QVERIFY(figlio.waitForStarted());
        const QDeadlineTimer scadenza(20000);
        while (!figlio.canReadLine() && !scadenza.hasExpired() && figlio.state() == QProcess::Running)
            figlio.waitForReadyRead(200);
        QVERIFY2(figlio.canReadLine(), figlio.readAllStandardError().constData());
        QCOMPARE(figlio.readLine().trimmed(), QByteArray("pronto"));
        figlio.kill();
        QVERIFY(figlio.waitForFinished());

        // The state the crash leaves: a hot journal that locks every plain reader out.
        QVERIFY(QFileInfo(path + QStringLiteral("-journal")).size() > 0);
        QCOMPARE(letturaSemplice(path), SQLITE_READONLY_ROLLBACK);

        if (riavvio == int(Riavvio::Programma)) {
            // The program's own start, in the mode that needs no display.
            QProcess programma;
            programma.start(testsupport::buildDir() + QStringLiteral("/bin/ordivo"),
                            {QStringLiteral("--prepare-only"), QStringLiteral("--data-dir"), dir});
            QVERIFY(programma.waitForFinished(60000));
            QCOMPARE(programma.exitCode(), 0);
            QCOMPARE(letturaSemplice(path), SQLITE_OK);
        } else if (riavvio == int(Riavvio::Cartella)) {
            QVERIFY(DataFolder::prepare(dir, testsupport::assetDir(), &errore));
            QCOMPARE(letturaSemplice(path), SQLITE_OK);
        }

        // The first-run lookup lists the agents as they were before the interrupted write.
        QString messaggio;
        QVERIFY(CaricaZoom(g, QStringLiteral("agente"), -1, QString(), QString(), &messaggio));
        QCOMPARE(messaggio, QString());
        QCOMPARE(g.gRsZoom.recordCount(), 3);
        QCOMPARE(letturaSemplice(path), SQLITE_OK);
        Database db(path, Database::Mode::ReadOnly);
        QVERIFY(!db.hasTable(QStringLiteral("zavorra")));
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

        // And the reduction that was cut short can now run to its end.
        QVERIFY(RiduciAgenti(g, QStringLiteral("A2"), &messaggio));
        QCOMPARE(Database(path).scalar(QStringLiteral("SELECT count(*) FROM agenti")).toInt(), 1);
    }

    void fileMancanteOEstraneo()
    {
        QTemporaryDir tmp;
        QVERIFY(Database::recupera(tmp.filePath(QStringLiteral("none.mdb"))));
        const QString junk = tmp.filePath(QStringLiteral("junk.mdb"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        QString errore;
        QVERIFY(!Database::recupera(junk, &errore));
        QVERIFY(!errore.isEmpty());
        QCOMPARE(QFileInfo(junk).size(), 4096);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], kScrivi) == 0)
        return scriviEAttendi(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestRecupero t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_anagrafica_recupero.moc"
