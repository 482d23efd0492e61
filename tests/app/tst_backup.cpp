// Backup of the order database to the backup medium and its restore: the round trip, a missing or
// read-only medium, a damaged backup, and the answers that give up.
#include "SyncFixture.h"

#include "data/Globali.h"
#include "data/Ordini.h"
#include "ui/Lingua.h"
#include "ui/MessageBox.h"
#include "sync/frmAggiorna.h"
#include "sync/Backup.h"
#include "sync/Segnalazioni.h"

#include <QListWidget>

#include <cerrno>

using namespace syncfixture;

namespace {

// The sink of a backup under test: log lines and box texts kept, answers given in order.
struct Prova : SegnalazioniSync
{
    QStringList log;
    QStringList box;
    QList<QMessageBox::StandardButton> predefiniti; // the button Enter would give, box by box
    QList<QMessageBox::StandardButton> risposte; // answers to give, in order; then OK / Yes
    // When set, answers every box instead of `risposte`.
    std::function<QMessageBox::StandardButton(const QString&)> rispondi;

    // Every log line is kept in order; tests read the last one or search the whole list.
    void riga(const QString& r) override { log << r; }
    // A plain message goes through risposta like a question with only OK, so it is recorded in box
    // and also consumes an entry of risposte or a call of rispondi; its answer is discarded.
    void messaggio(Icona, const QString&, const QString& text) override { risposta(text, QMessageBox::Ok, QMessageBox::Ok); }
    bool domanda(Icona, const QString&, const QString& text, Pulsanti pulsanti, bool siPredefinito) override
    {
        // OkAnnulla questions take Ok and Cancel, any other kind Yes and No. The result is true
        // only when the answer equals the affirmative button, so Cancel given to a Yes/No question
        // reads as a refusal.
        const bool ok = pulsanti == Pulsanti::OkAnnulla;
        const QMessageBox::StandardButton si = ok ? QMessageBox::Ok : QMessageBox::Yes;
        const QMessageBox::StandardButton no = ok ? QMessageBox::Cancel : QMessageBox::No;
        // The default recorded is the affirmative button only when siPredefinito is set; otherwise
        // it is Cancel or No.
        return risposta(text, si, siPredefinito ? si : no) == si;
    }
    // Records the text and its default before choosing the answer. rispondi wins, then the next
    // entry of risposte, then the affirmative button, so a Prova with nothing set accepts every
    // box.
    QMessageBox::StandardButton risposta(const QString& text, QMessageBox::StandardButton si, QMessageBox::StandardButton predefinito)
    {
        // Appended before rispondi runs, so inside rispondi box.size() already counts the box
        // being answered.
        box << text;
        predefiniti << predefinito;
        if (rispondi)
            return rispondi(text);
        if (!risposte.isEmpty())
            return risposte.takeFirst();
        return si;
    }
};

// Counts the order headers in ORDNETT; the database is opened read-only so counting leaves the
// file as it was.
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
        // Each errno value is paired with the number Backup::numeroErrore must give for it; EROFS
        // and EACCES share one.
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
        // An empty file already on the medium, which the backup has to leave beside its cabinet.
        QFile vecchio(medium + QStringLiteral("/vecchio.txt"));
        QVERIFY(vecchio.open(QIODevice::WriteOnly));
        vecchio.close();
        // One order with one row and one note, so the backup has something to carry.
        aggiungiOrdine(dir, QStringLiteral("000001"), {{QStringLiteral("A"), {QStringLiteral("1")}, 1}}, {QStringLiteral("nota")});

        // An empty Prova, so every question is answered OK or Yes.
        Prova p;
        Backup b(dir, false, medium, p);
        QVERIFY(b.esporta());
        QCOMPARE(p.log.last(), QStringLiteral("Copia di backup creata con successo!"));
        QCOMPARE(p.box.last(), QStringLiteral("Rimuovere Dischetto !!"));
        // The backup joins what the medium held; the program folder keeps no working cabinet.
        QCOMPARE(QDir(medium).entryList(QDir::Files), QStringList({QStringLiteral("Ordini.cab"), QStringLiteral("vecchio.txt")}));
        QVERIFY(!QFile::exists(dir + QStringLiteral("/Ordini.cab")));
        // Hidden entries are listed too, so any folder left behind in the program folder fails
        // this.
        QCOMPARE(QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QProcess cabextract;
        cabextract.start(QStringLiteral("cabextract"), {QStringLiteral("-l"), medium + QStringLiteral("/Ordini.cab")});
        // If cabextract cannot be started, waitForFinished returns false and the test fails here.
        QVERIFY(cabextract.waitForFinished() && cabextract.exitCode() == 0);
        QVERIFY(cabextract.readAllStandardOutput().contains("Ordini.mdb"));

        // An order added after the save; the restore must take it away again.
        aggiungiOrdine(dir, QStringLiteral("000002"), {{QStringLiteral("B"), {QStringLiteral("2")}, 2}});
        // The bytes of the database as it stands before the restore, to be found again in
        // Ordini.mdb.old.
        const QByteArray cambiato = contenuto(dir + QStringLiteral("/Ordini.mdb"));
        Prova r;
        // With the second argument true the texts come in English, as the strings checked below
        // show; with false they are Italian.
        Backup ripristino(dir, true, medium, r);
        QVERIFY(ripristino.importa());
        // The question's lines are separated by \r.
        QVERIFY(r.box.first().startsWith(QStringLiteral("Please insert backup file floppy disk \rOLD ARCHIVE DATA will be LOST!\r"
                                                        "The backup copy of ")));
        QVERIFY(r.box.first().endsWith(QStringLiteral(" (") + medium + QStringLiteral("/Ordini.cab) will be restored.\rContinue?")));
        // Enter alone keeps the archive: the restore question defaults to No.
        QCOMPARE(r.predefiniti.first(), QMessageBox::No);
        QVERIFY(r.log.contains(QStringLiteral("Restoring file...")));
        QCOMPARE(r.log.last(), QStringLiteral("Operation completed."));
        // Only the order saved in the backup is left.
        QCOMPARE(ordini(dir), 1);
        // The database the restore replaced is kept beside it, byte for byte, as Ordini.mdb.old.
        QCOMPARE(contenuto(dir + QStringLiteral("/Ordini.mdb.old")), cambiato);
        // After a restore the cabinet is left in the program folder, unlike after a save.
        QVERIFY(QFile::exists(dir + QStringLiteral("/Ordini.cab")));
    }

    // A medium in daily use: a backup writes Ordini.cab and touches nothing else, hidden files,
    // folders and a link left under the backup's own name included.
    void altriFileIntatti()
    {
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        aggiungiOrdine(dir, QStringLiteral("000001"), {{QStringLiteral("A"), {QStringLiteral("1")}, 1}});
        const QString medium = tmp.filePath(QStringLiteral("chiavetta"));
        QDir().mkpath(medium + QStringLiteral("/Foto"));
        // The medium gets a document, a hidden file, a file named like the live database and a
        // file inside a subfolder. QMap walks them in key order.
        const QMap<QString, QByteArray> altri{{QStringLiteral("tesi.odt"), "la tesi"},
                                              {QStringLiteral(".nascosto"), "impostazioni"},
                                              {QStringLiteral("Ordini.mdb"), "not ours"},
                                              {QStringLiteral("Foto/mare.jpg"), "jpeg"}};
        for (auto it = altri.begin(); it != altri.end(); ++it) {
            QFile f(medium + QLatin1Char('/') + it.key());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(it.value());
        }
        QFile bersaglio(tmp.filePath(QStringLiteral("fuori.txt")));
        QVERIFY(bersaglio.open(QIODevice::WriteOnly));
        bersaglio.write("outside the medium");
        bersaglio.close();
        // Ordini.cab on the medium starts as a link to a file outside it. A backup that wrote
        // through the link would change fuori.txt.
        QVERIFY(QFile::link(bersaglio.fileName(), medium + QStringLiteral("/Ordini.cab")));

        Prova p;
        Backup b(dir, false, medium, p);
        QVERIFY(b.esporta());
        // With a cabinet already present, the first question names the full path of the file to be
        // replaced.
        QVERIFY2(p.box.first().contains(medium + QStringLiteral("/Ordini.cab")), qPrintable(p.box.first()));
        // The overwrite question defaults to Cancel, so Enter alone keeps the old file.
        QCOMPARE(p.predefiniti.first(), QMessageBox::Cancel);
        for (auto it = altri.begin(); it != altri.end(); ++it)
            QCOMPARE(contenuto(medium + QLatin1Char('/') + it.key()), it.value());
        QCOMPARE(contenuto(bersaglio.fileName()), QByteArray("outside the medium"));
        const QFileInfo cab(medium + QStringLiteral("/Ordini.cab"));
        // The link is replaced by a regular file, not followed.
        QVERIFY(cab.isFile() && !cab.isSymLink());
        // Five entries: Foto, tesi.odt, .nascosto, Ordini.mdb and the new Ordini.cab.
        QCOMPARE(QDir(medium).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 5);
    }

    // Cancel at the first question: nothing is read or written.
    void esportaAnnullata()
    {
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        const QString medium = tmp.filePath(QStringLiteral("floppy"));
        QDir().mkpath(medium);
        Prova p;
        // Cancel on the first box makes domanda return false.
        p.risposte = {QMessageBox::Cancel};
        Backup b(dir, false, medium, p);
        QVERIFY(!b.esporta());
        // Only the cancel line is logged, so no medium check or preparation step was reached.
        QCOMPARE(p.log, QStringList{QStringLiteral("Operazione annullata!")});
        QVERIFY(QDir(medium).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // Folders a backup must never use, and folders it may.
    void cartellaVietata_data()
    {
        QTest::addColumn<QString>("cartella"); // relative to the test folder; "~" is the home folder
        QTest::addColumn<bool>("vietata");
        QTest::newRow("data folder") << "data" << true;
        QTest::newRow("data folder, trailing slash") << "data/" << true;
        QTest::newRow("data folder through a link") << "link-to-data" << true;
        QTest::newRow("data folder with a dot step") << "data/./" << true;
        // "." is the temporary folder itself, which holds the data folder.
        QTest::newRow("parent of the data folder") << "." << true;
        QTest::newRow("root") << "/" << true;
        QTest::newRow("home folder") << "~" << true;
        QTest::newRow("above the home folder") << "~/.." << true;
        QTest::newRow("a medium beside the data") << "floppy" << false;
        // A subfolder of the data folder is allowed, although the data folder itself is not.
        QTest::newRow("a folder inside the data folder") << "data/copie" << false;
        QTest::newRow("a folder in the home folder") << "~/CopieOrdivo" << false;
    }
    void cartellaVietata()
    {
        QFETCH(QString, cartella);
        QFETCH(bool, vietata);
        QTemporaryDir tmp;
        // The data folder is tmp/data. It gets a copie subfolder and a link to it, so the relative
        // rows resolve to the folders they name.
        const QString dir = tmp.filePath(QStringLiteral("data"));
        QDir().mkpath(dir + QStringLiteral("/copie"));
        QDir().mkpath(tmp.filePath(QStringLiteral("floppy")));
        QVERIFY(QFile::link(dir, tmp.filePath(QStringLiteral("link-to-data"))));
        QString percorso;
        // "~" is replaced by the home path and the rest kept, so "~/.." becomes the home path
        // followed by "/..". Absolute rows are used as they stand; the others are resolved in tmp.
        if (cartella.startsWith(QLatin1Char('~')))
            percorso = QDir::homePath() + cartella.mid(1);
        else if (cartella.startsWith(QLatin1Char('/')))
            percorso = cartella;
        else
            percorso = tmp.filePath(cartella);
        // With the home folder at /, the "~" rows expected to be allowed lie right under the root,
        // so they are skipped there rather than judged.
        if (QDir::homePath() == QLatin1String("/") && cartella.startsWith(QLatin1Char('~')) && !vietata)
            QSKIP("the home folder is the root here");
        QCOMPARE(Backup::cartellaVietata(percorso, dir), vietata);
    }

    // Both commands refuse a forbidden folder before anything is written or replaced.
    void cartellaVietataRifiutata()
    {
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        aggiungiOrdine(dir, QStringLiteral("000001"), {{QStringLiteral("A"), {QStringLiteral("1")}, 1}});
        // The data folder's full listing and the database bytes before any attempt, compared at
        // the end.
        const QStringList prima = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QByteArray ordiniPrima = contenuto(dir + QStringLiteral("/Ordini.mdb"));
        // The data folder and its parent, both forbidden in the rows above. Each is tried with
        // both commands.
        for (const QString& cartella : {dir, tmp.path()}) {
            for (bool esporta : {true, false}) {
                Prova p;
                // Second argument true, so the refusal is checked in English.
                Backup b(dir, true, cartella, p);
                QVERIFY(esporta ? !b.esporta() : !b.importa());
                // Exactly one box: the refusal comes before any question about the medium.
                QVERIFY2(p.box.size() == 1 && p.box.first().startsWith(QStringLiteral("The backup folder ") + cartella),
                         qPrintable(p.box.join(QLatin1Char('|'))));
                // The refusal names ordivo.ini, the file where the backup folder is set, as
                // finestra below does with Backup/BackupFolder.
                QVERIFY(p.box.first().contains(QStringLiteral("ordivo.ini")));
            }
        }
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), prima);
        QCOMPARE(contenuto(dir + QStringLiteral("/Ordini.mdb")), ordiniPrima);
        // Nothing was written into the parent folder either.
        QVERIFY(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
    }

    // The restore question names the copy (its date and place) and waits for an explicit Yes.
    void ripristinoDiceQualeCopia()
    {
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        aggiungiOrdine(dir, QStringLiteral("000001"), {{QStringLiteral("A"), {QStringLiteral("1")}, 1}});
        const QString medium = tmp.filePath(QStringLiteral("floppy"));
        QDir().mkpath(medium);
        {
            Prova p;
            Backup b(dir, false, medium, p);
            QVERIFY(b.esporta());
        }
        QFile cab(medium + QStringLiteral("/Ordini.cab"));
        QVERIFY(cab.open(QIODevice::ReadWrite));
        // A fixed modification time on the cabinet, so the date and time in the restore question
        // can be matched exactly.
        QVERIFY(cab.setFileTime(QDateTime(QDate(2027, 2, 3), QTime(10, 15)), QFileDevice::FileModificationTime));
        cab.close();
        aggiungiOrdine(dir, QStringLiteral("000002"), {{QStringLiteral("B"), {QStringLiteral("2")}, 2}});

        Prova no;
        // No to the restore question.
        no.risposte = {QMessageBox::No};
        Backup rifiutato(dir, false, medium, no);
        QVERIFY(!rifiutato.importa());
        // Refusing ends the restore: no other box follows.
        QCOMPARE(no.box.size(), 1);
        QVERIFY2(no.box.first().contains(QStringLiteral("Verrà ripristinata la copia di backup del 03/02/2027 10:15 (")
                                         + cab.fileName() + QStringLiteral(")")),
                 qPrintable(no.box.first()));
        QCOMPARE(no.predefiniti.first(), QMessageBox::No);
        // Both orders are still there, so nothing was replaced.
        QCOMPARE(ordini(dir), 2);

        Prova si;
        // Second argument true, so the same question is checked in its English wording.
        Backup ripristino(dir, true, medium, si);
        QVERIFY(ripristino.importa());
        QVERIFY(si.box.first().contains(QStringLiteral("The backup copy of 03/02/2027 10:15")));
        QCOMPARE(ordini(dir), 1);
    }

    // A medium inserted only after the question: the copy is named in a second question before
    // anything is replaced.
    void supportoInseritoDopo()
    {
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        aggiungiOrdine(dir, QStringLiteral("000001"), {{QStringLiteral("A"), {QStringLiteral("1")}, 1}});
        // The backup is first made into salvato; the medium folder does not exist when each
        // restore starts.
        const QString salvato = tmp.filePath(QStringLiteral("salvato"));
        const QString medium = tmp.filePath(QStringLiteral("floppy"));
        QDir().mkpath(salvato);
        {
            Prova p;
            Backup b(dir, false, salvato, p);
            QVERIFY(b.esporta());
        }
        aggiungiOrdine(dir, QStringLiteral("000002"), {{QStringLiteral("B"), {QStringLiteral("2")}, 2}});
        // The first pass refuses the second question and the second pass accepts it.
        for (auto risposta : {QMessageBox::No, QMessageBox::Yes}) {
            // Removes the medium left by the previous pass, so each pass starts without it.
            QDir(medium).removeRecursively();
            Prova p;
            // References to the sink's own lists, which the lambda reads while the restore runs.
            const QStringList& box = p.box;
            const QStringList& log = p.log;
            p.rispondi = [&](const QString&) {
                // While the first question is being answered, box holds exactly that one text,
                // because risposta appends before calling rispondi.
                if (box.size() == 1) {
                    // The agent inserts the medium while the first question is shown.
                    QDir().mkpath(medium);
                    QFile::copy(salvato + QStringLiteral("/Ordini.cab"), medium + QStringLiteral("/Ordini.cab"));
                    return QMessageBox::Yes;
                }
                return risposta;
            };
            Backup b(dir, false, medium, p);
            // importa reports success only when the second question was answered Yes.
            QCOMPARE(b.importa(), risposta == QMessageBox::Yes);
            QVERIFY2(box.size() >= 2 && box.at(1).startsWith(QStringLiteral("Verrà ripristinata la copia di backup del ")),
                     qPrintable(box.join(QLatin1Char('|'))));
            // One order after a restore; both orders when it was refused.
            QCOMPARE(ordini(dir), risposta == QMessageBox::Yes ? 1 : 2);
            if (risposta == QMessageBox::No)
                QCOMPARE(log.last(), QStringLiteral("Operazione annullata!"));
        }
    }

    // No medium: the not-ready box until Cancel; nothing written anywhere.
    void senzaSupporto()
    {
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        Prova p;
        // OK to the first question and to the first not-ready box, then Cancel to the second, so
        // three boxes appear: the question at 0 and the not-ready box at 1 and 2.
        p.risposte = {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel};
        Backup b(dir, false, tmp.filePath(QStringLiteral("assente")), p);
        QVERIFY(!b.esporta());
        QCOMPARE(p.box.size(), 3);
        QVERIFY(p.box.at(1).startsWith(QStringLiteral("Inserire dischetto o premere Cancel per uscire !! ")));
        QVERIFY(p.box.at(2).startsWith(QStringLiteral("Inserire dischetto o premere Cancel per uscire !! ")));
        // The log shows the medium check and the preparation, and no line of writing or success.
        QCOMPARE(p.log, QStringList({QStringLiteral("Controllo dischetto"), QStringLiteral("Preparazione dischetto")}));
        // The absent medium folder is not created.
        QVERIFY(!QFile::exists(tmp.filePath(QStringLiteral("assente"))));
    }

    // A write-protected medium, or a read-only file on it: the protection box offers a way out.
    void soloLettura_data()
    {
        // True protects the medium folder and false protects the old cabinet file on it.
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
        // Same answers as for a missing medium: the protection box follows the first question and
        // is answered until Cancel.
        p.risposte = {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel};
        Backup b(dir, false, medium, p);
        QVERIFY(!b.esporta());
        QVERIFY(p.box.at(1).startsWith(QStringLiteral("Rimuovere Protezione scrittura dal dischetto !! ")));
        QCOMPARE(p.box.size(), 3);
        // The old backup on the medium is still intact.
        QCOMPARE(contenuto(f.fileName()), QByteArray("old backup"));
        // Gives the folder its write permission back, so QTemporaryDir can remove it.
        QFile::setPermissions(medium, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A restore that cannot be done leaves the live orders as they were.
    void ripristinoFallito_data()
    {
        QTest::addColumn<QByteArray>("cab");
        QTest::addColumn<int>("risposta");
        QTest::addColumn<QString>("riga");
        // The bytes begin like a cabinet but the rest is not one.
        QTest::newRow("damaged backup") << QByteArray("MSCF this is no cabinet") << int(QMessageBox::Yes)
                                        << "Errore nel rispristino archivio...";
        // An empty value writes no cabinet at all. The restore then ends with the completion line
        // and writes nothing.
        QTest::newRow("no backup on the medium") << QByteArray() << int(QMessageBox::Yes) << "Operazione completata.";
        // Refused at the question, so the content of the file never matters.
        QTest::newRow("answered no") << QByteArray("x") << int(QMessageBox::No) << "Operazione annullata!";
        // "!other" and "!shape" are not written as they are: the test builds a real cabinet for
        // each.
        QTest::newRow("cabinet of something else") << QByteArray("!other") << int(QMessageBox::Yes)
                                                   << "Errore nel rispristino archivio...";
        QTest::newRow("backup of a database without its rows table") << QByteArray("!shape") << int(QMessageBox::Yes)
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
        // A plain-text Ordini.mdb for "!other". For "!shape", a copy of the live database with
        // ORDNETC dropped, so the program cannot use it.
        if (cab == "!other" || cab == "!shape") {
            // A sound cabinet whose Ordini.mdb is not a database, or not one the program can read.
            QFile t(tmp.filePath(QStringLiteral("Ordini.mdb")));
            if (cab == "!other") {
                QVERIFY(t.open(QIODevice::WriteOnly));
                t.write("plain text");
                t.close();
            } else {
                QVERIFY(QFile::copy(dir + QStringLiteral("/Ordini.mdb"), t.fileName()));
                Database(t.fileName()).execute(QStringLiteral("DROP TABLE ORDNETC"));
            }
            QProcess p;
            // The build's ordivo-cab tool packs the file into Ordini.cab on the medium; a non-zero
            // exit fails the test here.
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
        // Only the restore question takes the row's answer; any later box falls back to OK or Yes.
        p.risposte = {QMessageBox::StandardButton(risposta)};
        Backup b(dir, false, medium, p);
        // Also set for boxes raised through MessageBox rather than through the sink, and turned
        // back off right after importa.
        MessageBox::autoAnswer(true);
        QVERIFY(!b.importa());
        MessageBox::autoAnswer(false);
        QVERIFY2(p.log.contains(riga), qPrintable(p.log.join(QLatin1Char('\n'))));
        // A backup without ORDNETC is also refused by name in the log.
        if (cab == "!shape")
            QVERIFY2(p.log.contains(QStringLiteral("Copia di backup rifiutata: mancano tabelle o colonne: ORDNETC")),
                     qPrintable(p.log.join(QLatin1Char('\n'))));
        // In every row the live database keeps its bytes.
        QCOMPARE(contenuto(dir + QStringLiteral("/Ordini.mdb")), prima);
        if (cab.isEmpty())
            QVERIFY(p.box.contains(QStringLiteral("Il dischetto non contiene una copia di backup valida!")));
    }

    // A backup whose Ordini.mdb carries code of its own: restored, it keeps the orders and notes
    // through the next start and the next save, and the log names what was taken out.
    void ripristinoSenzaCodiceAltrui()
    {
        QTemporaryDir tmp;
        const QString dir = nuovaCartella(tmp);
        // Three orders, 000001 to 000003, each with a note.
        for (int i = 1; i <= 3; ++i)
            aggiungiOrdine(dir, QStringLiteral("00000%1").arg(i), {{QStringLiteral("A"), {QStringLiteral("1")}, 1}},
                           {QStringLiteral("nota")});
        QVERIFY(leggiSettaggi(dir + QStringLiteral("/Ordini.mdb"), QStringLiteral("IT")));
        // The backup is made from a copy outside the data folder, changed on its own.
        QFile t(tmp.filePath(QStringLiteral("Ordini.mdb")));
        QVERIFY(QFile::copy(dir + QStringLiteral("/Ordini.mdb"), t.fileName()));
        // The copy loses an index on STAT_RIEPILOGO and gains its own code. The svuota trigger
        // would empty ORDNETT and ORDNETC once the summary is filled, senza_note would empty
        // ORDNETN on each row saved, and altrui is a table of its own.
        Database(t.fileName())
            .executeScript(QStringLiteral(
                "DROP INDEX STAT_RIEPILOGO_ordine; "
                "CREATE TRIGGER svuota AFTER INSERT ON STAT_RIEPILOGO BEGIN DELETE FROM ORDNETT; DELETE FROM ORDNETC; END; "
                "CREATE TRIGGER senza_note AFTER INSERT ON ORDNETC BEGIN DELETE FROM ORDNETN; END; "
                "CREATE TABLE altrui (x)"));
        const QString medium = tmp.filePath(QStringLiteral("floppy"));
        QDir().mkpath(medium);
        QProcess cab;
        cab.start(testsupport::buildDir() + QStringLiteral("/bin/ordivo-cab"),
                  {QStringLiteral("create"), medium + QStringLiteral("/Ordini.cab"), t.fileName()});
        QVERIFY(cab.waitForFinished() && cab.exitCode() == 0);

        Prova p;
        Backup b(dir, false, medium, p);
        QVERIFY(b.importa());
        // Each of the three foreign objects is named in the log once it is removed.
        for (const char* riga : {"Tolto dalla copia di backup: il trigger senza_note", "Tolto dalla copia di backup: il trigger svuota",
                                 "Tolto dalla copia di backup: la tabella altrui"})
            QVERIFY2(p.log.contains(QLatin1String(riga)), qPrintable(p.log.join(QLatin1Char('\n'))));
        QCOMPARE(p.log.last(), QStringLiteral("Operazione completata."));
        // The next start rebuilds the summary; another save of rows leaves the notes.
        QVERIFY(leggiSettaggi(dir + QStringLiteral("/Ordini.mdb"), QStringLiteral("IT")));
        aggiungiOrdine(dir, QStringLiteral("000004"), {{QStringLiteral("B"), {QStringLiteral("2")}, 2}});
        // Four orders, the three restored plus the new one, so svuota did not run when the summary
        // was rebuilt.
        QCOMPARE(ordini(dir), 4);
        Database db(dir + QStringLiteral("/Ordini.mdb"), Database::Mode::ReadOnly);
        // Three notes: saving order 4 did not trigger senza_note, and order 4 adds no note.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ORDNETN")).toInt(), 3);
        // Three triggers are expected once svuota and senza_note are gone.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'")).toInt(), 3);
        QVERIFY(!db.hasTable(QStringLiteral("altrui")));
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
        // The window takes its backup folder from ordivo.ini in the data folder.
        QSettings(dir + QStringLiteral("/ordivo.ini"), QSettings::IniFormat).setValue(QStringLiteral("Backup/BackupFolder"), medium);
        // Clears earlier boxes, so history().first() is the first box of this test.
        MessageBox::clearHistory();
        MessageBox::autoAnswer(true);
        Globali g;
        auto w = apriFinestra(g, dir, lingua, frmAggiorna::Backup);
        // Enter alone does not start a backup: the question waits for an explicit OK.
        QVERIFY(!w->esporta());
        // The backup question offers OK and Cancel.
        QCOMPARE(MessageBox::history().first().buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QVERIFY(MessageBox::history().first().text.contains(medium + QStringLiteral("/Ordini.cab")));
        // Declining wrote nothing to the medium.
        QVERIFY(!QFile::exists(medium + QStringLiteral("/Ordini.cab")));
        MessageBox::clearHistory();
        // The next box, the backup question, is answered OK.
        MessageBox::setNextAnswer(QMessageBox::Ok);
        QVERIFY(w->esporta());
        MessageBox::autoAnswer(false);
        // List2 is the window's log list; its last line is the success line in the window's
        // language.
        auto* lista = w->findChild<QListWidget*>(QStringLiteral("List2"));
        QVERIFY(lista && lista->count() > 0);
        QCOMPARE(lista->item(lista->count() - 1)->text(), lingua == QLatin1String("IN") ? QStringLiteral("Backup copy successfully created!")
                                                                                           : QStringLiteral("Copia di backup creata con successo!"));
        QCOMPARE(MessageBox::history().first().title, lingua == QLatin1String("IN") ? QStringLiteral("Attention") : QStringLiteral("Attenzione"));
        QVERIFY(QFile::exists(medium + QStringLiteral("/Ordini.cab")));
        // Saved as backup-en.png for lingua IN and backup-it.png otherwise.
        salvaSchermata(w.get(), QStringLiteral("backup-%1.png").arg(lingua == QLatin1String("IN") ? QStringLiteral("en") : QStringLiteral("it")));
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
