// Backup of the order database to the backup medium and its restore: the round trip, a missing or
// read-only medium, a damaged backup, and the answers that give up.
#include "SyncFixture.h"

#include "data/Globali.h"
#include "shell/Lingua.h"
#include "shell/MessageBox.h"
#include "shell/frmAggiorna.h"
#include "sync/Backup.h"

#include <QListWidget>

#include <cerrno>

using namespace syncfixture;

namespace {

struct Prova
{
    QStringList log;
    QStringList box;
    QList<QMessageBox::StandardButton> predefiniti; // the button Enter would give, box by box
    QList<QMessageBox::StandardButton> risposte; // answers to give, in order; then OK / Yes
};

void collega(Backup& b, Prova& p)
{
    b.log = [&p](const QString& r) { p.log << r; };
    b.chiedi = [&p](MessageBox::Icon, const QString& text, QMessageBox::StandardButtons buttons,
                    QMessageBox::StandardButton predefinito) {
        p.box << text;
        p.predefiniti << predefinito;
        if (!p.risposte.isEmpty())
            return p.risposte.takeFirst();
        return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
    };
}

int ordini(const QString& dir)
{
    Database db(dir + QStringLiteral("/Ordini.mdb"), Database::Mode::ReadOnly);
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ORDNETT")).toInt();
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void numeriErrore_data()
    {
        QTest::addColumn<int>("errnum");
        QTest::addColumn<int>("numero");
        QTest::newRow("missing file") << ENOENT << 53;
        QTest::newRow("read-only medium") << EROFS << 70;
        QTest::newRow("permission") << EACCES << 70;
        QTest::newRow("no medium") << ENOMEDIUM << 71;
        QTest::newRow("busy") << EBUSY << 55;
        QTest::newRow("full") << ENOSPC << 61;
    }
    void numeriErrore()
    {
        QFETCH(int, errnum);
        QTEST(Backup::numeroErrore(errnum), "numero");
    }

    // Save, change the orders, restore: the saved orders come back, the changed file is kept.
    void giroCompleto()
    {
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        const QString medium = tmp.filePath(QStringLiteral("floppy"));
        QDir().mkpath(medium);
        QFile vecchio(medium + QStringLiteral("/vecchio.txt"));
        QVERIFY(vecchio.open(QIODevice::WriteOnly));
        vecchio.close();
        aggiungiOrdine(dir, QStringLiteral("000001"), {{QStringLiteral("A"), {QStringLiteral("1")}, 1}}, {QStringLiteral("nota")});

        Prova p;
        Backup b(dir, false, medium);
        collega(b, p);
        QVERIFY(b.esporta());
        QCOMPARE(p.log.last(), QStringLiteral("Copia di backup creata con successo!"));
        QCOMPARE(p.box.last(), QStringLiteral("Rimuovere Dischetto !!"));
        // The medium holds the backup alone; the program folder no working cabinet.
        QCOMPARE(QDir(medium).entryList(QDir::Files), QStringList{QStringLiteral("Ordini.cab")});
        QVERIFY(!QFile::exists(dir + QStringLiteral("/Ordini.cab")));
        QCOMPARE(QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QProcess cabextract;
        cabextract.start(QStringLiteral("cabextract"), {QStringLiteral("-l"), medium + QStringLiteral("/Ordini.cab")});
        QVERIFY(cabextract.waitForFinished() && cabextract.exitCode() == 0);
        QVERIFY(cabextract.readAllStandardOutput().contains("Ordini.mdb"));

        aggiungiOrdine(dir, QStringLiteral("000002"), {{QStringLiteral("B"), {QStringLiteral("2")}, 2}});
        const QByteArray cambiato = contenuto(dir + QStringLiteral("/Ordini.mdb"));
        Prova r;
        Backup ripristino(dir, true, medium);
        collega(ripristino, r);
        QVERIFY(ripristino.importa());
        QVERIFY(r.box.first().startsWith(QStringLiteral("Please insert backup file floppy disk \rOLD ARCHIVE DATA will be LOST!\rContinue?")));
        // Enter alone keeps the archive: the restore question defaults to No.
        QCOMPARE(r.predefiniti.first(), QMessageBox::No);
        QVERIFY(r.log.contains(QStringLiteral("Restoring file...")));
        QCOMPARE(r.log.last(), QStringLiteral("Operation completed."));
        QCOMPARE(ordini(dir), 1);
        QCOMPARE(contenuto(dir + QStringLiteral("/Ordini.mdb.old")), cambiato);
        QVERIFY(QFile::exists(dir + QStringLiteral("/Ordini.cab")));
    }

    // No medium: the not-ready box until Cancel; nothing written anywhere.
    void senzaSupporto()
    {
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        Prova p;
        p.risposte = {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel};
        Backup b(dir, false, tmp.filePath(QStringLiteral("assente")));
        collega(b, p);
        QVERIFY(!b.esporta());
        QCOMPARE(p.box.size(), 3);
        QVERIFY(p.box.at(1).startsWith(QStringLiteral("Inserire dischetto o premere Cancel per uscire !! ")));
        QVERIFY(p.box.at(2).startsWith(QStringLiteral("Inserire dischetto o premere Cancel per uscire !! ")));
        QCOMPARE(p.log, QStringList({QStringLiteral("Controllo dischetto"), QStringLiteral("Preparazione dischetto")}));
        QVERIFY(!QFile::exists(tmp.filePath(QStringLiteral("assente"))));
    }

    // A write-protected medium, or a read-only file on it: the protection box offers a way out.
    void soloLettura_data()
    {
        QTest::addColumn<bool>("cartella");
        QTest::newRow("read-only medium") << true;
        QTest::newRow("read-only file") << false;
    }
    void soloLettura()
    {
        QFETCH(bool, cartella);
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        const QString medium = tmp.filePath(QStringLiteral("floppy"));
        QDir().mkpath(medium);
        QFile f(medium + QStringLiteral("/Ordini.cab"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old backup");
        f.close();
        if (cartella)
            QFile::setPermissions(medium, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        else
            QFile::setPermissions(f.fileName(), QFileDevice::ReadOwner);
        Prova p;
        p.risposte = {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel};
        Backup b(dir, false, medium);
        collega(b, p);
        QVERIFY(!b.esporta());
        QVERIFY(p.box.at(1).startsWith(QStringLiteral("Rimuovere Protezione scrittura dal dischetto !! ")));
        QCOMPARE(p.box.size(), 3);
        QCOMPARE(contenuto(f.fileName()), QByteArray("old backup"));
        QFile::setPermissions(medium, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A restore that cannot be done leaves the live orders as they were.
    void ripristinoFallito_data()
    {
        QTest::addColumn<QByteArray>("cab");
        QTest::addColumn<int>("risposta");
        QTest::addColumn<QString>("riga");
        QTest::newRow("damaged backup") << QByteArray("MSCF this is no cabinet") << int(QMessageBox::Yes)
                                        << "Errore nel rispristino archivio...";
        QTest::newRow("no backup on the medium") << QByteArray() << int(QMessageBox::Yes) << "Operazione completata.";
        QTest::newRow("answered no") << QByteArray("x") << int(QMessageBox::No) << "Operazione annullata!";
        QTest::newRow("cabinet of something else") << QByteArray("!other") << int(QMessageBox::Yes)
                                                   << "Errore nel rispristino archivio...";
    }
    void ripristinoFallito()
    {
        QFETCH(QByteArray, cab);
        QFETCH(int, risposta);
        QFETCH(QString, riga);
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        aggiungiOrdine(dir, QStringLiteral("000001"), {{QStringLiteral("A"), {QStringLiteral("1")}, 1}});
        const QString medium = tmp.filePath(QStringLiteral("floppy"));
        QDir().mkpath(medium);
        if (cab == "!other") {
            // A sound cabinet whose Ordini.mdb is not a database.
            QFile t(tmp.filePath(QStringLiteral("Ordini.mdb")));
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write("plain text");
            t.close();
            QProcess p;
            p.start(testsupport::buildDir() + QStringLiteral("/bin/ordivo-cab"),
                    {QStringLiteral("create"), medium + QStringLiteral("/Ordini.cab"), t.fileName()});
            QVERIFY(p.waitForFinished() && p.exitCode() == 0);
        } else if (!cab.isEmpty()) {
            QFile f(medium + QStringLiteral("/Ordini.cab"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(cab);
        }
        const QByteArray prima = contenuto(dir + QStringLiteral("/Ordini.mdb"));
        Prova p;
        p.risposte = {QMessageBox::StandardButton(risposta)};
        Backup b(dir, false, medium);
        collega(b, p);
        MessageBox::autoAnswer(true);
        QVERIFY(!b.importa());
        MessageBox::autoAnswer(false);
        QVERIFY2(p.log.contains(riga), qPrintable(p.log.join(QLatin1Char('\n'))));
        QCOMPARE(contenuto(dir + QStringLiteral("/Ordini.mdb")), prima);
        if (cab.isEmpty())
            QVERIFY(p.box.contains(QStringLiteral("Il dischetto non contiene una copia di backup valida!")));
    }

    // The backup frame of the window, after a backup; screenshots in both languages.
    void finestra_data() { righeLingua(); }
    void finestra()
    {
        QFETCH(QString, lingua);
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        const QString medium = tmp.filePath(QStringLiteral("floppy"));
        QDir().mkpath(medium);
        QSettings(dir + QStringLiteral("/ordivo.ini"), QSettings::IniFormat).setValue(QStringLiteral("Backup/BackupFolder"), medium);
        MessageBox::clearHistory();
        MessageBox::autoAnswer(true);
        Globali g;
        auto w = apriFinestra(g, dir, lingua, frmAggiorna::Backup);
        QVERIFY(w->esporta());
        MessageBox::autoAnswer(false);
        auto* lista = w->findChild<QListWidget*>(QStringLiteral("List2"));
        QVERIFY(lista && lista->count() > 0);
        QCOMPARE(lista->item(lista->count() - 1)->text(), lingua == QLatin1String("IN") ? QStringLiteral("Backup copy successfully created!")
                                                                                           : QStringLiteral("Copia di backup creata con successo!"));
        QCOMPARE(MessageBox::history().first().title, lingua == QLatin1String("IN") ? QStringLiteral("Attention") : QStringLiteral("Attenzione"));
        QVERIFY(QFile::exists(medium + QStringLiteral("/Ordini.cab")));
        salvaSchermata(w.get(), QStringLiteral("backup-%1.png").arg(lingua == QLatin1String("IN") ? QStringLiteral("en") : QStringLiteral("it")));
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
