// The print panel: preview, paging and zoom, printer, PDF and mail, leaving it, and its place in the
// main window.
#include "StampaFixture.h"

#include "FlatButton.h"
#include "data/Database.h"
#include "print/frmStampa.h"
#include "Composizione.h"
#include "shell/Finestre.h"
#include "ui/MessageBox.h"
#include "shell/frmMenu.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using stampatest::Cartella;
using stampatest::Riga;

namespace {

// The main window's order-entry commands as printing finds them.
struct FinestraFinta
{
    // Parent of every fake command button. The buttons are its Qt children, so printing finds them
    // by object name under it and they are destroyed with it.
    QWidget finestra;
    // The same buttons keyed by object name, so a test can read or change one state without
    // searching the widget tree.
    QMap<QString, QPushButton*> bottoni;
    // Builds the six commands with mixed starting states. A check that compares against a snapshot
    // can therefore tell a real restore from a panel that just enables everything.
    FinestraFinta()
    {
        // cmdModificaOrdine and cmdOrdine start disabled, and the others start enabled.
        const QMap<QString, bool> stato = {{"cmdEsci", true},  {"cmdModificaOrdine", false}, {"cmdTestata", true},
                                           {"cmdOrdine", false}, {"cmdNote", true},          {"cmdStampa", true}};
        // QMap walks its keys in sorted order, so the buttons are created in name order and not in
        // the order written.
        for (auto it = stato.cbegin(); it != stato.cend(); ++it) {
            auto* b = new QPushButton(&finestra);
            b->setObjectName(it.key());
            b->setEnabled(it.value());
            bottoni.insert(it.key(), b);
        }
    }
    // Snapshot of name to enabled state. Two snapshots compare equal only when every button has
    // the same state.
    QMap<QString, bool> stato() const
    {
        QMap<QString, bool> s;
        for (auto it = bottoni.cbegin(); it != bottoni.cend(); ++it)
            s.insert(it.key(), it.value()->isEnabled());
        return s;
    }
};

// Looks a panel button up by object name. A missing name stops the whole run with qFatal rather
// than failing later on a null pointer.
FlatButton* bottone(QWidget& w, const char* nome)
{
    auto* b = w.findChild<FlatButton*>(QString::fromLatin1(nome));
    if (!b)
        qFatal("no button %s", nome);
    return b;
}

// Counts the pages of a written PDF through the shared print-test helper, so the count can be
// checked against the panel's own document.
int numeroPagineDelPdf(const QString& pdf)
{
    return static_cast<int>(stampatest::pagineDelPdf(pdf).size());
}

// One print panel over a temporary folder holding order 000042. The members are built in
// declaration order, so the folder and its settings exist before the panel receives them.
struct Pannello
{
    Cartella c;
    FinestraFinta principale;
    // Takes c.g by the member initialiser. This relies on c being declared above this member.
    frmStampa pannello{c.g};
    // Every program the panel asked to start, with its arguments, recorded here instead of run.
    QList<QPair<QString, QStringList>> avviati;
    // What the recorded launch reports back to the panel. Set it to false to make the mail program
    // look unable to start.
    bool avvioRiesce = true;
    QList<QPrinter*> stampanti;

    // Each fixture starts with questions answered automatically and an empty message history. A
    // test's message counts then include only what that test caused.
    Pannello()
    {
        MessageBox::autoAnswer(true);
        MessageBox::clearHistory();
        // Sixty rows and a note, enough for the preview to run to several pages.
        c.ordine(QStringLiteral("000042"), c.righeSessanta(), QStringLiteral("Nota"));
        // Gives the panel a fixed size before any test shows it.
        pannello.resize(1000, 700);
        // Replaces the real process start. The lambda captures this, so it may only run while this
        // fixture is alive.
        pannello.setAvviaProgramma([this](const QString& p, const QStringList& a) {
            avviati.append({p, a});
            return avvioRiesce;
        });
    }
};

} // namespace

class TestFrmStampa : public QObject
{
    Q_OBJECT
private slots:
    void anteprimaEComandiBloccati();
    void pagineEZoom();
    void pdfEPosta();
    void stampante();
    void ordineInesistente();
    void avvisoPerOgniOrdine();
    void righeIlleggibili();
    void nelMenu();
};

// Opening an order blocks the main window's commands, and "Annulla" and Esc give them back.
void TestFrmStampa::anteprimaEComandiBloccati()
{
    Pannello p;
    // Snapshot taken before the panel touches anything, for the restore check after "Annulla".
    const QMap<QString, bool> prima = p.principale.stato();
    // The short number "42" finds order 000042. Numbers are padded to six digits, as the message
    // in ordineInesistente shows.
    QVERIFY(p.pannello.mostraOrdine(QStringLiteral("42"), &p.principale.finestra));
    // Every command is disabled while the panel is open, including those that were already
    // disabled.
    for (const QString& nome : prima.keys())
        QVERIFY2(!p.principale.bottoni[nome]->isEnabled(), qPrintable(nome));
    QVERIFY(p.pannello.isVisible());
    QPrintPreviewWidget* vsp = p.pannello.findChild<QPrintPreviewWidget*>(QStringLiteral("VSP"));
    QVERIFY(vsp && vsp->isVisible());
    const int n = p.pannello.documento()->numeroPagine();
    // The sixty rows of the fixture need at least three pages.
    QVERIFY(n >= 3);
    // The preview and the built document must agree on the page count.
    QCOMPARE(vsp->pageCount(), n);
    QCOMPARE(p.pannello.findChild<QLabel*>(QStringLiteral("lblPagina"))->text(), QStringLiteral("Pagina 1 di %1").arg(n));
    // A readable order with its conditions file in place gives no message at all.
    QVERIFY(MessageBox::history().isEmpty());

    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots/print");
    // mkpath creates any missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(dir);
    QVERIFY(p.pannello.grab().save(dir + QStringLiteral("/frmStampa.png")));

    // "Anteprima" builds again from the current data.
    Database(p.c.g.fileOrdini()).execute(QStringLiteral("DELETE FROM ORDNETC WHERE NETC_PROGRESSIVO > '005'"));
    // Only the rows whose progressive sorts at or below '005' as text are left. The rebuild must
    // shrink both the document and the preview to two pages.
    QTest::mouseClick(bottone(p.pannello, "cmdAvviaStampa"), Qt::LeftButton);
    QCOMPARE(p.pannello.documento()->numeroPagine(), 2);
    QCOMPARE(vsp->pageCount(), 2);

    // "Annulla": the commands as they were, cmdStampa enabled, the panel gone.
    QSignalSpy chiuso(&p.pannello, &frmStampa::chiuso);
    // FlatButton2 is the panel's "Annulla".
    QTest::mouseClick(bottone(p.pannello, "FlatButton2"), Qt::LeftButton);
    // chiuso fires exactly once per leave.
    QCOMPARE(chiuso.size(), 1);
    // Every command gets back its exact earlier state, the disabled ones included.
    QCOMPARE(p.principale.stato(), prima);
    QVERIFY(!p.pannello.isVisible());

    // Esc leaves too, and cmdStampa comes back enabled even when it was not.
    p.principale.bottoni["cmdStampa"]->setEnabled(false);
    // Reopens through apri with the header loaded again. The dereference expects
    // caricaTestataStampa to find order 42.
    p.pannello.apri(&p.principale.finestra, *caricaTestataStampa(p.c.g, QStringLiteral("42")));
    // Esc goes to the panel itself, not to a child control.
    QTest::keyClick(&p.pannello, Qt::Key_Escape);
    // The spy is still attached, so the second leave makes the count two.
    QCOMPARE(chiuso.size(), 2);
    // cmdStampa is an exception to the restore rule: it comes back enabled even though it was
    // disabled before opening.
    QVERIFY(p.principale.bottoni["cmdStampa"]->isEnabled());
}

void TestFrmStampa::pagineEZoom()
{
    Pannello p;
    // Shown without a parent window, so paging and zoom act on a visible preview.
    p.pannello.show();
    QVERIFY(p.pannello.mostraOrdine(QStringLiteral("42")));
    // The preview's pages count from 1.
    auto* vsp = p.pannello.anteprima();
    auto* etichetta = p.pannello.findChild<QLabel*>(QStringLiteral("lblPagina"));
    const int n = vsp->pageCount();
    // On the first page "previous" is disabled.
    QVERIFY(!bottone(p.pannello, "cmdPaginaPrecedente")->isEnabled());
    QTest::mouseClick(bottone(p.pannello, "cmdPaginaSuccessiva"), Qt::LeftButton);
    QCOMPARE(vsp->currentPage(), 2);
    QCOMPARE(etichetta->text(), QStringLiteral("Pagina 2 di %1").arg(n));
    // PageDown on the panel does the same as the "next" button.
    QTest::keyClick(&p.pannello, Qt::Key_PageDown);
    QCOMPARE(vsp->currentPage(), 3);
    QTest::keyClick(&p.pannello, Qt::Key_PageDown); // past the last page it stays there
    // With exactly three pages the second PageDown stays on page 3. Otherwise it reaches page 4.
    QCOMPARE(vsp->currentPage(), std::min(4, n));
    // Walks to the last page, where "next" must be disabled.
    while (vsp->currentPage() < n)
        QTest::mouseClick(bottone(p.pannello, "cmdPaginaSuccessiva"), Qt::LeftButton);
    QVERIFY(!bottone(p.pannello, "cmdPaginaSuccessiva")->isEnabled());
    QTest::mouseClick(bottone(p.pannello, "cmdPaginaPrecedente"), Qt::LeftButton);
    QCOMPARE(vsp->currentPage(), n - 1);

    // Baseline zoom. One step in and two steps out must land below it, so each step changes the
    // factor.
    const qreal zoom = vsp->zoomFactor();
    QTest::mouseClick(bottone(p.pannello, "cmdZoomPiu"), Qt::LeftButton);
    QVERIFY(vsp->zoomFactor() > zoom);
    QTest::mouseClick(bottone(p.pannello, "cmdZoomMeno"), Qt::LeftButton);
    QTest::mouseClick(bottone(p.pannello, "cmdZoomMeno"), Qt::LeftButton);
    QVERIFY(vsp->zoomFactor() < zoom);
}

void TestFrmStampa::pdfEPosta()
{
    Pannello p;
    QVERIFY(p.pannello.mostraOrdine(QStringLiteral("42")));
    // The PDF goes to dataDir/pdf, named after the six-digit order number.
    const QString atteso = p.c.g.dataDir + QStringLiteral("/pdf/000042.pdf");
    QCOMPARE(p.pannello.percorsoPdf(), atteso);

    // No to the mail question: the file is there, no mail program.
    MessageBox::setNextAnswer(QMessageBox::No);
    // The file is written before the question is asked, so it exists even when the answer is No.
    QTest::mouseClick(bottone(p.pannello, "cmdPdf"), Qt::LeftButton);
    QVERIFY(QFile::exists(atteso));
    QCOMPARE(numeroPagineDelPdf(atteso), p.pannello.documento()->numeroPagine());
    // The question is the only message, and it names the written file.
    QCOMPARE(MessageBox::history().size(), 1);
    QCOMPARE(MessageBox::history().constLast().icon, MessageBox::Question);
    QVERIFY(MessageBox::history().constLast().text.contains(atteso));
    QVERIFY(p.avviati.isEmpty());

    // Yes: the mail program with the file attached; written again over the old one.
    MessageBox::setNextAnswer(QMessageBox::Yes);
    // A second write replaces the existing file, and Yes starts the mail program once.
    QTest::mouseClick(bottone(p.pannello, "cmdPdf"), Qt::LeftButton);
    QCOMPARE(p.avviati.size(), 1);
    // The program is xdg-email, with the file passed after --attach.
    QCOMPARE(p.avviati[0].first, QStringLiteral("xdg-email"));
    QCOMPARE(p.avviati[0].second, (QStringList{QStringLiteral("--attach"), atteso}));

    // A mail program that cannot start is told, in the language in force.
    p.c.g.gLingua = QStringLiteral("IN");
    p.avvioRiesce = false;
    MessageBox::clearHistory();
    MessageBox::setNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(bottone(p.pannello, "cmdPdf"), Qt::LeftButton);
    // Two messages: the mail question, then the critical one about the launch.
    QCOMPARE(MessageBox::history().size(), 2);
    QCOMPARE(MessageBox::history().constLast().icon, MessageBox::Critical);
    QCOMPARE(MessageBox::history().constLast().text, QStringLiteral("Cannot open the mail program (xdg-email)."));

    // The pdf folder cannot be made: told, nothing claimed.
    MessageBox::clearHistory();
    // The pdf folder is removed and a plain file takes its name, so the folder cannot be created
    // again.
    QVERIFY(QDir(p.c.g.dataDir + QStringLiteral("/pdf")).removeRecursively());
    QFile blocco(p.c.g.dataDir + QStringLiteral("/pdf"));
    QVERIFY(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    // scriviPdf returns an empty path when it cannot write, and it shows one message.
    QCOMPARE(p.pannello.scriviPdf(), QString());
    QCOMPARE(MessageBox::history().size(), 1);
    QVERIFY(MessageBox::history().constFirst().text.startsWith(QStringLiteral("Cannot write the PDF")));
}

void TestFrmStampa::stampante()
{
    Pannello p;
    QVERIFY(p.pannello.mostraOrdine(QStringLiteral("42")));
    // A file in the fixture's temporary folder, where the fake dialog sends the print.
    const QString uscita = p.c.tmp.filePath(QStringLiteral("stampante.pdf"));
    // The first click behaves as if the dialog was cancelled.
    bool annulla = true;
    int chiamate = 0;
    // Replaces the print dialog. Returning false means nothing is printed. A wrong page range or
    // paper also returns false, so the page-count check after the second click fails.
    p.pannello.setDialogoStampa([&](QPrinter& printer, QWidget*) {
        ++chiamate;
        // The dialog is offered the whole document on the document's paper.
        if (printer.fromPage() != 1 || printer.toPage() != p.pannello.documento()->numeroPagine())
            return false;
        if (printer.pageLayout().pageSize().id() != p.pannello.documento()->carta().id())
            return false;
        // Sends the print to a PDF file instead of a printer, so its pages can be counted.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(uscita);
        // True means go on and print.
        return !annulla;
    });
    QTest::mouseClick(bottone(p.pannello, "cmdStampaStampante"), Qt::LeftButton);
    QCOMPARE(chiamate, 1);
    // A cancelled dialog leaves no output file.
    QVERIFY(!QFile::exists(uscita)); // cancelled: nothing printed
    annulla = false;
    QTest::mouseClick(bottone(p.pannello, "cmdStampaStampante"), Qt::LeftButton);
    QCOMPARE(chiamate, 2);
    QCOMPARE(numeroPagineDelPdf(uscita), p.pannello.documento()->numeroPagine());
}

void TestFrmStampa::ordineInesistente()
{
    Pannello p;
    const QMap<QString, bool> prima = p.principale.stato();
    // An order that is not stored gives false and a critical message with the number padded to six
    // digits.
    QVERIFY(!p.pannello.mostraOrdine(QStringLiteral("999"), &p.principale.finestra));
    QCOMPARE(MessageBox::history().size(), 1);
    QCOMPARE(MessageBox::history().constFirst().icon, MessageBox::Critical);
    QCOMPARE(MessageBox::history().constFirst().text, QStringLiteral("Ordine 000999 inesistente"));
    // A failed open leaves the main window's commands exactly as they were and builds no document.
    QCOMPARE(p.principale.stato(), prima);
    QVERIFY(!p.pannello.documento());
}

// A warning about the data is told for each order opened, once: building the same order again
// does not repeat it.
void TestFrmStampa::avvisoPerOgniOrdine()
{
    Pannello p;
    // A second order, 000043, with one row, so two different orders can be opened in turn.
    p.c.ordine(QStringLiteral("000043"), {Riga{QStringLiteral("AB120"), QStringLiteral("001"), {QStringLiteral("1")}, 10}});
    // Without the conditions file every build has a data warning.
    QVERIFY(QFile::remove(p.c.g.file(QStringLiteral("condizioni.rtf"))));
    QVERIFY(p.pannello.mostraOrdine(QStringLiteral("42")));
    QCOMPARE(MessageBox::history().size(), 1);
    // Rebuilding the same order adds no second warning.
    QTest::mouseClick(bottone(p.pannello, "cmdAvviaStampa"), Qt::LeftButton);
    QCOMPARE(MessageBox::history().size(), 1);
    // Another order warns again, and so does going back to 42: the count is kept per opening, not
    // per order number.
    QVERIFY(p.pannello.mostraOrdine(QStringLiteral("43")));
    QCOMPARE(MessageBox::history().size(), 2);
    QVERIFY(p.pannello.mostraOrdine(QStringLiteral("42")));
    QCOMPARE(MessageBox::history().size(), 3);
    // Each warning carries both the Italian and the English wording.
    for (const MessageBox::Shown& avviso : MessageBox::history()) {
        QCOMPARE(avviso.icon, MessageBox::Warning);
        QVERIFY(avviso.text.contains(QStringLiteral("manca o non è leggibile")));
        QVERIFY(avviso.text.contains(QStringLiteral("is missing or unreadable")));
    }
    // The warning does not stop the document from being built.
    QVERIFY(p.pannello.documento()->numeroPagine() >= 3); // printed all the same
}

// Rows that cannot be read (the database locked by another program, a damaged table) give no
// document: the panel says why every time, offers no printing, and prints again once they can be read.
void TestFrmStampa::righeIlleggibili()
{
    Pannello p;
    // The first build succeeds, so the failures that follow replace an existing document.
    QVERIFY(p.pannello.mostraOrdine(QStringLiteral("42"), &p.principale.finestra));
    QVERIFY(p.pannello.documento());
    auto* attendere = p.pannello.findChild<QLabel*>(QStringLiteral("lblAttendere"));
    QVERIFY(attendere);
    {
        // Another program holds the order database for writing.
        Database blocco(p.c.g.fileOrdini());
        // SQLite's exclusive transaction keeps other connections from reading until ROLLBACK, so
        // the panel's read of the rows fails.
        blocco.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        // Two attempts show the error is reported on every rebuild, not once per order.
        for (int volta = 1; volta <= 2; ++volta) {
            QTest::mouseClick(bottone(p.pannello, "cmdAvviaStampa"), Qt::LeftButton);
            // Each failed build adds exactly one message.
            QCOMPARE(MessageBox::history().size(), volta);
            const MessageBox::Shown& errore = MessageBox::history().constLast();
            QCOMPARE(errore.icon, MessageBox::Critical);
            // The fixed prefix carries the padded number, and the rest is the reason, which is not
            // checked.
            QVERIFY2(errore.text.startsWith(QStringLiteral("Impossibile leggere le righe dell'ordine 000042: ")),
                     qPrintable(errore.text));
            QVERIFY(!p.pannello.documento());
            QVERIFY(p.pannello.anteprima()->isHidden());
            // isVisibleTo checks the label relative to the panel, whether or not the panel itself
            // is on screen.
            QVERIFY(attendere->isVisibleTo(&p.pannello));
            // The wait label repeats the error text in place of the preview.
            QCOMPARE(attendere->text(), errore.text);
            QVERIFY(!bottone(p.pannello, "cmdStampaStampante")->isEnabled());
            QVERIFY(!bottone(p.pannello, "cmdPdf")->isEnabled());
            // Only "Anteprima" stays enabled, so the agent can retry.
            QVERIFY(bottone(p.pannello, "cmdAvviaStampa")->isEnabled());
            // Without a document there is nothing to write.
            QVERIFY(p.pannello.scriviPdf().isEmpty());
        }
        const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots/print");
        QDir().mkpath(dir);
        QVERIFY(p.pannello.grab().save(dir + QStringLiteral("/frmStampa-righe-illeggibili.png")));
        // Releases the lock. The connection closes when the block ends.
        blocco.execute(QStringLiteral("ROLLBACK"));
    }
    // The same button now builds again. The history stays at two, so a successful build adds no
    // message.
    QTest::mouseClick(bottone(p.pannello, "cmdAvviaStampa"), Qt::LeftButton);
    QCOMPARE(MessageBox::history().size(), 2);
    QVERIFY(p.pannello.documento());
    QVERIFY(!p.pannello.anteprima()->isHidden());
    QVERIFY(bottone(p.pannello, "cmdPdf")->isEnabled());

    // A damaged table says so as well.
    Database(p.c.g.fileOrdini()).execute(QStringLiteral("DROP TABLE ORDNETC"));
    // A dropped table is one more unreadable case and gives the third message.
    QTest::mouseClick(bottone(p.pannello, "cmdAvviaStampa"), Qt::LeftButton);
    QCOMPARE(MessageBox::history().size(), 3);
    QVERIFY(!p.pannello.documento());
    // "Annulla" still gives the main window its commands back.
    const QMap<QString, bool> bloccati = p.principale.stato();
    // Even with no document, "Annulla" hands the commands back, so the state differs from the
    // blocked snapshot.
    QTest::mouseClick(bottone(p.pannello, "FlatButton2"), Qt::LeftButton);
    QVERIFY(p.principale.stato() != bloccati);
}

// The main window hosts the panel in its "frmStampa" place; its cmdStampa opens it with the order of
// the header and "Annulla" gives the order commands back as they were.
void TestFrmStampa::nelMenu()
{
    // A folder with order 000042 only, opened through the real window set instead of the fake main
    // window.
    Cartella c;
    c.ordine(QStringLiteral("000042"), c.righeSessanta());
    MessageBox::autoAnswer(true);
    MessageBox::clearHistory();
    Finestre finestre(c.g);
    // Builds and links the real windows, including the menu's print place.
    componiFinestre(finestre, c.g);
    frmMenu* menu = finestre.menu();
    QVERIFY(menu);
    // The menu's placeholder for the print panel. The panel must be its child.
    QWidget* posto = menu->pannello(QStringLiteral("frmStampa"));
    QVERIFY(menu->stampa() && menu->stampa()->parentWidget() == posto);
    menu->show();

    // An order opened from the archive: its number in the header, cmdStampa shown and enabled.
    menu->findChild<QLineEdit*>(QStringLiteral("txtNordine"))->setText(QStringLiteral("000042"));
    // The states the commands had before printing, compared after "Annulla".
    QMap<QString, bool> prima;
    bool acceso = false;
    for (const QString& nome : frmStampa::comandiBloccati()) {
        auto* b = menu->findChild<FlatButton*>(nome);
        QVERIFY2(b, qPrintable(nome));
        // The assignment flips acceso before it is passed, so the commands alternate enabled and
        // disabled, starting with enabled.
        b->setEnabled(acceso = !acceso);
        prima.insert(nome, b->isEnabled());
    }
    FlatButton* cmdStampa = menu->findChild<FlatButton*>(QStringLiteral("cmdStampa"));
    // cmdStampa is shown and enabled as it is after an order is opened from the archive.
    cmdStampa->show();
    cmdStampa->setEnabled(true);
    // cmdStampa opens the panel with the number in the header.
    QTest::mouseClick(cmdStampa, Qt::LeftButton);
    QVERIFY(posto->isVisible());
    QCOMPARE(menu->stampa()->anteprima()->pageCount(), menu->stampa()->documento()->numeroPagine());
    // The first page carries the header's order number.
    QVERIFY(menu->stampa()->documento()->testoPagina(0).contains(QStringLiteral("000042")));
    // cmdStampa is disabled together with the blocked commands while the panel is open.
    QVERIFY(!cmdStampa->isEnabled());
    for (const QString& nome : frmStampa::comandiBloccati())
        QVERIFY2(!menu->findChild<FlatButton*>(nome)->isEnabled(), qPrintable(nome));
    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots/print");
    QDir().mkpath(dir);
    QVERIFY(menu->grab().save(dir + QStringLiteral("/frmMenu-stampa.png")));

    // Leaving through the menu's own panel.
    QTest::mouseClick(bottone(*menu->stampa(), "FlatButton2"), Qt::LeftButton);
    QVERIFY(!posto->isVisible());
    // cmdStampa comes back enabled, and every other command gets its alternating state back.
    QVERIFY(cmdStampa->isEnabled());
    for (const QString& nome : frmStampa::comandiBloccati())
        QCOMPARE(menu->findChild<FlatButton*>(nome)->isEnabled(), prima[nome]);

    // A number with no stored order: stampaOrdine returns false and the place stays hidden.
    QVERIFY(!menu->stampaOrdine(QStringLiteral("31337")));
    QVERIFY(!posto->isVisible());
    menu->hide();
}

QTEST_MAIN(TestFrmStampa)
#include "tst_frmstampa.moc"
