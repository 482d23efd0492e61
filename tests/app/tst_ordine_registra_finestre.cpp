// Order entry through the real windows, by keyboard: the row commands, the check before the summary,
// "Registra", "Salva", "Annulla" and "Esci".
#include "FlatButton.h"
#include "ToolTipControl.h"
#include "data/CopiaLavoro.h"
#include "data/Database.h"
#include "orders/ComandiOrdine.h"
#include "orders/CorpoOrdine.h"
#include "orders/GrigliaRighe.h"
#include "orders/ModelloRighe.h"
#include "orders/OrdineInCorso.h"
#include "orders/RiepilogoOrdine.h"
#include "orders/TestataOrdine.h"
#include "Composizione.h"
#include "shell/Finestre.h"
#include "ui/FlexGrid.h"
#include "ui/MessageBox.h"
#include "ui/Ricerca.h"
#include "shell/frmMenu.h"
#include "ui/frmZoom.h"

#include "OrdineFixture.h"
#include "RegistraFixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <QFileInfo>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <memory>

using namespace registratest;
using ordinetest::digita;
using ordinetest::messaggi;
using ordinetest::schermata;
using ordinetest::tasto;

namespace {

// QVERIFY in a helper records the failure and returns from the helper only, so the caller keeps
// running after a null widget.
void clic(QWidget* w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The main window of one run over a private data folder, with the order panels.
struct Banco
{
    // Declared first, so it is destroyed last, after the windows that hold a reference to its
    // globals c.g.
    Cartella c;
    // Owns every window; the raw panel pointers below point into it and are valid only while it
    // lives.
    std::unique_ptr<Finestre> finestre;
    // Set only if construction gets past the window checks; the destructor tests it before hiding.
    frmMenu* menu = nullptr;
    OrdineInCorso* ordine = nullptr;
    CorpoOrdine* corpo = nullptr;
    RiepilogoOrdine* riepilogo = nullptr;
    GrigliaRighe* griglia = nullptr;

    // "IT" is the default; the tests pass "IN" to get the English texts.
    explicit Banco(const QString& lingua = QStringLiteral("IT"))
    {
        // Writes the settings row before the windows exist, so they read this company, agent,
        // season and language; the Ditta '01' shows up later in stored orders (for example
        // "000002|01").
        Database(c.ordini()).execute(
            QStringLiteral("UPDATE settaggi SET Ditta='01', Agente='A1', Stagione='PE27', Lingua=?1"), {lingua});
        // Keeps the in-memory language in step with the value just written to the settings table.
        c.g.gLingua = lingua;
        // Automatic answers keep every box non-blocking; history is cleared before the windows are
        // built.
        MessageBox::autoAnswer(true);
        MessageBox::clearHistory();
        // The header lookups answer with the customer, price list and delivery of the fixture.
        Ricerca::setRisponditore([](Globali& g, const Ricerca::Apertura& a) {
            if (a.kind == QLatin1String("clienti")) {
                g.gValoreZoom = QStringLiteral("C001");
                g.gDescrizioneZoom = QStringLiteral("Rossi Abbigliamento");
            } else if (a.kind == QLatin1String("listino")) {
                g.gValoreZoom = QStringLiteral("0006");
                g.gDescrizioneZoom = QStringLiteral("Listino base");
            } else if (a.kind == QLatin1String("consegna")) {
                g.gValoreZoom = QStringLiteral("C1");
                g.gDescrizioneZoom = QStringLiteral("Gennaio 2027");
            } else {
                return false;
            }
            return true;
        });
        // Built only after the settings row and the lookup responder are in place, since the
        // windows read both.
        finestre = std::make_unique<Finestre>(c.g);
        componiFinestre(*finestre, c.g);
        menu = finestre->menu();
        // A fixed size gives every run the same layout for the geometry checks and the
        // screenshots.
        menu->resize(1200, 760);
        menu->show();
        menu->activateWindow();
        // If the window is never exposed, QVERIFY leaves the constructor here and the panel
        // pointers stay null.
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        ordine = menu->ordine();
        corpo = ordine->corpo();
        riepilogo = ordine->riepilogo();
        griglia = corpo->grdDati;
    }
    // Clearing the responder keeps these canned answers from reaching a later Banco or test.
    ~Banco()
    {
        Ricerca::setRisponditore({});
        if (menu)
            menu->hide();
    }

    // "Nuovo Ordine", the header filled through its lookups, "Ordine".
    void nuovoOrdine()
    {
        // Opens a new order, then answers the three header lookups through the responder set in
        // the constructor.
        ordine->nuovoOrdine();
        for (const char* tipo : {"consegna", "clienti", "listino"})
            ordine->apriRicerca(QString::fromLatin1(tipo));
        // "Ordine" moves to the rows panel; QTRY_VERIFY then waits until the grid has taken the
        // keyboard.
        clic(ordine->cmdOrdine);
        QVERIFY(corpo->isVisible());
        QTRY_VERIFY(griglia->hasFocus());
    }

    // Back on the main window once a modal dialog has gone, the grid keeping the keyboard.
    void diNuovoAttiva()
    {
        // After a modal dialog closes the main window may not be active again; the wait makes key
        // presses go to the grid.
        menu->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(menu));
        QTRY_VERIFY(griglia->hasFocus());
    }

    // A row typed on the new-row line: article, Tab, colour, Tab, quantities of the first sizes
    // (Tab between them), Enter; F1 then goes back to the new-row line.
    void rigaDigitata(const QString& articolo, const QString& colore, const QStringList& quantita)
    {
        // The new-row line is the model's last row, so rowCount() - 1 lands on it however many
        // rows are already entered.
        griglia->setFocus();
        griglia->vaiA(corpo->modello()->rowCount() - 1, colArticolo);
        digita(articolo);
        tasto(Qt::Key_Tab);
        digita(colore);
        tasto(Qt::Key_Tab);
        // The Tab after the colour already stands on the first size, so Tab goes only between
        // quantities: {"1", "2"} types "1", Tab, "2".
        for (int i = 0; i < quantita.size(); ++i) {
            if (i > 0)
                tasto(Qt::Key_Tab);
            digita(quantita[i]);
        }
        // Return confirms the row into the working copy; F1 moves back to the new-row line for the
        // next call.
        tasto(Qt::Key_Return);
        tasto(Qt::Key_F1);
    }

    // Reads the model's text, the value the grid shows, not the stored value.
    QString cella(int riga, int col) const { return corpo->modello()->testo(riga, col); }
    // Counts data rows without the new-row line: after one typed row it is 1 while the cursor
    // stands on row 1.
    int righeDati() const { return corpo->modello()->righeDati(); }
    // The column list is pasted into the SQL text; rows come back in insertion order by rowid,
    // each with its columns joined by '|', as in "AB120|000001|3|10.5".
    QStringList lavoro(const QString& colonne = QStringLiteral("NETC_ARTICOLO, NETC_COLORE, TOTALEQTA, Prezzo_Uni")) const
    {
        return c.contenuto(QStringLiteral("SELECT ") + colonne + QStringLiteral(" FROM Temp_ordnetc ORDER BY rowid"));
    }
};

// Answers the colour-repeat dialog: ticks the colours by keyboard, sets the quantity option and confirms.
void quandoColori(const QStringList& codici, bool conQuantita)
{
    // Queued with a zero delay so it runs once the event loop spins inside the modal dialog opened
    // by F9; it must therefore be set up before the key is pressed.
    QTimer::singleShot(0, [codici, conQuantita] {
        frmZoom* d = nullptr;
        // Waits up to five seconds for the dialog to become the active modal widget.
        QTRY_VERIFY_WITH_TIMEOUT((d = qobject_cast<frmZoom*>(QApplication::activeModalWidget())) != nullptr, 5000);
        QVERIFY(d->modo() == frmZoom::Modo::RipetiColori);
        auto* grid = d->findChild<FlexGrid*>(QStringLiteral("flxGridZoom"));
        // Row 0 is the header; each data row is matched on the trimmed code in column 0.
        for (int r = 1; r < grid->rows(); ++r) {
            if (!codici.contains(grid->textMatrix(r, 0).trimmed()))
                continue;
            // Space toggles the current row; waiting for the highlight colour proves the tick took
            // before the next row.
            grid->setRow(r);
            QTest::keyClick(grid, Qt::Key_Space);
            QTRY_COMPARE(grid->cellBackColor(r, 0), frmZoom::coloreEvidenziato);
        }
        // Option2 is clicked only when the copies should come without the quantities.
        if (!conQuantita)
            QTest::mouseClick(d->findChild<QRadioButton*>(QStringLiteral("Option2")), Qt::LeftButton);
        clic(d->findChild<FlatButton*>(QStringLiteral("cmdInviaZoom")));
    });
}

} // namespace

class TestOrdineFinestre : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts from an empty box history; Banco clears it again while it is built.
    void init() { MessageBox::clearHistory(); }

    // Lower-case "ab120" is typed and stored as "AB120"; the row totals are 1 + 2 = 3 and 2, at
    // the fixture prices 10.5 and 4.25.
    void ordineDigitatoERegistrato()
    {
        Banco b;
        b.nuovoOrdine();
        b.rigaDigitata(QStringLiteral("ab120"), QStringLiteral("1"), {QStringLiteral("1"), QStringLiteral("2")});
        b.rigaDigitata(QStringLiteral("ab130"), QStringLiteral("1"), {QStringLiteral("2")});
        QCOMPARE(b.righeDati(), 2);
        QCOMPARE(b.lavoro(), (QStringList{"AB120|000001|3|10.5", "AB130|000001|2|4.25"}));

        // "Note" runs the check on the rows and, when it passes, shows the summary.
        clic(b.ordine->cmdNote);
        QVERIFY2(messaggi().isEmpty(), qPrintable(messaggi().join('\n')));
        QVERIFY(b.riepilogo->isVisible());
        FlexGrid* flx = b.riepilogo->flxRiepilogo;
        // A header row plus the two order rows.
        QCOMPARE(flx->rows(), 3);
        // Row amounts are quantity times price: 3 × 10.50 = 31.50 and 2 × 4.25 = 8.50.
        QCOMPARE(flx->textMatrix(1, 6), QStringLiteral("31.50"));
        QCOMPARE(flx->textMatrix(2, 6), QStringLiteral("8.50"));
        // Unit prices with two decimals, as the rows grid and the print show them; numbers on the right.
        QCOMPARE(flx->textMatrix(1, 5), QStringLiteral("10.50"));
        QCOMPARE(flx->textMatrix(2, 5), QStringLiteral("4.25"));
        for (int c : {4, 5, 6})
            QVERIFY(flx->colAlignment(c) & Qt::AlignRight);
        // Totals: 3 + 2 = 5 pieces and 31.50 + 8.50 = 40.00.
        QCOMPARE(b.riepilogo->txtTotQta->text(), QStringLiteral("5"));
        QCOMPARE(b.riepilogo->txtTotPrezzo->text(), QStringLiteral("40.00"));
        // Label41 is the wait text of the check; after a passed check it is hidden.
        QVERIFY(!b.riepilogo->Label41->isVisible());
        QVERIFY(b.riepilogo->cmdRegistra->isEnabled());

        b.riepilogo->txtNote->setFocus();
        QTest::keyClicks(b.riepilogo->txtNote, QStringLiteral("Consegna al mattino"));
        // After "Registra" the summary stays up and the typed note is left in the box.
        clic(b.riepilogo->cmdRegistra);
        QVERIFY2(messaggi().isEmpty(), qPrintable(messaggi().join('\n')));
        QVERIFY(b.riepilogo->isVisible());
        QCOMPARE(b.riepilogo->txtNote->toPlainText(), QStringLiteral("Consegna al mattino"));
        // contenuto joins each record's columns with '|'; payment and the other flags come from
        // the fixture, not from typing.
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT NETT_RIFORDINE, NETT_CLIENTE, ORDNETT_LISTINO, ORDNETT_PAGAMENTO, "
                                              "Desc_Cliente, Consegna, InviaAVelmar, FlagParziale FROM ORDNETT")),
                 QStringList{"000001|C001|0006|P30|Rossi Abbigliamento|Gennaio 2027|1|0"});
        // The second size of AB130 is empty since one quantity was typed; both rows take the
        // delivery date of the chosen delivery as a number.
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, NETC_QTATAGLIE1, "
                                              "NETC_QTATAGLIE2, TOTALEQTA, Prezzo_Uni, NETC_DATACONSEGNA FROM ORDNETC "
                                              "ORDER BY 1")),
                 (QStringList{"0001|AB120|000001|1|2|3|10.5|" + DataANumero(QDate(2027, 1, 15)),
                              "0002|AB130|000001|2||2|4.25|" + DataANumero(QDate(2027, 1, 15))}));
        // One note record, numbered 001, its line ended by CR LF.
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT NETN_PROGRESSIVO, NETN_NOTE FROM ORDNETN")),
                 QStringList{"001|Consegna al mattino\r\n"});

        // "Registra" again replaces the stored order: still one order of that number.
        b.riepilogo->txtNote->setPlainText(QStringLiteral("Seconda nota"));
        clic(b.riepilogo->cmdRegistra);
        QVERIFY2(messaggi().isEmpty(), qPrintable(messaggi().join('\n')));
        // Still one header and two rows after the second "Registra", so the save replaces rather
        // than adds.
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETT")), QStringList{"1"});
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETC")), QStringList{"2"});
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT NETN_NOTE FROM ORDNETN")), QStringList{"Seconda nota\r\n"});
        schermata(b.menu, QStringLiteral("order-saved-it.png"));
    }

    void ordineRegistratoInglese()
    {
        // English language code "IN"; the same prices give the same total below.
        Banco b(QStringLiteral("IN"));
        b.nuovoOrdine();
        b.rigaDigitata(QStringLiteral("AB120"), QStringLiteral("2"), {QStringLiteral("3")});
        b.rigaDigitata(QStringLiteral("AB130"), QStringLiteral("1"), {QStringLiteral("1"), QStringLiteral("1")});
        clic(b.ordine->cmdNote);
        QVERIFY(b.riepilogo->isVisible());
        // 3 × 10.5 + (1 + 1) × 4.25 = 31.5 + 8.5 = 40.00, as in the Italian run.
        QCOMPARE(b.riepilogo->txtTotPrezzo->text(), QStringLiteral("40.00"));
        b.riepilogo->txtNote->setPlainText(QStringLiteral("Deliver in the morning"));
        clic(b.riepilogo->cmdRegistra);
        QVERIFY2(messaggi().isEmpty(), qPrintable(messaggi().join('\n')));
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETC")), QStringList{"2"});
        schermata(b.menu, QStringLiteral("order-saved-en.png"));
    }

    // "Registra" says which order it stored, on the panel and without a dialog; leaving right after
    // asks nothing, and "Esci" is there to leave with.
    void registraLoDice_data()
    {
        // "IN" is the English language code; conEsci picks whether the panel is left by "Esci" or
        // by "Annulla".
        QTest::addColumn<QString>("lingua");
        QTest::addColumn<QString>("detto");
        QTest::addColumn<bool>("conEsci");
        QTest::newRow("it, Annulla") << "IT" << "Ordine 000001 registrato." << false;
        QTest::newRow("en, Annulla") << "IN" << "Order 000001 saved." << false;
        QTest::newRow("it, Esci") << "IT" << "Ordine 000001 registrato." << true;
    }
    void registraLoDice()
    {
        QFETCH(QString, lingua);
        QFETCH(QString, detto);
        QFETCH(bool, conEsci);
        Banco b(lingua);
        b.nuovoOrdine();
        // Quantities 120 and 2 in the first two sizes of one row.
        b.rigaDigitata(QStringLiteral("AB120"), QStringLiteral("1"), {QStringLiteral("120"), QStringLiteral("2")});
        clic(b.ordine->cmdNote);
        QVERIFY(b.riepilogo->isVisible());
        // The outcome label is hidden until a save has happened.
        QVERIFY(!b.riepilogo->lblEsito->isVisible());
        clic(b.riepilogo->cmdRegistra);
        QVERIFY2(messaggi().isEmpty(), qPrintable(messaggi().join('\n')));
        QVERIFY(b.riepilogo->lblEsito->isVisible());
        QCOMPARE(b.riepilogo->lblEsito->text(), detto);
        // After a save the "Esci" command is shown.
        QVERIFY(b.ordine->cmdEsci->isVisible());
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETT")), QStringList{"1"});
        if (!conEsci)
            schermata(b.menu, lingua == QLatin1String("IN") ? QStringLiteral("firstday-saved-en.png")
                                                            : QStringLiteral("firstday-saved-it.png"));

        // The two branches point to different button types, so both are cast to QWidget* to give
        // ?: one type.
        clic(conEsci ? static_cast<QWidget*>(b.ordine->cmdEsci) : static_cast<QWidget*>(b.riepilogo->cmdAnnullaOrdine));
        // Leaving straight after a save asks no question, so no box at all is in the history.
        QVERIFY2(MessageBox::history().isEmpty(), qPrintable(messaggi().join('\n')));
        QVERIFY(b.menu->pannello(QStringLiteral("frmMostraMenu"))->isVisible());
        QVERIFY(!b.riepilogo->isVisible());
        // Leaving empties the working copy, while the stored order keeps its one row.
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")), QStringList{"0"});
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETC")), QStringList{"1"});
    }

    // A change after the save is work that leaving would lose: the question comes back.
    void dopoRegistraUnCambioChiede_data()
    {
        // "note" changes the note box; "row" goes back and adds a row.
        QTest::addColumn<QString>("cambio");
        QTest::newRow("note") << "note";
        QTest::newRow("row") << "row";
    }
    void dopoRegistraUnCambioChiede()
    {
        QFETCH(QString, cambio);
        Banco b;
        b.nuovoOrdine();
        b.rigaDigitata(QStringLiteral("AB120"), QStringLiteral("1"), {QStringLiteral("2")});
        clic(b.ordine->cmdNote);
        clic(b.riepilogo->cmdRegistra);
        QVERIFY(b.riepilogo->lblEsito->isVisible());
        if (cambio == QLatin1String("note")) {
            b.riepilogo->txtNote->setFocus();
            QTest::keyClicks(b.riepilogo->txtNote, QStringLiteral("Urgente"));
            // Typing into the note hides the outcome at once.
            QVERIFY(!b.riepilogo->lblEsito->isVisible());
        } else {
            clic(b.ordine->cmdOrdine);
            QVERIFY(b.corpo->isVisible());
            b.rigaDigitata(QStringLiteral("AB130"), QStringLiteral("1"), {QStringLiteral("1")});
            clic(b.ordine->cmdNote);
            QVERIFY(b.riepilogo->isVisible());
            // Coming back to the summary with a new row also hides the outcome.
            QVERIFY(!b.riepilogo->lblEsito->isVisible());
        }
        MessageBox::clearHistory();
        // Answering No to the question must leave the agent on the summary.
        MessageBox::setNextAnswer(QMessageBox::No);
        clic(b.riepilogo->cmdAnnullaOrdine);
        QCOMPARE(messaggi(), QStringList{"Le modifiche non saranno registrate! Continuare?"});
        QVERIFY(b.riepilogo->isVisible());
    }

    // "Salva" on the rows panel says so the same way, and stops saying it once a row changes.
    void salvaLoDice()
    {
        // cmdReset is "Salva" on the rows panel.
        Banco b(QStringLiteral("IN"));
        b.nuovoOrdine();
        b.rigaDigitata(QStringLiteral("AB120"), QStringLiteral("1"), {QStringLiteral("2")});
        clic(b.corpo->cmdReset);
        QVERIFY2(messaggi().isEmpty(), qPrintable(messaggi().join('\n')));
        QVERIFY(b.corpo->lblEsito->isVisible());
        QCOMPARE(b.corpo->lblEsito->text(), QStringLiteral("A copy of order 000001 was saved."));
        b.rigaDigitata(QStringLiteral("AB130"), QStringLiteral("1"), {QStringLiteral("3")});
        // Confirming a new row hides the "saved" label.
        QVERIFY(!b.corpo->lblEsito->isVisible());
    }

    // The note box keeps exactly what the agent typed: no line break of the save's own shows up in
    // it, so none can end up in front of what is typed next, stored or printed.
    void noteComeDigitate()
    {
        Banco b;
        b.nuovoOrdine();
        b.rigaDigitata(QStringLiteral("AB120"), QStringLiteral("1"), {QStringLiteral("2")});
        // "Salva" first, then the summary and "Registra" with nothing typed in the note.
        clic(b.corpo->cmdReset);
        clic(b.ordine->cmdNote);
        clic(b.riepilogo->cmdRegistra);
        QCOMPARE(b.riepilogo->txtNote->toPlainText(), QString());
        // An empty note is still stored as one record holding only the line end.
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT NETN_NOTE FROM ORDNETN")), QStringList{"\r\n"});
        // The agent clicks into the box, below what it shows, and types two lines.
        b.riepilogo->txtNote->setFocus();
        // The cursor goes to the end of what the box shows before typing.
        b.riepilogo->txtNote->moveCursor(QTextCursor::End);
        QTest::keyClicks(b.riepilogo->txtNote, QStringLiteral("Prima riga"));
        QTest::keyClick(b.riepilogo->txtNote, Qt::Key_Return);
        QTest::keyClicks(b.riepilogo->txtNote, QStringLiteral("Seconda"));
        clic(b.riepilogo->cmdRegistra);
        // The box shows the two lines joined by a single \n, each stored as its own record ended
        // by CR LF.
        QCOMPARE(b.riepilogo->txtNote->toPlainText(), QStringLiteral("Prima riga\nSeconda"));
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT NETN_NOTE FROM ORDNETN ORDER BY NETN_PROGRESSIVO")),
                 (QStringList{"Prima riga\r\n", "Seconda\r\n"}));
        // Saved again unchanged: the same records.
        clic(b.riepilogo->cmdRegistra);
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT NETN_NOTE FROM ORDNETN ORDER BY NETN_PROGRESSIVO")),
                 (QStringList{"Prima riga\r\n", "Seconda\r\n"}));
        // Leaves the order so it can be opened again from the archive.
        clic(b.riepilogo->cmdAnnullaOrdine);
        // Opened again from the archive: the same two lines, no empty one between or after them.
        QVERIFY(b.ordine->mostraOrdineArchiviato(QStringLiteral("000001")));
        QCOMPARE(b.riepilogo->txtNote->toPlainText(), QStringLiteral("Prima riga\nSeconda"));
    }

    // While the rows are checked the wait text stands where the summary grid will be; the totals
    // and the note box keep their places instead of jumping around it.
    void attesaDelControlloAlSuoPosto()
    {
        Banco b;
        b.nuovoOrdine();
        b.rigaDigitata(QStringLiteral("AB120"), QStringLiteral("1"), {QStringLiteral("2")});
        clic(b.ordine->cmdNote);
        QVERIFY(b.riepilogo->isVisible());
        // Places taken from a passed check, used below as the reference for the failing one.
        const QRect griglia = b.riepilogo->flxRiepilogo->geometry();
        const QPoint note = b.riepilogo->txtNote->mapTo(b.riepilogo, QPoint());
        // Back to the rows panel before the working copy is changed behind the grid.
        clic(b.ordine->cmdOrdine);
        // A wrong description stops the check with its message: that moment is looked at.
        Database(b.c.ordini()).execute(QStringLiteral("UPDATE Temp_ordnetc SET DESC_ART = 'Altro'"));
        // Called after the direct SQL change and before "Note", so the check that follows runs on
        // the changed rows.
        b.corpo->lega(CorpoOrdine::Legame::Nuovo);
        bool visto = false, pannello = false, attesa = false, grigliaNascosta = false, totaliNascosti = false;
        QRect posto;
        QPoint noteAllora;
        // The answerer runs while the error box is up, in the middle of the check, so it records
        // the summary as it stands then; processEvents lets pending paints land before the window
        // is grabbed.
        MessageBox::setAnswerer([&](const MessageBox::Shown&) {
            RiepilogoOrdine* r = b.riepilogo;
            visto = true;
            pannello = r->isVisible();
            attesa = r->Label41->isVisible();
            grigliaNascosta = !r->flxRiepilogo->isVisible();
            totaliNascosti = !r->txtTotQta->isVisible();
            posto = r->Label41->geometry();
            noteAllora = r->txtNote->mapTo(r, QPoint());
            QCoreApplication::processEvents();
            r->window()->grab().save(ordinetest::cartellaSchermate() + QStringLiteral("/summary-checking.png"));
            return QMessageBox::Ok;
        });
        clic(b.ordine->cmdNote);
        // Reset so later boxes go back to the automatic answers.
        MessageBox::setAnswerer({});
        QVERIFY(visto);
        QVERIFY(pannello);
        QVERIFY(attesa);
        QVERIFY(grigliaNascosta);
        QVERIFY(totaliNascosti);
        // The wait text must sit inside where the grid stood after a passed check; on failure its
        // rectangle is printed.
        QVERIFY2(griglia.contains(posto), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(posto.x()).arg(posto.y()).arg(posto.width()).arg(posto.height())));
        QCOMPARE(noteAllora, note);
        // The failed check returns to the rows panel and hides the wait text again.
        QVERIFY(b.corpo->isVisible());
        QVERIFY(!b.riepilogo->Label41->isVisible());
    }

    void comandiDiRiga()
    {
        Banco b;
        b.nuovoOrdine();
        // Quantities 3, empty, 4 in the first three sizes, total 7.
        b.rigaDigitata(QStringLiteral("AB120"), QStringLiteral("1"), {QStringLiteral("3"), QString(), QStringLiteral("4")});
        QCOMPARE(b.righeDati(), 1);

        // F2 three times on the new row: article, colour, quantities of the row above.
        QCOMPARE(b.griglia->rigaCorrente(), 1);
        // Each F2 copies the next cell from the row above: first the article, moving to the
        // colour, whose cell is still empty.
        tasto(Qt::Key_F2);
        QCOMPARE(b.cella(1, colArticolo), QStringLiteral("AB120"));
        QVERIFY(b.cella(1, colColore).isEmpty());
        QCOMPARE(b.griglia->colonnaCorrente(), colColore);
        QCOMPARE(b.corpo->txtDescArticolo->text(), QStringLiteral("Giacca lana"));
        tasto(Qt::Key_F2);
        QCOMPARE(b.cella(1, colColore), QStringLiteral("000001"));
        QCOMPARE(b.corpo->txtDescColore->text(), QStringLiteral("Nero"));
        // The third F2 copies the quantities, with the empty middle size kept empty and the total
        // 3 + 4 = 7.
        tasto(Qt::Key_F2);
        QCOMPARE(b.cella(1, colPrimaTaglia), QStringLiteral("3"));
        QVERIFY(b.cella(1, colPrimaTaglia + 1).isEmpty());
        QCOMPARE(b.cella(1, colPrimaTaglia + 2), QStringLiteral("4"));
        QCOMPARE(b.cella(1, colTotale), QStringLiteral("7"));
        tasto(Qt::Key_Return);
        QVERIFY2(messaggi().isEmpty(), qPrintable(messaggi().join('\n')));
        // Return confirms, giving two identical rows.
        QCOMPARE(b.lavoro(), (QStringList{"AB120|000001|7|10.5", "AB120|000001|7|10.5"}));

        // F4 on the last row: a duplicate at the end, the cursor on it.
        b.griglia->vaiA(1, colArticolo);
        tasto(Qt::Key_F4);
        QCOMPARE(b.righeDati(), 3);
        QCOMPARE(b.griglia->rigaCorrente(), 2);
        QCOMPARE(b.lavoro(QStringLiteral("NETC_ARTICOLO, NETC_QTATAGLIE1, NETC_QTATAGLIE3, TOTALEQTA")),
                 (QStringList{"AB120|3|4|7", "AB120|3|4|7", "AB120|3|4|7"}));
        // Higher up F4 is refused.
        b.griglia->vaiA(1, colArticolo);
        tasto(Qt::Key_F4);
        QCOMPARE(messaggi(), QStringList{"Funzione valida solo per l'ultima riga inserita !"});
        QCOMPARE(b.righeDati(), 3);
        MessageBox::clearHistory();
        // On the first row nothing happens at all.
        b.griglia->vaiA(0, colArticolo);
        tasto(Qt::Key_F2);
        tasto(Qt::Key_F9);
        QVERIFY(messaggi().isEmpty());

        // F5 and Delete remove the row from the working copy.
        const qint64 seconda = b.corpo->Data1().bookmarkAt(1);
        b.griglia->vaiA(1, colArticolo);
        // F5 selects the row, Delete removes it: 3 rows down to 2.
        tasto(Qt::Key_F5);
        tasto(Qt::Key_Delete);
        QCOMPARE(b.righeDati(), 2);
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM Temp_ordnetc WHERE rowid = ?1"), {seconda}),
                 QStringList{"0"});
        // Canc shows its hint and selects; Delete then removes.
        b.griglia->vaiA(1, colArticolo);
        // The "Canc" command only shows its hint; the Delete key after it removes row 1, 2 rows
        // down to 1.
        clic(b.corpo->cmdf3);
        QCOMPARE(messaggi(),
                 QStringList{"Selezionare la riga da cancellare e premere il tasto Del o Canc della tastiera"});
        tasto(Qt::Key_Delete);
        QCOMPARE(b.righeDati(), 1);
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")), QStringList{"1"});
        MessageBox::clearHistory();

        // F9 on the new row: three colours with the quantities, then three without.
        b.griglia->vaiA(1, colArticolo);
        quandoColori({QStringLiteral("000002"), QStringLiteral("000003"), QStringLiteral("000004")}, true);
        tasto(Qt::Key_F9);
        b.diNuovoAttiva();
        QVERIFY2(messaggi().isEmpty(), qPrintable(messaggi().join('\n')));
        // The one row plus three ticked colours gives 4 rows, each with the quantities 3 and 4 of
        // the reference row.
        QCOMPARE(b.righeDati(), 4);
        QCOMPARE(b.griglia->rigaCorrente(), 3);
        QCOMPARE(b.griglia->colonnaCorrente(), 19);
        QCOMPARE(b.lavoro(QStringLiteral("NETC_COLORE, DESC_Col, NETC_QTATAGLIE1, NETC_QTATAGLIE3, TOTALEQTA")),
                 (QStringList{"000001|Nero|3|4|7", "000002|Blu|3|4|7", "000003|Grigio|3|4|7", "000004|Rosso|3|4|7"}));
        // Again from the new row, the last repeated row (000004) being the reference.
        b.griglia->vaiA(4, colArticolo);
        quandoColori({QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000003")}, false);
        tasto(Qt::Key_F9);
        QCOMPARE(b.righeDati(), 7);
        // mid(4) skips the first four rows; the three new copies have no quantities and a total of
        // 0.
        QCOMPARE(b.lavoro(QStringLiteral("NETC_COLORE, NETC_QTATAGLIE1, TOTALEQTA")).mid(4),
                 (QStringList{"000001||0", "000002||0", "000003||0"}));

        // A tip shows over the strip while the pointer rests on a command.
        QEvent entra(QEvent::Enter);
        // The Enter event is sent straight to the button, as the pointer would, without moving the
        // mouse.
        QCoreApplication::sendEvent(b.corpo->cmdf2, &entra);
        ToolTipControl* tip = b.corpo->findChild<ToolTipControl*>(QStringLiteral("ttComandiRiga"));
        QVERIFY(tip);
        QCOMPARE(tip->text(), QStringLiteral("Posizionarsi sotto la casella da copiare e premere F2"));
        // go() and show() make the tip visible at once for the screenshot instead of after its
        // delay.
        tip->go();
        tip->show();
        QVERIFY(tip->isVisible());
        schermata(b.menu, QStringLiteral("order-rowcommands-it.png"));
        QEvent esce(QEvent::Leave);
        // Leaving the button hides the tip.
        QCoreApplication::sendEvent(b.corpo->cmdf2, &esce);
        QVERIFY(!tip->isVisible());
    }

    void comandiDiRigaInglese()
    {
        Banco b(QStringLiteral("IN"));
        b.nuovoOrdine();
        // The command strip is already in English before any row is typed.
        QCOMPARE(b.corpo->cmdf2->text(), QStringLiteral("F2 Copy Down"));
        b.rigaDigitata(QStringLiteral("AB120"), QStringLiteral("1"), {QStringLiteral("2")});
        b.rigaDigitata(QStringLiteral("AB130"), QStringLiteral("1"), {QStringLiteral("1")});
        // The reference row without a price: F4 refuses in English.
        Database(b.c.ordini()).execute(QStringLiteral("UPDATE Temp_ordnetc SET Prezzo_Uni = NULL WHERE rowid = 2"));
        // The data source and the model are reloaded so the grid sees the change made behind it.
        b.corpo->Data1().refresh();
        b.corpo->modello()->ricarica();
        b.griglia->vaiA(1, colArticolo);
        tasto(Qt::Key_F4);
        QCOMPARE(messaggi(), QStringList{"Row reference data are not complete!"});
        // The refusal adds no row.
        QCOMPARE(b.righeDati(), 2);
        QEvent entra(QEvent::Enter);
        QCoreApplication::sendEvent(b.corpo->cmdf4, &entra);
        ToolTipControl* tip = b.corpo->findChild<ToolTipControl*>(QStringLiteral("ttComandiRiga"));
        tip->go();
        tip->show();
        schermata(b.menu, QStringLiteral("order-rowcommands-en.png"));
    }

    void controlloFermaSullaRigaSbagliata_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("messaggio");
        // Each case spoils rowid 2, the second typed row, in a different way.
        QTest::newRow("article") << "UPDATE Temp_ordnetc SET NETC_ARTICOLO = 'XX9' WHERE rowid = 2"
                                 << "Articolo XX9 non corretto";
        QTest::newRow("colour") << "UPDATE Temp_ordnetc SET NETC_COLORE = '000009' WHERE rowid = 2"
                                << "Colore 000009 non corretto per questo articolo AB130 !";
        QTest::newRow("no quantity") << "UPDATE Temp_ordnetc SET NETC_QTATAGLIE1 = '' WHERE rowid = 2"
                                     << "Riga non valida! Inserire almeno una quantità nel dettaglio taglie.";
    }
    void controlloFermaSullaRigaSbagliata()
    {
        QFETCH(QString, sql);
        QFETCH(QString, messaggio);
        Banco b;
        b.nuovoOrdine();
        b.rigaDigitata(QStringLiteral("AB120"), QStringLiteral("1"), {QStringLiteral("2")});
        b.rigaDigitata(QStringLiteral("AB130"), QStringLiteral("1"), {QStringLiteral("1")});
        b.rigaDigitata(QStringLiteral("AB130"), QStringLiteral("1"), {QStringLiteral("5")});
        // A price overwritten in the grid and a stale total on the first row: put right silently.
        Database(b.c.ordini()).execute(QStringLiteral("UPDATE Temp_ordnetc SET Prezzo_Uni = 1, TOTALEQTA = '9' WHERE rowid = 1"));
        // The case's change to the second row is applied after that.
        Database(b.c.ordini()).execute(sql);
        b.corpo->Data1().refresh();
        b.corpo->modello()->ricarica();
        clic(b.ordine->cmdNote);
        QVERIFY(!messaggi().isEmpty());
        // Only the first message is compared; others may follow it.
        QCOMPARE(messaggi().first(), messaggio);
        QVERIFY(b.corpo->isVisible());
        QVERIFY(!b.riepilogo->isVisible());
        // The cursor is left on row 1, the second row, the one the case spoiled.
        QCOMPARE(b.griglia->rigaCorrente(), 1);
        // Row 0 is corrected from the working data: total 2, price 10.5 from the list.
        QCOMPARE(b.cella(0, colTotale), QStringLiteral("2"));
        QCOMPARE(b.cella(0, colPrezzo), QStringLiteral("10.5"));
        // A failed check stores nothing.
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETT")), QStringList{"0"});
    }

    void ordineVuoto()
    {
        Banco b;
        b.nuovoOrdine();
        clic(b.ordine->cmdNote);
        // "Note" with no rows stops with this message and no summary.
        QCOMPARE(messaggi(), QStringList{"Ordine vuoto"});
        QVERIFY(!b.riepilogo->isVisible());
        MessageBox::clearHistory();
        clic(b.corpo->cmdReset); // nothing to save
        QVERIFY(messaggi().isEmpty());
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETT")), QStringList{"0"});
    }

    void salvaDueVolteEAnnulla()
    {
        Banco b;
        b.nuovoOrdine();
        b.rigaDigitata(QStringLiteral("AB120"), QStringLiteral("1"), {QStringLiteral("2")});
        clic(b.corpo->cmdReset);
        QVERIFY2(messaggi().isEmpty(), qPrintable(messaggi().join('\n')));
        QCOMPARE(b.corpo->lblEsito->text(), QStringLiteral("Copia dell'ordine 000001 salvata."));
        // "Salva" marks the copy as saved while the order is still being edited.
        QVERIFY(b.c.g.gCopiaSalvata);
        QVERIFY(b.c.g.gModificaInCorso);
        QVERIFY(b.corpo->isVisible());
        // Label50 stays hidden after "Salva".
        QVERIFY(!b.corpo->Label50->isVisible());
        b.rigaDigitata(QStringLiteral("AB130"), QStringLiteral("1"), {QStringLiteral("3")});
        clic(b.corpo->cmdReset);
        QVERIFY2(messaggi().isEmpty(), qPrintable(messaggi().join('\n')));
        // A second "Salva" replaces the stored copy: still one header, now with both rows.
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETT")), QStringList{"1"});
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT NETC_ARTICOLO FROM ORDNETC ORDER BY NETC_PROGRESSIVO")),
                 (QStringList{"AB120", "AB130"}));

        clic(b.ordine->cmdNote);
        QVERIFY(b.riepilogo->isVisible());
        clic(b.riepilogo->cmdAnnullaOrdine);
        // With a saved copy "Annulla" only informs where to delete it, then leaves anyway.
        QCOMPARE(messaggi(), QStringList{"Una copia dell'ordine è già stata salvata. Per eliminarla andare in Mostra "
                                              "Ordine, selezionare l'ordine e premere CANCELLA"});
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")), QStringList{"0"});
        // The working copy is emptied; the two stored rows remain.
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETC")), QStringList{"2"});
        QVERIFY(b.menu->pannello(QStringLiteral("frmMostraMenu"))->isVisible());
        QVERIFY(!b.riepilogo->isVisible());
        QVERIFY(!b.ordine->cmdNote->isVisible());
    }

    void annullaChiede()
    {
        Banco b(QStringLiteral("IN"));
        b.nuovoOrdine();
        b.rigaDigitata(QStringLiteral("AB120"), QStringLiteral("1"), {QStringLiteral("2")});
        clic(b.ordine->cmdNote);
        // No keeps the summary and the working row.
        MessageBox::setNextAnswer(QMessageBox::No);
        clic(b.riepilogo->cmdAnnullaOrdine);
        QCOMPARE(MessageBox::history().size(), 1);
        // The English box uses the title "Attention".
        QCOMPARE(MessageBox::history().first().title, QStringLiteral("Attention"));
        QCOMPARE(MessageBox::history().first().text, QStringLiteral("Modified data won't be saved! Do you want to continue?"));
        QVERIFY(b.riepilogo->isVisible());
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")), QStringList{"1"});
        // Yes leaves the order and empties the working copy.
        MessageBox::setNextAnswer(QMessageBox::Yes);
        clic(b.riepilogo->cmdAnnullaOrdine);
        QVERIFY(!b.riepilogo->isVisible());
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")), QStringList{"0"});
    }

    void esci_data()
    {
        QTest::addColumn<bool>("salvato");
        QTest::addColumn<bool>("risposta");
        // salvato: whether "Salva" ran first; risposta: the answer given to the box.
        QTest::newRow("changes, stay") << false << false;
        QTest::newRow("changes, leave") << false << true;
        QTest::newRow("copy saved") << true << true;
    }
    void esci()
    {
        QFETCH(bool, salvato);
        QFETCH(bool, risposta);
        Banco b;
        b.nuovoOrdine();
        b.rigaDigitata(QStringLiteral("AB120"), QStringLiteral("1"), {QStringLiteral("2")});
        if (salvato)
            clic(b.corpo->cmdReset);
        MessageBox::clearHistory();
        // The answer is queued before "Esci", so it goes to the box raised by that click.
        MessageBox::setNextAnswer(risposta ? QMessageBox::Yes : QMessageBox::No);
        clic(b.ordine->cmdEsci);
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().first().text,
                 salvato ? QStringLiteral("Una copia dell'ordine è già stata salvata. Per eliminarla andare in Mostra "
                                          "Ordine, selezionare l'ordine e premere CANCELLA")
                         : QStringLiteral("Le modifiche non saranno registrate! Uscire?"));
        // With a saved copy the box only informs, default Ok; otherwise it asks with No as
        // default.
        QCOMPARE(MessageBox::history().first().defaultButton, salvato ? QMessageBox::Ok : QMessageBox::No);
        // The rows panel stays only when the answer was No.
        QCOMPARE(b.corpo->isVisible(), !risposta);
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")),
                 QStringList{risposta ? "0" : "1"});
        // Only the "Salva" case leaves a stored order behind.
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETT")), QStringList{salvato ? "1" : "0"});
        // Any leave clears the editing flag.
        if (risposta)
            QVERIFY(!b.c.g.gModificaInCorso);
    }

    void discoPienoAllaRegistrazione()
    {
        // The disk fills up during the save: the agent is told, stays on the summary, and both the
        // stored copy before it and the rows typed are whole.
        Banco b(QStringLiteral("IN"));
        b.nuovoOrdine();
        b.rigaDigitata(QStringLiteral("AB120"), QStringLiteral("1"), {QStringLiteral("2")});
        clic(b.corpo->cmdReset);
        QVERIFY(messaggi().isEmpty());
        // Stored copy from "Salva", compared below to prove the failed save did not touch it.
        const QStringList prima = b.c.ordine(QStringLiteral("000001"));
        {
            // 300 more rows in one transaction make the next save write well past the file's
            // current size.
            Database db(b.c.ordini());
            Database::Transaction tx(db);
            for (int i = 0; i < 300; ++i)
                db.execute(QStringLiteral("INSERT INTO Temp_ordnetc (NETC_ARTICOLO, NETC_COLORE, DESC_ART, DESC_Col, "
                                          "NETC_QTATAGLIE1, TOTALEQTA, Prezzo_Uni) "
                                          "VALUES ('AB120', '000001', 'Giacca lana', 'Nero', '1', '1', 10.5)"));
            tx.commit();
        }
        // The data source and the model are reloaded so the check and the summary see the 301
        // rows.
        b.corpo->Data1().refresh();
        b.corpo->modello()->ricarica();
        clic(b.ordine->cmdNote);
        QVERIFY(b.riepilogo->isVisible());
        // Working rows after the check, compared below to prove the failed save kept them whole.
        const QStringList lavoro = b.c.lavoro();

        struct rlimit vecchio {};
        getrlimit(RLIMIT_FSIZE, &vecchio);
        // SIGXFSZ is ignored because its default action ends the process; ignored, a write past
        // the limit fails with an error instead.
        const auto gestore = signal(SIGXFSZ, SIG_IGN);
        struct rlimit piccolo = vecchio;
        piccolo.rlim_cur = static_cast<rlim_t>(QFileInfo(b.c.ordini()).size());
        // The file-size limit is set to the file's current size, so any write that grows the file
        // fails.
        setrlimit(RLIMIT_FSIZE, &piccolo);
        clic(b.riepilogo->cmdRegistra);
        // Limit and handler are restored right after the click, before anything else writes.
        setrlimit(RLIMIT_FSIZE, &vecchio);
        signal(SIGXFSZ, gestore);

        QCOMPARE(messaggi().size(), 1);
        QVERIFY2(messaggi().first().startsWith(QStringLiteral("Error while saving order 000001: the order has not been saved")),
                 qPrintable(messaggi().first()));
        QCOMPARE(MessageBox::history().first().icon, MessageBox::Critical);
        QVERIFY(b.riepilogo->isVisible());
        QCOMPARE(b.c.ordine(QStringLiteral("000001")), prima);
        QCOMPARE(b.c.lavoro(), lavoro);
        // With room again the same save goes through.
        MessageBox::clearHistory();
        clic(b.riepilogo->cmdRegistra);
        QVERIFY(messaggi().isEmpty());
        // The same save then goes through with all 300 + 1 rows.
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETC")), QStringList{"301"});
    }

    void ordineInSolaVisione()
    {
        // A stored order shown from the archive: the row commands and their keys change nothing.
        Banco b;
        b.nuovoOrdine();
        b.rigaDigitata(QStringLiteral("AB120"), QStringLiteral("1"), {QStringLiteral("2")});
        b.rigaDigitata(QStringLiteral("AB130"), QStringLiteral("1"), {QStringLiteral("1")});
        clic(b.ordine->cmdNote);
        clic(b.riepilogo->cmdRegistra);
        QVERIFY(messaggi().isEmpty());
        const QStringList salvato = b.c.ordine(QStringLiteral("000001"));
        // The order just stored is opened from the archive, in view only.
        QVERIFY(b.ordine->mostraOrdineArchiviato(QStringLiteral("000001")));
        clic(b.ordine->cmdOrdine);
        QVERIFY(b.corpo->isVisible());
        QCOMPARE(b.righeDati(), 2);
        // Every row command is hidden in view mode.
        for (FlatButton* f : b.corpo->comandiRiga())
            QVERIFY(!f->isVisible());
        b.griglia->setFocus();
        b.griglia->vaiA(1, colArticolo);
        // The row-command keys, pressed on a stored row, must show nothing and change nothing.
        for (Qt::Key k : {Qt::Key_F2, Qt::Key_F4, Qt::Key_F9, Qt::Key_F5, Qt::Key_Delete})
            tasto(k);
        QVERIFY(messaggi().isEmpty());
        QCOMPARE(b.righeDati(), 2);
        QCOMPARE(b.c.ordine(QStringLiteral("000001")), salvato);
    }

    void registraFallitaNonPerdeNulla()
    {
        // Another order already has the number: the save is refused with the header's message and
        // the first free number, and the header is open to change it; then the save goes through.
        Banco b;
        b.nuovoOrdine();
        b.rigaDigitata(QStringLiteral("AB120"), QStringLiteral("1"), {QStringLiteral("2")});
        clic(b.ordine->cmdNote);
        // After the summary is up, another company's order takes number 000001, so the number
        // clashes only at "Registra".
        Database(b.c.ordini()).execute(QStringLiteral("INSERT INTO ORDNETT (NETT_RIFORDINE, Ditta) VALUES ('000001', '77')"));
        clic(b.riepilogo->cmdRegistra);
        QCOMPARE(messaggi(), QStringList{"Il numero ordine 000001 è già usato da un altro ordine. Il primo numero libero "
                                              "è 000002."});
        // The refused save leaves the summary for the header, with the order number open to
        // editing.
        QVERIFY(!b.riepilogo->isVisible());
        TestataOrdine* t = b.ordine->testata();
        QVERIFY(t->isVisible());
        QVERIFY(!t->txtNordine->isReadOnly());
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT Ditta FROM ORDNETT")), QStringList{"77"});
        // The working row is kept and the stored order of company 77 is untouched.
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")), QStringList{"1"});
        QVERIFY(!b.c.g.gModificaInCorso);
        MessageBox::clearHistory();
        // Typing "2" gives order number 000002 once stored.
        t->txtNordine->setText(QStringLiteral("2"));
        clic(b.ordine->cmdNote);
        clic(b.riepilogo->cmdRegistra);
        QVERIFY2(messaggi().isEmpty(), qPrintable(messaggi().join('\n')));
        QCOMPARE(b.c.contenuto(QStringLiteral("SELECT NETT_RIFORDINE, Ditta FROM ORDNETT ORDER BY 1")),
                 (QStringList{"000001|77", "000002|01"}));
    }

    // F5 adds rows to the selection; moving with the keyboard keeps it; Delete removes them all.
    void selezioneDiPiuRighe()
    {
        Banco b;
        b.nuovoOrdine();
        // Three rows of the same article in colours 1, 2 and 3, stored as 000001 to 000003.
        for (const char* colore : {"1", "2", "3"})
            b.rigaDigitata(QStringLiteral("AB120"), QString::fromLatin1(colore), {QStringLiteral("1")});
        QCOMPARE(b.righeDati(), 3);
        b.griglia->vaiA(0, colArticolo);
        // F5 on row 0, Down, F5 on row 1, Down: both stay selected while the cursor moves on.
        tasto(Qt::Key_F5);
        tasto(Qt::Key_Down);
        tasto(Qt::Key_F5);
        tasto(Qt::Key_Down);
        QCOMPARE(b.griglia->selectionModel()->selectedRows().size(), 2);
        // Delete removes both selected rows, leaving only colour 000003.
        tasto(Qt::Key_Delete);
        QVERIFY2(messaggi().isEmpty(), qPrintable(messaggi().join('\n')));
        QCOMPARE(b.righeDati(), 1);
        QCOMPARE(b.lavoro(QStringLiteral("NETC_COLORE")), QStringList{"000003"});
        // A click drops the selection: Delete then removes nothing.
        b.griglia->vaiA(0, colArticolo);
        tasto(Qt::Key_F5);
        // A click on row 0 replaces the F5 selection, so the Delete that follows removes nothing.
        QTest::mouseClick(b.griglia->viewport(), Qt::LeftButton, {}, b.griglia->visualRect(b.griglia->model()->index(0, 1)).center());
        tasto(Qt::Key_Delete);
        QCOMPARE(b.righeDati(), 1);
    }
};

// Creates the QApplication the windows need and runs each private slot as a test, with init before
// each one.
QTEST_MAIN(TestOrdineFinestre)
#include "tst_ordine_registra_finestre.moc"
