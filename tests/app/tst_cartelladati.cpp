// The program itself makes a working data folder out of what the build installs, and refuses to
// work on one it cannot read or lock.
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/VerificaDati.h"

#include "TestFolder.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// The program built with the tests, run as a separate process.
QString programma() { return testsupport::buildDir() + QStringLiteral("/bin/ordivo"); }

struct Uscita
{
    // Stays -1 when the program does not finish or ends abnormally, so any check of status 0 or 1
    // fails.
    int codice = -1;
    QString errori;
};

// The program with no display at all, as an installer or a script runs it.
Uscita esegui(const QStringList& argomenti)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three are removed, so the child inherits no display or platform choice from the test's
    // environment.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(programma(), argomenti);
    Uscita u;
    // Two minutes at most; a timeout or a crash gives back an Uscita with codice -1 and no errors
    // text.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return u;
    u.codice = p.exitCode();
    // Only standard error is kept; tests compare it whole or by its end.
    u.errori = QString::fromUtf8(p.readAllStandardError());
    return u;
}

// An unreadable or missing file gives an empty array, so it compares equal to an empty file.
QByteArray contenuto(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The QVERIFY and QCOMPARE here return only from this helper, so callers must check
// QTest::currentTestFailed themselves.
void scrivi(const QString& path, const QByteArray& dati)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(dati), dati.size());
}

// Damages one database file the way disks, copies and hands do.
void danneggia(const QString& path, const QString& danno, const QString& sql)
{
    // The file must be larger than three pages of 4096 bytes, and only the first two pages, 8192
    // bytes, are kept.
    if (danno == QLatin1String("truncated")) {
        const QByteArray tutto = contenuto(path);
        QVERIFY(tutto.size() > 3 * 4096);
        scrivi(path, tutto.left(2 * 4096));
    } else if (danno == QLatin1String("random bytes")) {
        // 64 KiB from a generator with a fixed seed, so every run writes the same bytes.
        QByteArray caso(64 * 1024, '\0');
        QRandomGenerator gen(20);
        for (char& c : caso)
            c = char(gen.bounded(256));
        scrivi(path, caso);
    } else if (danno == QLatin1String("empty")) {
        // A zero-length file in place of the database.
        scrivi(path, QByteArray());
    } else if (danno == QLatin1String("page overwritten")) {
        // A sound header, garbage in the pages behind it.
        QByteArray tutto = contenuto(path);
        QVERIFY(tutto.size() > 3 * 4096);
        // Every byte from offset 4096 onward is set to 0xA5, so the first 4096 bytes stay as they
        // were.
        for (int i = 4096; i < tutto.size(); ++i)
            tutto[i] = char(0xA5);
        scrivi(path, tutto);
    } else {
        // Any other damage name runs its SQL on the database; this covers the missing table,
        // missing column and view rows.
        Database(path).executeScript(sql);
    }
}

} // namespace

class TestCartellaDati : public QObject
{
    Q_OBJECT

private slots:
    void demoFolderFromInstalledFiles()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("demo"));
        // Preparing a new folder succeeds with status 0 and nothing on standard error.
        const Uscita u = esegui({QStringLiteral("--data-dir"), dir, QStringLiteral("--prepare-only")});
        QCOMPARE(u.codice, 0);
        QCOMPARE(u.errori, QString());
        for (const char* f : {"Ordini.mdb", "Anagrafica.mdb"})
            QVERIFY2(QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(f)), f);

        // The first start must ask for the agent, in an enterprise and season the master data knows.
        Database ordini(dir + QStringLiteral("/Ordini.mdb"));
        Recordset s = ordini.query(QStringLiteral("SELECT Ditta, Agente, Stagione FROM settaggi"));
        // Exactly one settings row, with the agent still unset.
        QCOMPARE(s.recordCount(), 1);
        QVERIFY(s.isNull(QStringLiteral("Agente")));
        Database anagrafica(dir + QStringLiteral("/Anagrafica.mdb"));
        // The enterprise and season in the settings have at least one agent in AgentiStagioni.
        QVERIFY(anagrafica.scalar(QStringLiteral("SELECT count(*) FROM AgentiStagioni WHERE Ditta=?1 AND CodStag=?2"),
                                  {s.text(QStringLiteral("Ditta")), s.text(QStringLiteral("Stagione"))}).toInt() > 0);
        QVERIFY(anagrafica.scalar(QStringLiteral("SELECT count(*) FROM clienti")).toInt() > 100);
        // The freshly prepared folder passes the check.
        QVERIFY(VerificaDati::verifica(dir, true).ok());
    }

    // A folder in use is never overwritten, even when what it holds cannot be read; the program
    // then says so and ends with status 1.
    void existingFolderLeftAlone()
    {
        QTemporaryDir tmp;
        // A file named like the database that is no database.
        scrivi(tmp.filePath(QStringLiteral("Ordini.mdb")), "agent's own file");
        const Uscita u = esegui({QStringLiteral("--data-dir"), tmp.path(), QStringLiteral("--prepare-only")});
        QCOMPARE(u.codice, 1);
        QVERIFY2(u.errori.contains(QStringLiteral("The file Ordini.mdb in the data folder %1 cannot be read").arg(tmp.path())),
                 qPrintable(u.errori));
        QCOMPARE(contenuto(tmp.filePath(QStringLiteral("Ordini.mdb"))), QByteArray("agent's own file"));
        // Nothing is installed beside it either: Anagrafica.mdb is not created.
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("Anagrafica.mdb"))));
    }

    // Each database damaged in each way: the check names the file, the reason and the remedy in
    // both languages; --prepare-only and --pdf end with status 1 and that same message.
    void datiIllegibili_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("danno");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("motivo");
        // Each row gives file, damage, SQL and the reason expected. An empty reason matches any
        // message, since contains with an empty string is true, so those rows check only the
        // common text.
        const QList<QStringList> casi{
            {"Ordini.mdb", "truncated", "", ""},
            {"Ordini.mdb", "random bytes", "", "cannot be read as a database"},
            {"Ordini.mdb", "empty", "", "missing: settaggi, ORDNETT, ORDNETC, ORDNETN, Temp_ordnetc"},
            {"Ordini.mdb", "page overwritten", "", ""},
            {"Ordini.mdb", "table missing", "DROP TABLE ORDNETC", "missing: ORDNETC"},
            {"Ordini.mdb", "column missing", "ALTER TABLE ORDNETN DROP COLUMN NETN_NOTE", "missing: ORDNETN.NETN_NOTE"},
            {"Ordini.mdb", "table made a view",
             "ALTER TABLE ORDNETT RENAME TO vecchio; CREATE VIEW ORDNETT AS SELECT * FROM vecchio", "missing: ORDNETT"},
            {"Anagrafica.mdb", "truncated", "", ""},
            {"Anagrafica.mdb", "random bytes", "", "cannot be read as a database"},
            {"Anagrafica.mdb", "empty", "", "missing: ditte, agenti"},
            {"Anagrafica.mdb", "page overwritten", "", ""},
            {"Anagrafica.mdb", "table missing", "DROP TABLE Listini", "missing: Listini"},
            {"Anagrafica.mdb", "column missing", "ALTER TABLE articoli DROP COLUMN TipoTaglia", "missing: articoli.TipoTaglia"},
        };
        for (const QStringList& c : casi)
            QTest::addRow("%s, %s", qPrintable(c[0]), qPrintable(c[1])) << c[0] << c[1] << c[2] << c[3];
    }
    void datiIllegibili()
    {
        QFETCH(QString, file);
        QFETCH(QString, danno);
        QFETCH(QString, sql);
        QFETCH(QString, motivo);
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("dati"));
        QString errore;
        QVERIFY2(DataFolder::prepare(dir, testsupport::assetDir(), &errore), qPrintable(errore));
        // A stored order, so that --pdf has something it could print.
        Database(dir + QStringLiteral("/Ordini.mdb"))
            .execute(QStringLiteral("INSERT INTO ORDNETT (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE) "
                                    "VALUES ('01', 'C001', 'PE27', '000001')"));
        danneggia(dir + QLatin1Char('/') + file, danno, sql);
        // A failed check inside danneggia returns only from it, so the test stops here itself.
        if (QTest::currentTestFailed())
            return;

        const VerificaDati::Esito esito = VerificaDati::verifica(dir, true);
        // The undamaged file must not appear in the message.
        const QString altro = file == QLatin1String("Ordini.mdb") ? QStringLiteral("Anagrafica.mdb") : QStringLiteral("Ordini.mdb");
        QVERIFY2(esito.errore.startsWith(QStringLiteral("Il file %1 nella cartella dati %2 non è leggibile: ").arg(file, dir)),
                 qPrintable(esito.errore));
        QVERIFY(esito.errore.contains(QStringLiteral("The file %1 in the data folder %2 cannot be read: ").arg(file, dir)));
        QVERIFY2(esito.errore.contains(motivo), qPrintable(esito.errore));
        QVERIFY(!esito.errore.contains(altro));
        // The remedy depends on the file: a backup for the orders, a master-data update for
        // Anagrafica.mdb.
        if (file == QLatin1String("Ordini.mdb")) {
            QVERIFY(esito.errore.contains(QStringLiteral("Ripristinare una copia di backup")));
            QVERIFY(esito.errore.contains(QStringLiteral("Restore a backup copy")));
        } else {
            QVERIFY(esito.errore.contains(QStringLiteral("Aggiornare l'anagrafica dal server")));
            QVERIFY(esito.errore.contains(QStringLiteral("Update the master data from the server")));
        }
        // The damaged bytes, which the runs below must leave unchanged.
        const QByteArray prima = contenuto(dir + QLatin1Char('/') + file);

        const Uscita prepara = esegui({QStringLiteral("--data-dir"), dir, QStringLiteral("--prepare-only")});
        QCOMPARE(prepara.codice, 1);
        // Standard error is exactly the check's message plus one newline.
        QCOMPARE(prepara.errori, esito.errore + QLatin1Char('\n'));
        const QString pdf = tmp.filePath(QStringLiteral("ordine.pdf"));
        const Uscita stampa = esegui({QStringLiteral("--data-dir"), dir, QStringLiteral("--pdf"), QStringLiteral("1"), pdf});
        QCOMPARE(stampa.codice, 1);
        // Qt may add its own notices about the offscreen platform before the message.
        QVERIFY2(stampa.errori.endsWith(VerificaDati::verifica(dir, false).errore + QLatin1Char('\n')), qPrintable(stampa.errori));
        // The print was refused before any PDF was written.
        QVERIFY(!QFileInfo::exists(pdf));
        // Looking is all the check does.
        QCOMPARE(contenuto(dir + QLatin1Char('/') + file), prima);
    }

    // Both files damaged: one message names both.
    void entrambiIllegibili()
    {
        QTemporaryDir tmp;
        QString errore;
        QVERIFY(DataFolder::prepare(tmp.path(), testsupport::assetDir(), &errore));
        // Five thousand bytes of 'x' in place of the orders, and the master data removed outright.
        scrivi(tmp.filePath(QStringLiteral("Ordini.mdb")), QByteArray(5000, 'x'));
        QFile::remove(tmp.filePath(QStringLiteral("Anagrafica.mdb")));
        const QString e = VerificaDati::verifica(tmp.path(), true).errore;
        QVERIFY(e.contains(QStringLiteral("The file Ordini.mdb")));
        QVERIFY(e.contains(QStringLiteral("The file Anagrafica.mdb")));
        // The removed file is reported as missing.
        QVERIFY(e.contains(QStringLiteral("the file is missing")));
    }

    // A read-only order file is readable: a warning, not a refusal. Root writes through file modes,
    // so there a journal name that leads nowhere stands in for them.
    void ordiniSolaLettura()
    {
        QTemporaryDir tmp;
        QString errore;
        QVERIFY(DataFolder::prepare(tmp.path(), testsupport::assetDir(), &errore));
        const QString ordini = tmp.filePath(QStringLiteral("Ordini.mdb"));
        const QByteArray prima = contenuto(ordini);
        // geteuid 0 means root, for whom clearing the write mode would not stop writes.
        if (::geteuid() == 0)
            QVERIFY(QFile::link(QStringLiteral("/nonexistent-ordivo/journal"), ordini + QStringLiteral("-journal")));
        else
            QVERIFY(QFile::setPermissions(ordini, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

        const VerificaDati::Esito esito = VerificaDati::verifica(tmp.path(), true);
        // The check passes despite the warning.
        QVERIFY(esito.ok());
        QVERIFY2(esito.avviso.startsWith(QStringLiteral("Il file Ordini.mdb nella cartella dati %1 è in sola lettura").arg(tmp.path())),
                 qPrintable(esito.avviso));
        QVERIFY(esito.avviso.contains(QStringLiteral("orders cannot be saved")));
        // With false the read-only warning is not produced.
        QCOMPARE(VerificaDati::verifica(tmp.path(), false).avviso, QString());

        const Uscita u = esegui({QStringLiteral("--data-dir"), tmp.path(), QStringLiteral("--prepare-only")});
        QCOMPARE(u.codice, 0);
        // --prepare-only ends with status 0 and prints the warning alone.
        QCOMPARE(u.errori, esito.avviso + QLatin1Char('\n'));
        QCOMPARE(contenuto(ordini), prima);
        // Gives the owner back write permission on the database.
        QFile::setPermissions(ordini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // An update beside a lock that cannot be made is not "Ordivo is running": the message says
    // the lock cannot be created, with the folder.
    void bloccoImpossibile_data()
    {
        QTest::addColumn<bool>("cartellaProtetta");
        // False blocks the lock with a folder of the same name; true removes write permission from
        // the data folder.
        QTest::newRow("lock name taken by a folder") << false;
        QTest::newRow("data folder not writable") << true;
    }
    void bloccoImpossibile()
    {
        QFETCH(bool, cartellaProtetta);
        // Root can write into a folder without write permission, so that row cannot fail there.
        if (cartellaProtetta && ::geteuid() == 0)
            QSKIP("root writes into any folder");
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("dati"));
        QString errore;
        QVERIFY(DataFolder::prepare(dir, testsupport::assetDir(), &errore));
        if (cartellaProtetta)
            QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        else
            QVERIFY(QDir().mkdir(dir + QStringLiteral("/ordivo.lock")));
        const Uscita u = esegui({QStringLiteral("--data-dir"), dir, QStringLiteral("--update"), QStringLiteral("Ordini")});
        // Permission is given back before the checks, so a failing QCOMPARE cannot leave a folder
        // QTemporaryDir cannot remove.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(u.codice, 1);
        // %1 fills both places with the same folder.
        QVERIFY2(u.errori.contains(QStringLiteral("the lock file %1/ordivo.lock cannot be created in the data folder %1").arg(dir)),
                 qPrintable(u.errori));
        QVERIFY(u.errori.contains(QStringLiteral("non si può creare il file di blocco")));
        // The message must not be the one for another program holding the folder.
        QVERIFY(!u.errori.contains(QStringLiteral("is running on")));
    }
};

// The test builds no widgets of its own; the program it runs starts as a separate process.
QTEST_GUILESS_MAIN(TestCartellaDati)
#include "tst_cartelladati.moc"
