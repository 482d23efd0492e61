// The Cabinet library's error boxes reach the agent as message boxes once the program has
// installed its handler, instead of vanishing on standard error.
#include "ui/MessageBox.h"
#include "shell/MessaggiCabinet.h"

#include "cabinet/basCabUtil.h"
#include "cabinet/clsCreateCab.h"
#include "cabinet/clsExtractCab.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each test runs with the handler installed by init and removed by cleanup, so a box counted in
// history can only come from the Cabinet library while the handler is live.
class TestMessaggiCabinet : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        MessageBox::clearHistory();
        // Boxes are answered automatically, so a modal box raised inside GetFilesInfo or
        // ExtractFiles does not block the run.
        MessageBox::autoAnswer(true);
        // The handler goes in after the history is cleared, so the counts below see only boxes
        // from the test body.
        installaMessaggiCabinet();
    }
    void cleanup()
    {
        // The sink is reset so that no later test or teardown routes Cabinet errors into
        // MessageBox.
        cabinet::basCabUtil::setMessageSink(nullptr);
        MessageBox::autoAnswer(false);
    }

    void versioneSconosciutaMostrata()
    {
        QTemporaryDir dir;
        // The header is 36 bytes: the four signature bytes, then zeros except the two version
        // bytes set below.
        QByteArray header("MSCF", 4);
        header.append(32, '\0');
        header[24] = 4; // version 1.4
        header[25] = 1;
        const QString cab = dir.filePath(QStringLiteral("nuova.cab"));
        QFile f(cab);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(header);
        f.close();

        cabinet::clsExtractCab ex;
        ex.CabFileName = cab.toStdString();
        ex.GetFilesInfo();
        // Exactly one box: reading the header stops at the version, with no second error after it.
        QCOMPARE(MessageBox::history().size(), 1);
        const MessageBox::Shown& box = MessageBox::history().first();
        QCOMPARE(box.icon, MessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Cabinet"));
        QCOMPARE(box.text, QStringLiteral("Unknow Cab Version"));
    }

    void cartellaNonCreataMostrata()
    {
        QTemporaryDir dir;
        const QString sorgente = dir.filePath(QStringLiteral("Ordini.mdb"));
        QFile f(sorgente);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("contenuto");
        f.close();
        cabinet::clsCreateCab creator;
        creator.CabinetFile = dir.filePath(QStringLiteral("copia.cab")).toStdString();
        creator.ToCompressFiles().AddFile(sorgente.toStdString(), "Ordini.mdb", 1);
        // Compress builds a real cabinet holding the one source file, so the extraction below gets
        // as far as creating folders.
        creator.Compress();

        // A file where the destination folder should be.
        QFile blocco(dir.filePath(QStringLiteral("blocco")));
        // An empty file named "blocco" makes any directory under "blocco/" impossible to create.
        QVERIFY(blocco.open(QIODevice::WriteOnly));
        blocco.close();
        cabinet::clsExtractCab ex;
        ex.CabFileName = creator.CabinetFile;
        ex.GetFilesInfo();
        QCOMPARE(ex.GetFileCount(), int16_t(1));
        // With a count of 1 the single entry is Item(1), so items are numbered from one.
        ex.CompressedFiles().Item(1)->ExtractFlag = true;
        ex.ExtractFiles(dir.filePath(QStringLiteral("blocco/dati")).toStdString());

        const QList<MessageBox::Shown>& shown = MessageBox::history();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].icon, MessageBox::Critical);
        QCOMPARE(shown[0].title, QStringLiteral("Error!"));
        // The path in the message carries a trailing slash that the destination passed to
        // ExtractFiles did not have.
        QCOMPARE(shown[0].text, QStringLiteral("Failed to create directory ") + dir.filePath(QStringLiteral("blocco/dati/")));
        // A second box titled "Cabinet" follows the directory error; only its title is checked.
        QCOMPARE(shown[1].title, QStringLiteral("Cabinet"));
    }
};

QTEST_MAIN(TestMessaggiCabinet)
#include "tst_messaggicabinet.moc"
