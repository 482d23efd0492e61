// The English string table, the language walk and its scopes; screenshots of the main windows.
#include "ui/Lingua.h"
#include "shell/frmInstall.h"
#include "shell/frmMenu.h"
#include "shell/frmSettaggi.h"
#include "tst_shell_ambiente.h"

#include <QDir>
#include <QMessageBox>
#include <QGroupBox>
#include <QPushButton>

namespace {

// Looks the control up with trova and falls back to the window itself when the window carries that
// name; when neither is found it returns a "<missing name>" marker instead of failing, so a
// QCOMPARE prints which control was absent.
QString testoDi(QWidget* finestra, const char* nome)
{
    QWidget* w = trova(finestra, nome);
    if (!w && finestra && finestra->objectName() == QLatin1String(nome))
        w = finestra;
    if (!w)
        return QStringLiteral("<missing %1>").arg(QString::fromLatin1(nome));
    return testoMostrato(w);
}

const QStringList& cinque()
{
    // The five windows every language check walks. Being a function-local static, the data rows of
    // ambiti and the test bodies share one list.
    static const QStringList n{QStringLiteral("frmAggiorna"), QStringLiteral("frmMenu"), QStringLiteral("frmInstall"),
                               QStringLiteral("frmZoom"), QStringLiteral("frmVisualizzaOrd")};
    return n;
}

// One tagged control per window, with its English text.
QString inglese(Finestre& f, const QString& finestra)
{
    // caricata gives null for a window that has not been created. frmMenu and frmZoom are read on
    // a control of their own, and the other three windows all on "Label27".
    QWidget* w = f.caricata(finestra);
    if (finestra == QLatin1String("frmMenu"))
        return testoDi(w, "flbNuovo");
    if (finestra == QLatin1String("frmZoom"))
        return testoDi(w, "cmdInviaZoom");
    return testoDi(w, "Label27");
}

const QHash<QString, QString>& attesi()
{
    // English text expected on the control that inglese picks for each window. For frmAggiorna it
    // keeps the table's leading dash and two spaces, so the comparison is exact.
    static const QHash<QString, QString> a{{QStringLiteral("frmAggiorna"), QStringLiteral("-  Update")},
                                           {QStringLiteral("frmMenu"), QStringLiteral("New Order")},
                                           {QStringLiteral("frmInstall"), QStringLiteral("Agent Insert")},
                                           {QStringLiteral("frmZoom"), QStringLiteral("Send")},
                                           {QStringLiteral("frmVisualizzaOrd"), QStringLiteral("Orders")}};
    return a;
}

void fotografa(QWidget* w, const QString& nome)
{
    // Saves the grab as PNG in the build directory's screenshots folder, creating the folder
    // first. A failing QVERIFY here returns only from this helper, so the calling test keeps
    // running.
    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + QLatin1Char('/') + nome + QStringLiteral(".png")));
}

}

// Each slot builds its own Ambiente, so the windows and language one test sets up do not leak into
// the next, apart from Qt's translation, which testiDiQt resets at its end.
class TestLingua : public QObject
{
    Q_OBJECT

private slots:
    void tabella()
    {
        // 185 entries, yet indexes run from 1 to 764 and 13 is empty, so texts are found by their
        // number, not by position. Indexes 219 and 220 give the same text.
        QCOMPARE(numeroTestiInglesi(), 185);
        QCOMPARE(testoInglese(1), QStringLiteral("Esc"));
        QCOMPARE(testoInglese(215), QStringLiteral("Porto_"));
        QCOMPARE(testoInglese(219), QStringLiteral("VAT"));
        QCOMPARE(testoInglese(220), QStringLiteral("VAT"));
        QCOMPARE(testoInglese(305), QStringLiteral("Ip Server"));
        QCOMPARE(testoInglese(314), QStringLiteral("Compact server database "));
        QCOMPARE(testoInglese(515), QStringLiteral("Please wait data computing"));
        QCOMPARE(testoInglese(555), QStringLiteral("Next"));
        QCOMPARE(testoInglese(734), QStringLiteral("Tot €"));
        QCOMPARE(testoInglese(764), QStringLiteral("Please wait: data retrieving in progress......"));
        QVERIFY(testoInglese(0).isEmpty());
        QVERIFY(testoInglese(765).isEmpty());
        QVERIFY(testoInglese(13).isEmpty());
    }

    void soloIControlliConTag()
    {
        // applicaTesti changes only widgets whose "Tag" the table knows: a label (301), a group
        // box's title (300) and a FlatButton (309). A button without a Tag and a label tagged 9999
        // keep their Italian text.
        QWidget w;
        auto* etichetta = new QLabel(QStringLiteral("Ditta"), &w);
        etichetta->setProperty("Tag", QStringLiteral("301"));
        auto* senza = new QPushButton(QStringLiteral("Riduci nella barra"), &w);
        auto* ignoto = new QLabel(QStringLiteral("resta"), &w);
        ignoto->setProperty("Tag", QStringLiteral("9999"));
        auto* cornice = new QGroupBox(QStringLiteral(" Settaggi "), &w);
        cornice->setProperty("Tag", QStringLiteral("300"));
        auto* bottone = new FlatButton(&w);
        bottone->setText(QStringLiteral("Salva"));
        bottone->setProperty("Tag", QStringLiteral("309"));
        applicaTesti(&w);
        QCOMPARE(etichetta->text(), QStringLiteral("Enterprise"));
        QCOMPARE(senza->text(), QStringLiteral("Riduci nella barra"));
        QCOMPARE(ignoto->text(), QStringLiteral("resta"));
        QCOMPARE(cornice->title(), QStringLiteral("Settings"));
        QCOMPARE(bottone->text(), QStringLiteral("Save"));
    }

    void ingleseAllAvvio()
    {
        // Configured as "IN" from the start, each of the five windows shows its English text, and
        // all but frmMenu exist while staying hidden.
        Ambiente a;
        a.configurata(QStringLiteral("IN"));
        frmMenu* menu = a.finestre->menu();
        for (const QString& n : cinque()) {
            QVERIFY2(a.finestre->caricata(n), qPrintable(n));
            QCOMPARE(inglese(*a.finestre, n), attesi().value(n));
            if (n != QLatin1String("frmMenu"))
                QVERIFY2(!a.finestre->visibile(n), qPrintable(n));
        }
        QCOMPARE(menu->settaggi()->title(), QStringLiteral("Settings"));
        QCOMPARE(testoDi(menu, "Label29"), QStringLiteral("Configure program settings"));
        QCOMPARE(testoDi(menu, "Option1"), QStringLiteral("Database"));
        // No tag, no change.
        QCOMPARE(testoDi(menu, "Command1"), QStringLiteral("Riduci nella barra"));
        // The language choice and the program name are expected to keep their text in English
        // mode.
        QCOMPARE(testoDi(menu, "chkLingua_0"), QStringLiteral("Italiano"));
        QCOMPARE(testoDi(menu, "lblModuli"), QStringLiteral("Ordivo"));
        // Messages follow the language too.
        clic(trova(menu, "flbSettaggi"));
        clic(trova(menu, "cmdModificaSettaggi"));
        // With no agent and an empty message history, saving must refuse with exactly one message,
        // compared verbatim with the English table text.
        a.g.gAgente.clear();
        MessageBox::clearHistory();
        clic(trova(menu, "cmdSalvaSettaggi"));
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Before saving the settings please select aq valid Agent")});
    }

    // Qt's own texts follow the program's language: the settings at start, the first-run window's
    // English button, and back.
    void testiDiQt()
    {
        // Builds a Question box through MessageBox::crea and reads its Yes and No captions without
        // the '&' mnemonic. For example "Sì/No" means Qt's Italian translation is installed and
        // "Yes/No" means it is not.
        auto bottoni = [] {
            MessageBox::Shown s{MessageBox::Question, QStringLiteral("Ordivo"), QStringLiteral("?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
            const std::unique_ptr<QMessageBox> box = MessageBox::crea(nullptr, s);
            return box->button(QMessageBox::Yes)->text().remove(QLatin1Char('&')) + QLatin1Char('/')
                + box->button(QMessageBox::No)->text().remove(QLatin1Char('&'));
        };
        {
            // Default configuration: Qt's own texts, the print-preview dialog and the file dialog
            // are all expected in Italian once the menu exists.
            Ambiente a;
            a.configurata();
            a.finestre->menu();
            QCOMPARE(bottoni(), QStringLiteral("Sì/No"));
            // The print and file dialogs too.
            QCOMPARE(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), QStringLiteral("Anteprima di stampa"));
            QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != QLatin1String("Look in:"));
        }
        {
            Ambiente a;
            a.configurata(QStringLiteral("IN"));
            a.finestre->menu();
            QCOMPARE(bottoni(), QStringLiteral("Yes/No"));
            QCOMPARE(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), QStringLiteral("Print Preview"));
        }
        {
            // Without configuration, Italian is set by hand, then the first-run window's cmdLingua
            // button must switch Qt's button texts to English.
            Ambiente a;
            a.finestre->menu();
            QWidget* install = a.finestre->caricata(QStringLiteral("frmInstall"));
            QVERIFY(impostaLinguaQt(QStringLiteral("IT")));
            QCOMPARE(bottoni(), QStringLiteral("Sì/No"));
            clic(trova(install, "cmdLingua"));
            QCOMPARE(bottoni(), QStringLiteral("Yes/No"));
        }
        // Leaves Qt's translation Italian for the tests that follow in this same process.
        QVERIFY(impostaLinguaQt(QStringLiteral("IT")));
    }

    void ambiti_data()
    {
        QTest::addColumn<QString>("ambito");
        QTest::addColumn<QStringList>("coperte");
        // Scope matching: "tutti" in either case covers all five windows, while a window name
        // counts only in its exact case, so "FRMMENU" covers none. "frmZoom" also brings
        // frmVisualizzaOrd, and an unknown name covers nothing.
        QTest::newRow("tutti") << QStringLiteral("tutti") << cinque();
        QTest::newRow("TUTTI") << QStringLiteral("TUTTI") << cinque();
        QTest::newRow("FRMMENU") << QStringLiteral("FRMMENU") << QStringList();
        QTest::newRow("frmMenu") << QStringLiteral("frmMenu") << QStringList{QStringLiteral("frmMenu")};
        QTest::newRow("frmAggiorna") << QStringLiteral("frmAggiorna") << QStringList{QStringLiteral("frmAggiorna")};
        QTest::newRow("frmZoom") << QStringLiteral("frmZoom")
                                 << QStringList{QStringLiteral("frmZoom"), QStringLiteral("frmVisualizzaOrd")};
        QTest::newRow("unknown") << QStringLiteral("frmSplash") << QStringList();
    }
    void ambiti()
    {
        QFETCH(QString, ambito);
        QFETCH(QStringList, coperte);
        Ambiente a;
        a.configurata();
        // The menu is built in Italian first, and only then is gLingua switched, so ImpostaLingua
        // alone decides which windows turn English.
        a.finestre->menu(); // Italian
        a.g.gLingua = QStringLiteral("IN");
        ImpostaLingua(a.finestre.get(), ambito);
        for (const QString& n : cinque()) {
            if (coperte.contains(n)) {
                QVERIFY2(a.finestre->caricata(n), qPrintable(n));
                QCOMPARE(inglese(*a.finestre, n), attesi().value(n));
            } else if (n == QLatin1String("frmMenu")) {
                // A menu outside the scope keeps its Italian caption.
                QCOMPARE(inglese(*a.finestre, n), QStringLiteral("Nuovo Ordine"));
            } else {
                // Windows outside the scope are not even created.
                QVERIFY2(!a.finestre->caricata(n), qPrintable(n));
            }
        }
    }

    void riapertaTornaItaliana()
    {
        Ambiente a;
        a.configurata();
        a.finestre->menu();
        a.g.gLingua = QStringLiteral("IN");
        // The English text lives on the window object: once chiudi and assesta have removed it,
        // riferisci brings it back in Italian even though gLingua is still "IN".
        ImpostaLingua(a.finestre.get(), QStringLiteral("frmAggiorna"));
        QCOMPARE(inglese(*a.finestre, QStringLiteral("frmAggiorna")), QStringLiteral("-  Update"));
        a.finestre->chiudi({QStringLiteral("frmAggiorna")});
        assesta();
        QVERIFY(!a.finestre->caricata(QStringLiteral("frmAggiorna")));
        a.finestre->riferisci(QStringLiteral("frmAggiorna"));
        QCOMPARE(inglese(*a.finestre, QStringLiteral("frmAggiorna")), QStringLiteral("-  Aggiorna"));
    }

    void schermate_data()
    {
        QTest::addColumn<QString>("lingua");
        QTest::newRow("it") << QStringLiteral("IT");
        QTest::newRow("en") << QStringLiteral("IN");
    }
    void schermate()
    {
        QFETCH(QString, lingua);
        // File-name suffix, e.g. "IN" gives "menu-en" and "IT" gives "menu-it".
        const QString suffisso = lingua == QLatin1String("IN") ? QStringLiteral("en") : QStringLiteral("it");
        {
            // The first-run window is photographed without any configuration. Its English version
            // comes only from clicking cmdLingua.
            Ambiente a;
            a.finestre->menu();
            QWidget* install = a.finestre->caricata(QStringLiteral("frmInstall"));
            if (lingua == QLatin1String("IN"))
                clic(trova(install, "cmdLingua"));
            install->show();
            fotografa(install, QStringLiteral("install-") + suffisso);
        }
        Ambiente a;
        // The menu, and then the settings panel opened by flbSettaggi, are shot in the configured
        // language.
        a.configurata(lingua);
        frmMenu* menu = a.finestre->menu();
        menu->show();
        fotografa(menu, QStringLiteral("menu-") + suffisso);
        clic(trova(menu, "flbSettaggi"));
        fotografa(menu, QStringLiteral("settaggi-") + suffisso);
        // Twice the pixels at 200 %.
        QCOMPARE(menu->grab().devicePixelRatio(), menu->devicePixelRatioF());
    }
};

// The Q_OBJECT class is defined in this .cpp file, so its moc output is included right here.
QTEST_MAIN(TestLingua)
#include "tst_lingua.moc"
