// The program itself makes a working data folder out of what the build installs.
#include "data/Database.h"

#include "TestFolder.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestCartellaDati : public QObject
{
    Q_OBJECT

    static QString programma() { return testsupport::buildDir() + QStringLiteral("/bin/ordivo"); }

private slots:
    void demoFolderFromInstalledFiles()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("demo"));
        QProcess p;
        // No display at all: an installer or a script runs this on a machine without one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(programma(), {QStringLiteral("--data-dir"), dir, QStringLiteral("--prepare-only")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        for (const char* f : {"Ordini.mdb", "Anagrafica.mdb"})
            QVERIFY2(QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(f)), f);

        // The first start must ask for the agent, in an enterprise and season the master data knows.
        Database ordini(dir + QStringLiteral("/Ordini.mdb"));
        Recordset s = ordini.query(QStringLiteral("SELECT Ditta, Agente, Stagione FROM settaggi"));
        QCOMPARE(s.recordCount(), 1);
        QVERIFY(s.isNull(QStringLiteral("Agente")));
        Database anagrafica(dir + QStringLiteral("/Anagrafica.mdb"));
        QVERIFY(anagrafica.scalar(QStringLiteral("SELECT count(*) FROM AgentiStagioni WHERE Ditta=?1 AND CodStag=?2"),
                                  {s.text(QStringLiteral("Ditta")), s.text(QStringLiteral("Stagione"))}).toInt() > 0);
        QVERIFY(anagrafica.scalar(QStringLiteral("SELECT count(*) FROM clienti")).toInt() > 100);
    }

    void existingFolderLeftAlone()
    {
        QTemporaryDir tmp;
        QFile mine(tmp.filePath(QStringLiteral("Ordini.mdb")));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("agent's own file");
        mine.close();
        QProcess p;
        p.start(programma(), {QStringLiteral("--data-dir"), tmp.path(), QStringLiteral("--prepare-only")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("agent's own file"));
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("Anagrafica.mdb"))));
    }
};

QTEST_GUILESS_MAIN(TestCartellaDati)
#include "tst_cartelladati.moc"
