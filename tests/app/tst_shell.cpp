// Start-up, first run, main window and settings, driven through the real windows.
#include "FlatButton.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Globali.h"
#include "shell/Finestre.h"
#include "shell/IstanzaUnica.h"
#include "ui/MessageBox.h"
#include "ui/Ricerca.h"
#include "shell/frmInstall.h"
#include "shell/frmMenu.h"
#include "shell/frmSettaggi.h"
#include "shell/frmSplash.h"
#include "tst_shell_ambiente.h"

#include "TestFolder.h"

#include <QCheckBox>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>


// Each test builds its own Ambiente, which gives a fresh data folder, composes the windows,
// auto-answers message boxes and clears the MessageBox and Ricerca histories. No test therefore
// depends on another's state, even though those histories are process-wide.
class TestShell : public QObject
{
    Q_OBJECT

private slots:
    // preparazione is SQL run on the orders database before the menu is asked for, and avviso says
    // whether the missing-settings notice is expected. A null agent and a blank agent both lead to
    // the install window with no box. A deleted settings row also sets gSettaggiMancanti and shows
    // exactly one box.
    void primoAvvio_data()
    {
        QTest::addColumn<QString>("preparazione");
        QTest::addColumn<bool>("avviso");
        QTest::newRow("agent null") << QString() << false;
        QTest::newRow("agent blank") << QStringLiteral("UPDATE settaggi SET Agente='  '") << false;
        QTest::newRow("no settings row") << QStringLiteral("DELETE FROM settaggi") << true;
    }
    void primoAvvio()
    {
        QFETCH(QString, preparazione);
        QFETCH(bool, avviso);
        Ambiente a;
        // An empty statement leaves the folder as the first start fills it, which is the
        // null-agent row.
        if (!preparazione.isEmpty())
            a.ordini(preparazione);
        // Asking Finestre for the menu runs the start-up check: the install window must be visible
        // and the menu still hidden.
        frmMenu* menu = a.finestre->menu();
        QVERIFY(a.finestre->visibile(QStringLiteral("frmInstall")));
        QVERIFY(!menu->isVisible());
        QCOMPARE(a.g.gSettaggiMancanti, avviso);
        if (avviso) {
            QCOMPARE(MessageBox::history().size(), 1);
            QCOMPARE(MessageBox::history().first().text,
                     QStringLiteral("E' necessario impostare i settaggi personali prima di procedere."));
        } else {
            QVERIFY(MessageBox::history().isEmpty());
        }
        // The title strip is left alone while the install window asks.
        QVERIFY(trova<QLabel>(menu, "lblDescAgente")->text().isEmpty());
    }

    // Continuing with no agent chosen shows one message and keeps the install window open. The
    // agents table and the settings row are left as they were.
    void confermaSenzaAgente()
    {
        Ambiente a;
        a.finestre->menu();
        QWidget* install = a.finestre->caricata(QStringLiteral("frmInstall"));
        // The count is taken before the click, so the later comparison shows the agents table was
        // not touched.
        const int agenti = a.valoreAnagrafica(QStringLiteral("SELECT count(*) FROM agenti")).toInt();
        clic(trova(install, "cmdContinua"));
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Selezionare un agente prima di procedere")});
        QVERIFY(install->isVisible());
        QCOMPARE(a.valoreAnagrafica(QStringLiteral("SELECT count(*) FROM agenti")).toInt(), agenti);
        QVERIFY(a.valoreOrdini(QStringLiteral("SELECT Agente FROM settaggi")).isNull());
    }

    // Continuing after a lookup keeps only the agents table rows that match the chosen code once
    // trimmed and lowercased. The extra ' 002 ' row and the existing 002 row give the two rows
    // counted below.
    void confermaRiduceAgenti()
    {
        Ambiente a;
        // The same agent stored with other case and blanks counts as the same agent.
        Database(a.g.fileAnagrafica())
            .execute(QStringLiteral("INSERT INTO agenti (agente, ditta, ragionesociale) VALUES (' 002 ', '02', 'DOPPIO')"));
        a.finestre->menu();
        QWidget* install = a.finestre->caricata(QStringLiteral("frmInstall"));
        // rispondi makes the next lookup return this code and description with no dialog. The
        // single Ricerca opening it records is then checked for its kind, heading and size.
        rispondi(QStringLiteral("002"), QStringLiteral("GIULIA FERRANTE"));
        clic(trova(install, "cmdAgente"));
        QCOMPARE(Ricerca::storia().size(), 1);
        QCOMPARE(Ricerca::storia().first().kind, QStringLiteral("agente"));
        QCOMPARE(Ricerca::storia().first().titoloIt, QStringLiteral("  Agente"));
        QCOMPARE(Ricerca::storia().first().larghezzaTwips, 8025);
        QCOMPARE(Ricerca::storia().first().altezzaTwips, 5355);
        QCOMPARE(trova<QLineEdit>(install, "txtAgente")->text(), QStringLiteral("GIULIA FERRANTE"));

        clic(trova(install, "cmdContinua"));
        // The install window goes away and the new menu comes up through posted and deferred
        // events, so they are processed before anything is checked.
        assesta();
        QVERIFY(MessageBox::history().isEmpty());
        const Recordset rimasti = Database(a.g.fileAnagrafica()).query(QStringLiteral("SELECT agente FROM agenti"));
        QCOMPARE(rimasti.recordCount(), 2);
        // Every remaining row must normalise to "002", which rules out any row of another agent
        // surviving.
        for (int r = 0; r < rimasti.recordCount(); ++r)
            QCOMPARE(rimasti.at(r, 0).toString().trimmed().toLower(), QStringLiteral("002"));
        QCOMPARE(a.valoreOrdini(QStringLiteral("SELECT Agente FROM settaggi")).toString(), QStringLiteral("002"));
        // The settings row is updated in place; no second row is added.
        QCOMPARE(a.valoreOrdini(QStringLiteral("SELECT count(*) FROM settaggi")).toInt(), 1);

        // The install window is gone and a fresh main window shows the agent.
        QVERIFY(!a.finestre->caricata(QStringLiteral("frmInstall")));
        auto* menu = qobject_cast<frmMenu*>(a.finestre->caricata(QStringLiteral("frmMenu")));
        QVERIFY(menu && menu->isVisible());
        QCOMPARE(trova<QLabel>(menu, "lblDescAgente")->text(), QStringLiteral("GIULIA FERRANTE   -  "));
        QCOMPARE(trova<QLabel>(menu, "lblStagione")->text(), QStringLiteral("PRIMAVERA/ESTATE 2027"));
        // The season label starts right after the agent label: its x equals the agent label's
        // width plus qRound(200 / 15.0) = qRound(13.33) = 13. This equality holds only when the
        // agent label sits at x 0.
        QCOMPARE(trova<QLabel>(menu, "lblStagione")->x(),
                 trova<QLabel>(menu, "lblDescAgente")->width() + qRound(200 / 15.0));
        // Finishing the install hands over to the menu; the end-of-program callback must not have
        // fired.
        QVERIFY(!a.finito);
    }

    // The lookup returns code 999, which has no row in the agents table. Continuing then shows the
    // search error and leaves the install window open.
    void confermaAgenteSconosciuto()
    {
        Ambiente a;
        a.finestre->menu();
        QWidget* install = a.finestre->caricata(QStringLiteral("frmInstall"));
        rispondi(QStringLiteral("999"), QStringLiteral("NESSUNO"));
        clic(trova(install, "cmdAgente"));
        // The count is taken after the lookup and before the confirmation, so only the
        // confirmation is measured.
        const int agenti = a.valoreAnagrafica(QStringLiteral("SELECT count(*) FROM agenti")).toInt();
        clic(trova(install, "cmdContinua"));
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Errore nella ricerca dei dati agente (Fase di install)!")});
        QVERIFY(install->isVisible());
        // Nothing is lost when the agent is not there.
        QCOMPARE(a.valoreAnagrafica(QStringLiteral("SELECT count(*) FROM agenti")).toInt(), agenti);
        QVERIFY(a.valoreOrdini(QStringLiteral("SELECT Agente FROM settaggi")).isNull());
    }

    // After the first click on cmdLingua the install window's texts are English, and a second
    // click leaves them English. Both buttons read "Next" either way, and lblModuli keeps the
    // product name.
    void inglesePerIlSoloInstall()
    {
        Ambiente a;
        a.finestre->menu();
        QWidget* install = a.finestre->caricata(QStringLiteral("frmInstall"));
        auto* continua = trova<FlatButton>(install, "cmdContinua");
        auto* lingua = trova<FlatButton>(install, "cmdLingua");
        clic(lingua);
        QCOMPARE(continua->text(), QStringLiteral("Next"));
        QCOMPARE(lingua->text(), QStringLiteral("Next"));
        QCOMPARE(trova<QLabel>(install, "Label27")->text(), QStringLiteral("Agent Insert"));
        QCOMPARE(trova<QLabel>(install, "lblModuli")->text(), QStringLiteral("Ordivo"));
        clic(lingua);
        QCOMPARE(lingua->text(), QStringLiteral("Next"));
        QCOMPARE(continua->text(), QStringLiteral("Next"));
        // Messages now speak English...
        clic(continua);
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Please select an agent to continue ")});
        // ...and the lookup is asked for with both headings.
        rispondi(QStringLiteral("001"), QStringLiteral("MARCO BELLINI"));
        clic(trova(install, "cmdAgente"));
        // In English the lookup still sends its English heading, checked on the last recorded
        // opening.
        QCOMPARE(Ricerca::storia().last().titoloEn, QStringLiteral("Agent"));
        clic(continua);
        assesta();
        // The main window takes its language from the settings row, which says Italian.
        auto* menu = a.finestre->caricata(QStringLiteral("frmMenu"));
        QVERIFY(menu && menu->isVisible());
        QCOMPARE(a.g.gLingua, QStringLiteral("IT"));
        QCOMPARE(trova<FlatButton>(menu, "flbNuovo")->text(), QStringLiteral("Nuovo Ordine"));
    }

    // cmdEsci on the install window ends the program without ever loading the menu. finito is set
    // by the callback Ambiente gives to setAlTermine.
    void esciDaInstallTermina()
    {
        Ambiente a;
        a.finestre->menu();
        clic(trova(a.finestre->caricata(QStringLiteral("frmInstall")), "cmdEsci"));
        assesta();
        QVERIFY(!a.finestre->caricata(QStringLiteral("frmMenu")));
        QVERIFY(a.finito);
    }

    // A settings row with no Ditta still counts as a first run, and gDitta stays empty.
    void rigaSenzaDitta()
    {
        Ambiente a;
        a.ordini(QStringLiteral("UPDATE settaggi SET Ditta=NULL"));
        a.finestre->menu();
        QVERIFY(a.finestre->visibile(QStringLiteral("frmInstall")));
        QVERIFY(a.g.gDitta.isEmpty());
    }

    // The first and third rows both carry empty contents. manca decides whether the file stays
    // deleted or is written back with zero bytes.
    void databaseOrdiniGuasto_data()
    {
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<bool>("manca");
        QTest::newRow("missing") << QByteArray() << true;
        QTest::newRow("not a database") << QByteArray("this is not a database at all, just text\n") << false;
        QTest::newRow("empty file") << QByteArray() << false;
    }
    // In every case the menu object is still returned and a connection error is listed, while the
    // install window stays hidden. The last check shows that the file exists exactly when the test
    // wrote it, so opening it neither creates a missing file nor removes a broken one.
    void databaseOrdiniGuasto()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(bool, manca);
        Ambiente a;
        QFile::remove(a.g.fileOrdini());
        if (!manca) {
            QFile f(a.g.fileOrdini());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contenuto);
        }
        frmMenu* menu = a.finestre->menu();
        QVERIFY(menu);
        QVERIFY(testiMostrati().contains(QStringLiteral("Errore connessione database (Operazione: lettura settaggi) ")));
        QVERIFY(!a.finestre->visibile(QStringLiteral("frmInstall")));
        QVERIFY(QFileInfo::exists(a.g.fileOrdini()) != manca);
    }

    // The master data file is cut to zero bytes. The inner braces close the QFile before the menu
    // opens it.
    void anagraficaVuota()
    {
        Ambiente a;
        a.configurata();
        { QFile f(a.g.fileAnagrafica()); QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate)); }
        frmMenu* menu = a.finestre->menu();
        // The descriptions cannot be read: the agent is told, the window still opens.
        QVERIFY(!MessageBox::history().isEmpty());
        menu->show();
        QVERIFY(menu->isVisible());
        // With no descriptions, only the separator between agent and season is left in the label.
        QCOMPARE(trova<QLabel>(menu, "lblDescAgente")->text(), QStringLiteral("   -  "));
    }

    // riferisci loads frmVisualizzaOrd without showing it. Exiting the menu must unload it as
    // well, and then end the program.
    void menuEsci()
    {
        Ambiente a;
        a.configurata();
        frmMenu* menu = a.finestre->menu();
        menu->show();
        a.finestre->riferisci(QStringLiteral("frmVisualizzaOrd")); // loaded, hidden
        clic(trova(menu, "flbEsci"));
        assesta();
        QVERIFY(!a.finestre->caricata(QStringLiteral("frmMenu")));
        QVERIFY(!a.finestre->caricata(QStringLiteral("frmVisualizzaOrd")));
        QVERIFY(a.finito);
    }

    // Backup hides the menu and shows frmAggiorna with its backup frame, not its transmit frame.
    // cmdEsciBackup reverses both.
    void altreFinestreNascondonoIlMenu()
    {
        Ambiente a;
        a.configurata();
        frmMenu* menu = a.finestre->menu();
        menu->show();
        clic(trova(menu, "flbBackup"));
        QVERIFY(!menu->isVisible());
        QWidget* agg = a.finestre->caricata(QStringLiteral("frmAggiorna"));
        QVERIFY(agg && agg->isVisible());
        QVERIFY(trova(agg, "frmBackup")->isVisible());
        QVERIFY(!trova(agg, "frmTrasmetti")->isVisible());
        clic(trova(agg, "cmdEsciBackup"));
        QVERIFY(menu->isVisible());
        QVERIFY(!agg->isVisible());
    }

    // Consulta swaps the menu's frmMostraMenu panel for frmConsulta.
    void pannelloConsulta()
    {
        Ambiente a;
        a.configurata();
        frmMenu* menu = a.finestre->menu();
        menu->show();
        clic(trova(menu, "flbConsulta"));
        QVERIFY(menu->pannello(QStringLiteral("frmConsulta"))->isVisible());
        QVERIFY(!menu->pannello(QStringLiteral("frmMostraMenu"))->isVisible());
        // "Esci" of the consultation brings the menu back.
        clic(trova(menu->pannello(QStringLiteral("frmConsulta")), "fltConsulta_Esci"));
        QVERIFY(!menu->pannello(QStringLiteral("frmConsulta"))->isVisible());
        QVERIFY(menu->pannello(QStringLiteral("frmMostraMenu"))->isVisible());
    }

    // The menu is frameless with an empty title. Command1 minimises it, sets the title to "Ordivo"
    // and turns on the system menu. showNormal empties the title again and turns the system menu
    // off.
    void riduciNellaBarra()
    {
        Ambiente a;
        a.configurata();
        frmMenu* menu = a.finestre->menu();
        menu->show();
        QVERIFY(menu->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(menu->windowTitle(), QString());
        clic(trova(menu, "Command1"));
        QVERIFY(menu->windowState().testFlag(Qt::WindowMinimized));
        QCOMPARE(menu->windowTitle(), QStringLiteral("Ordivo"));
        QVERIFY(menu->menuDiSistema());
        menu->showNormal();
        QCOMPARE(menu->windowTitle(), QString());
        QVERIFY(!menu->menuDiSistema());
    }

    // The first move, with no button held, sets the starting point at (300, 20). The second, with
    // the left button, reaches (340, 50), so the window moves by (40, 30), from (100, 100) to
    // (140, 130).
    void trascinaConLaStriscia()
    {
        Ambiente a;
        a.configurata();
        frmMenu* menu = a.finestre->menu();
        menu->move(100, 100);
        menu->show();
        QWidget* striscia = trova(menu, "Label2");
        muovi(striscia, Qt::NoButton, QPoint(300, 20));
        muovi(striscia, Qt::LeftButton, QPoint(340, 50));
        QCOMPARE(menu->pos(), QPoint(140, 130));
    }

    // A tolerance of 2 in Manhattan length allows for integer rounding when the window is centred
    // on the available area.
    void finestraCentrataAllaPrimaApertura()
    {
        Ambiente a;
        a.configurata();
        frmMenu* menu = a.finestre->menu();
        menu->show();
        const QRect schermo = menu->screen()->availableGeometry();
        QVERIFY((menu->geometry().center() - schermo.center()).manhattanLength() <= 2);
    }

    // After hovering Nuovo and then Statistiche, only Statistiche is lit. Pressing Nuovo and then
    // hovering Backup resets Nuovo to Normal while Statistiche stays Hover.
    void hoverDeiBottoni()
    {
        Ambiente a;
        a.configurata();
        frmMenu* menu = a.finestre->menu();
        menu->show();
        auto* nuovo = trova<FlatButton>(menu, "flbNuovo");
        auto* statistiche = trova<FlatButton>(menu, "flbStatistiche");
        muovi(nuovo, Qt::NoButton);
        muovi(statistiche, Qt::NoButton);
        QCOMPARE(nuovo->state(), int(FlatButton::Normal));
        QCOMPARE(statistiche->state(), int(FlatButton::Hover));
        // Backup leaves Statistiche lit, and clears the rest (here a pressed look).
        QTest::mousePress(nuovo, Qt::LeftButton, {}, nuovo->rect().center());
        QCOMPARE(nuovo->state(), int(FlatButton::Pressed));
        muovi(trova<FlatButton>(menu, "flbBackup"), Qt::NoButton);
        QCOMPARE(nuovo->state(), int(FlatButton::Normal));
        QCOMPARE(statistiche->state(), int(FlatButton::Hover));
    }

    // The first IstanzaUnica takes the data folder's lock. A splash built on a second instance of
    // the same folder refuses to start, shows one information box naming the folder and ends the
    // program. The first instance keeps the lock throughout.
    void istanzaUnica()
    {
        Ambiente a;
        IstanzaUnica prima(a.g.dataDir);
        QVERIFY(prima.acquisisci());
        IstanzaUnica seconda(a.g.dataDir);
        frmSplash splash(a.g, a.finestre.get(), seconda);
        QVERIFY(!splash.avvia());
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().first().title, QStringLiteral("Attenzione."));
        QCOMPARE(MessageBox::history().first().icon, MessageBox::Information);
        QCOMPARE(MessageBox::history().first().text,
                 QStringLiteral("Un'altra copia dell'applicazione e' atttualmente in esecuzione.\n\nCartella dati: ") + a.g.dataDir);
        QVERIFY(a.finito);
        QVERIFY(!a.finestre->caricata(QStringLiteral("frmMenu")));
        QVERIFY(prima.acquisita());
    }

    // A lock that cannot be made is not another copy: the message says which failure it is.
    void bloccoImpossibile_data()
    {
        QTest::addColumn<bool>("cartellaProtetta");
        QTest::newRow("lock name taken by a folder") << false;
        QTest::newRow("data folder not writable") << true;
    }
    // Two cases: the data folder is left with read and execute only, or a directory already takes
    // the ordivo.lock name.
    void bloccoImpossibile()
    {
        QFETCH(bool, cartellaProtetta);
        if (cartellaProtetta && ::geteuid() == 0)
            QSKIP("root writes into any folder");
        Ambiente a;
        a.configurata();
        if (cartellaProtetta)
            QVERIFY(QFile::setPermissions(a.g.dataDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        else
            QVERIFY(QDir().mkdir(a.g.dataDir + QStringLiteral("/ordivo.lock")));
        IstanzaUnica istanza(a.g.dataDir);
        frmSplash splash(a.g, a.finestre.get(), istanza);
        const bool avviato = splash.avvia();
        // Write permission is restored right after avvia and before any check. A failing QVERIFY
        // returns early, and in a folder without write permission the temporary directory's
        // entries could not be removed.
        QFile::setPermissions(a.g.dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!avviato);
        QCOMPARE(MessageBox::history().size(), 1);
        const MessageBox::Shown& box = MessageBox::history().first();
        QCOMPARE(box.icon, MessageBox::Critical);
        // The critical box carries both an Italian and an English explanation. It must not reuse
        // the text meant for another running copy.
        QVERIFY2(box.text.contains(QStringLiteral("nella cartella dati %1 non si può creare il file di blocco").arg(a.g.dataDir)),
                 qPrintable(box.text));
        QVERIFY(box.text.contains(QStringLiteral("the lock file %1/ordivo.lock cannot be created").arg(a.g.dataDir)));
        QVERIFY(!box.text.contains(QStringLiteral("atttualmente in esecuzione")));
        QVERIFY(a.finito);
        QVERIFY(!a.finestre->caricata(QStringLiteral("frmMenu")));
    }

    // Data that cannot be read: one box naming the file, and the program ends without its menu.
    void avvioDatiIllegibili_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contenuto");
        // 8192 bytes of 'z' make an orders file that is not a database; the master data file is
        // made empty.
        QTest::newRow("orders not a database") << "Ordini.mdb" << QByteArray(8192, 'z');
        QTest::newRow("master data empty") << "Anagrafica.mdb" << QByteArray();
    }
    void avvioDatiIllegibili()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, contenuto);
        Ambiente a;
        a.configurata();
        {
            QFile f(a.g.file(file));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(contenuto);
        }
        IstanzaUnica istanza(a.g.dataDir);
        frmSplash splash(a.g, a.finestre.get(), istanza);
        splash.setTempi(0, 0, false);
        QVERIFY(!splash.avvia());
        QCOMPARE(MessageBox::history().size(), 1);
        const MessageBox::Shown& box = MessageBox::history().first();
        QCOMPARE(box.icon, MessageBox::Critical);
        QVERIFY2(box.text.startsWith(QStringLiteral("Il file %1 nella cartella dati %2 non è leggibile").arg(file, a.g.dataDir)),
                 qPrintable(box.text));
        QVERIFY(box.text.contains(QStringLiteral("The file %1").arg(file)));
        QVERIFY(a.finito);
        // Windows closed during the failed start are deleted only once deferred events run, so
        // this runs before checking that nothing is loaded.
        assesta();
        QVERIFY(!a.finestre->caricata(QStringLiteral("frmMenu")));
        QVERIFY(!a.finestre->caricata(QStringLiteral("frmInstall")));
    }

    // A read-only order file: said at start, and the agent still gets his menu to consult.
    void avvioOrdiniSolaLettura()
    {
        // Permissions do not stop root from writing, so for root a link at the orders file's
        // -journal name pointing into a nonexistent folder is used instead. In both ways the file
        // is expected to count as read-only.
        Ambiente a;
        a.configurata();
        if (::geteuid() == 0)
            QVERIFY(QFile::link(QStringLiteral("/nonexistent-ordivo/journal"), a.g.fileOrdini() + QStringLiteral("-journal")));
        else
            QVERIFY(QFile::setPermissions(a.g.fileOrdini(), QFileDevice::ReadOwner));
        IstanzaUnica istanza(a.g.dataDir);
        frmSplash splash(a.g, a.finestre.get(), istanza);
        splash.setTempi(0, 0, false);
        // Start-up still succeeds with one warning box. QTRY_VERIFY then waits for the splash to
        // finish and the menu to appear.
        QVERIFY(splash.avvia());
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().first().icon, MessageBox::Warning);
        QVERIFY2(MessageBox::history().first().text.contains(QStringLiteral("Ordini.mdb nella cartella dati %1 è in sola lettura").arg(a.g.dataDir)),
                 qPrintable(MessageBox::history().first().text));
        QTRY_VERIFY(splash.finito());
        QVERIFY(a.finestre->visibile(QStringLiteral("frmMenu")));
        QFile::setPermissions(a.g.fileOrdini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // This is the whole start with the splash shown, allowed up to 20 seconds. Afterwards the
    // splash is hidden, the menu visible and the lock still held.
    void avvioCompleto()
    {
        Ambiente a;
        a.configurata();
        IstanzaUnica istanza(a.g.dataDir);
        frmSplash splash(a.g, a.finestre.get(), istanza);
        splash.setTempi(0, 0, true);
        QVERIFY(splash.avvia());
        splash.show();
        QTRY_VERIFY_WITH_TIMEOUT(splash.finito(), 20000);
        QVERIFY(a.finestre->visibile(QStringLiteral("frmMenu")));
        QVERIFY(!splash.isVisible());
        QVERIFY(istanza.acquisita());
    }

    // On a first run the splash finishes into the install window. The menu is loaded but stays
    // hidden behind it.
    void avvioPrimaEsecuzione()
    {
        Ambiente a;
        IstanzaUnica istanza(a.g.dataDir);
        frmSplash splash(a.g, a.finestre.get(), istanza);
        splash.setTempi(0, 0, false);
        QVERIFY(splash.avvia());
        QTRY_VERIFY(splash.finito());
        QVERIFY(a.finestre->visibile(QStringLiteral("frmInstall")));
        QVERIFY(!a.finestre->visibile(QStringLiteral("frmMenu")));
        QVERIFY(a.finestre->caricata(QStringLiteral("frmMenu")));
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
