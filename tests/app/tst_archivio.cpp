// The order archive: list, state operations and duplication, through the real window.
#include "ArchivioFixture.h"

#include "FlatButton.h"
#include "TestoDisegnato.h"
#include "archive/Archivio.h"
#include "archive/Statistiche.h"
#include "orders/OrdineInCorso.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>

namespace {

// Three orders, one per state, with rows and notes.
void treOrdini(Ambiente& a)
{
    // Order 000001 is written as sent, with two rows and one note line. With the single rows of
    // 000002 and 000003, ORDNETC holds 2 + 1 + 1 = 4 rows, the total that operazioniDiStato and
    // duplicaRifiutaNumeroUsato check against.
    scriviOrdine(a, {QStringLiteral("000001"), QDate(2026, 8, 3), QStringLiteral("100001"), QStringLiteral("L'ANGOLO"),
                     Stato::Inviato,
                     {{QStringLiteral("AB27E0005"), QStringLiteral("000010"), QStringLiteral("5"), 40.5},
                      {QStringLiteral("AB27E0014"), QStringLiteral("000020"), QStringLiteral("3"), 12.25}},
                     {QStringLiteral("PRIMA\r\n")}});
    // Order 000002 is suspended and has no note lines, so duplicaSenzaNote can check the note line
    // that a copy builds from the header alone.
    scriviOrdine(a, {QStringLiteral("000002"), QDate(2026, 9, 10), QStringLiteral("100002"), QStringLiteral("STYLE"),
                     Stato::Sospeso, {{QStringLiteral("AB27E0005"), QStringLiteral("000010"), QStringLiteral("1"), 40.5}}, {}});
    // Order 000003 is to send, has an empty customer description and two note lines.
    // cancellazioneTuttoONiente expects 2 in ORDNETN for it, and dettagli expects the lines shown
    // joined as "UNA\nDUE".
    scriviOrdine(a, {QStringLiteral("000003"), QDate(2026, 10, 1), QStringLiteral("100003"), QString(), Stato::DaInviare,
                     {{QStringLiteral("AB27E0014"), QStringLiteral("000020"), QStringLiteral("7"), 12.25}},
                     {QStringLiteral("UNA\r\n"), QStringLiteral("DUE\r\n")}});
}

// The table name cannot be bound as a parameter, so it is put into the text with arg, while the
// order number is bound as ?1. Each call opens its own Database on the orders file, so it reads
// what the window has already written.
int conta(Ambiente& a, const char* tabella, const QString& numero)
{
    return Database(a.g.fileOrdini())
        .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE NETT_RIFORDINE=?1").arg(QString::fromLatin1(tabella)), {numero})
        .toInt();
}

// Scans the grid from row 1 because textMatrix row 0 holds the headings. The click goes to model
// row r - 1, the index that matches text row r, so the window receives a real mouse selection
// rather than a row set directly.
void seleziona(frmVisualizzaOrd* w, const QString& numero)
{
    FlexGrid* g = lista(w);
    for (int r = 1; r < g->rows(); ++r)
        if (g->textMatrix(r, 1) == numero) {
            // The centre of column 1, the number cell, is used as the click point.
            const QRect cella = g->visualRect(g->model()->index(r - 1, 1));
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cella.center());
            return;
        }
    // QFAIL records the failure and returns from this helper only. The calling test goes on after
    // it and usually fails later on a stale selection.
    QFAIL(qPrintable(QStringLiteral("order %1 not in the list").arg(numero)));
}

} // namespace

// Most slots build a fresh Ambiente, write the three orders of treOrdini and open the archive
// window through the menu's "flbMostra" button. They then drive the window by clicking its named
// widgets, with MessageBox answering for the agent, and check the grid, the boxes shown and the
// orders database.
class TestArchivio : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the three state boxes in the order sospesi, inviati, daInviare, and the exact
    // WHERE tail expected. Suspended is InviaAVelmar=false with flagparziale=true, sent is
    // false/false, and to send is true/false. QCOMPARE is exact, so every doubled space is part of
    // what the function must produce.
    void queryDegliStati_data()
    {
        QTest::addColumn<bool>("sospesi");
        QTest::addColumn<bool>("inviati");
        QTest::addColumn<bool>("daInviare");
        QTest::addColumn<QString>("condizione");
        // With all three boxes the clauses come in box order, joined by "or".
        QTest::newRow("tutti") << true << true << true
                               << " where  ( InviaAVelmar=false and flagparziale=true)  or ( InviaAVelmar=false and "
                                  "flagparziale=false ) or ( InviaAVelmar=true and flagparziale=false )  order by NETT_RIFORDINE";
        // A single box gives three spaces after "where" and no "or".
        QTest::newRow("solo inviati") << false << true << false
                                      << " where   ( InviaAVelmar=false and flagparziale=false ) order by NETT_RIFORDINE";
        QTest::newRow("solo da inviare") << false << false << true
                                         << " where   ( InviaAVelmar=true and flagparziale=false ) order by NETT_RIFORDINE";
        // Leaving out the middle box joins the first and third clauses directly, with no empty
        // clause between them.
        QTest::newRow("sospesi e da inviare")
            << true << false << true
            << " where  ( InviaAVelmar=false and flagparziale=true)  or ( InviaAVelmar=true and flagparziale=false )  order by "
               "NETT_RIFORDINE";
    }
    void queryDegliStati()
    {
        QFETCH(bool, sospesi);
        QFETCH(bool, inviati);
        QFETCH(bool, daInviare);
        QFETCH(QString, condizione);
        // queryArchivio takes the flags in the same order as the data columns.
        const QString q = queryArchivio({sospesi, inviati, daInviare});
        QCOMPARE(q, QStringLiteral("select NETT_DATARIFORDINE,NETT_RIFORDINE,ORDNETT_CLIENTE,Desc_Cliente,InviaAVelmar,"
                                   "FlagParziale from ORDNETT")
                        + condizione);
        // With no state chosen the result is an empty string, not a query with an empty WHERE.
        // listaDiUnArchivioGenerato shows the window then runs no query.
        QVERIFY(queryArchivio({false, false, false}).isEmpty());
    }

    // A season made by the demo generator: every order listed once, in number order, with its
    // state text and colour; the last one selected and on top; the boxes filter by state.
    void listaDiUnArchivioGenerato()
    {
        Ambiente a;
        // The demo generator is a separate program in the build tree, and the test needs it to
        // have been built.
        const QString demo = testsupport::buildDir() + QStringLiteral("/bin/ordivo-demo");
        QVERIFY2(QFileInfo::exists(demo), qPrintable(demo));
        QProcess p;
        // The generator writes both the master data and the orders file of this Ambiente, with 120
        // orders.
        p.start(demo, {QStringLiteral("--out"), a.g.fileAnagrafica(), QStringLiteral("--ordini"), a.g.fileOrdini(),
                       QStringLiteral("--orders"), QStringLiteral("120")});
        // Generating 120 orders may take a while, so the wait allows up to 60 s.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);

        frmVisualizzaOrd* w = apri(a, "flbMostra");
        QVERIFY(w && w->isVisible());
        // While the archive is open the menu window is hidden.
        QVERIFY(!a.finestre->menu()->isVisible());
        FlexGrid* g = lista(w);
        // 121 grid rows are the heading plus one row per generated order, so no order is listed
        // twice or left out.
        QCOMPARE(g->rows(), 121);
        QCOMPARE(g->textMatrix(0, 1), QStringLiteral("N° Ordine"));
        // The same orders are read in number order, so grid row r must match record r - 1 column
        // by column.
        const Recordset rs = Database(a.g.fileOrdini())
                                 .query(QStringLiteral("SELECT NETT_RIFORDINE, InviaAVelmar, FlagParziale, NETT_DATARIFORDINE, "
                                                       "ORDNETT_CLIENTE, Desc_Cliente FROM ORDNETT ORDER BY NETT_RIFORDINE"));
        QSet<QString> stati;
        for (int r = 1; r < g->rows(); ++r) {
            const auto& riga = rs.row(r - 1);
            QCOMPARE(g->textMatrix(r, 1), riga[0].toString());
            // statoDa turns the InviaAVelmar and FlagParziale pair into a state, and testoStato
            // and coloreStato give its text and colour.
            const StatoOrdine s = statoDa(riga[1].toInt(), riga[2].toInt());
            QCOMPARE(g->textMatrix(r, 4), testoStato(s));
            // The date is stored as a day number string. NumeroAData turns it back into a date,
            // shown as dd/MM/yyyy.
            QCOMPARE(g->textMatrix(r, 0), NumeroAData(riga[3].toString()).toString(QStringLiteral("dd/MM/yyyy")));
            QCOMPARE(g->textMatrix(r, 2), riga[4].toString());
            QCOMPARE(g->textMatrix(r, 3), riga[5].toString());
            stati << g->textMatrix(r, 4);
            // The last row is skipped for the state colour because it is the selected row, painted
            // in the selection colour checked below.
            if (r != g->rows() - 1)
                for (int c = 0; c < 5; ++c)
                    QCOMPARE(g->cellBackColor(r, c), coloreStato(s));
        }
        // Three distinct state texts prove the generated season covers every state, so the filter
        // checks below are not empty.
        QCOMPARE(stati.size(), 3);
        // The highest number is selected, painted and at the top; the order buttons are on.
        const int ultima = g->rows() - 1;
        QCOMPARE(g->row(), ultima);
        for (int c = 0; c < 5; ++c)
            QCOMPARE(g->cellBackColor(ultima, c), QColor(214, 214, 188));
        for (const char* b : {"cmdCancella", "cmdSospendi", "cmdInvia", "cmdDettagli", "cmdDuplicaOrdine"})
            QVERIFY2(trova<FlatButton>(w, b)->isEnabled() && trova(w, b)->isVisible(), b);
        // The statistics button is hidden in this window even though the order buttons are on.
        QVERIFY(!trova(w, "cmdStat_Art")->isVisible());

        // A click moves the selection and gives the old row its colour back.
        seleziona(w, QStringLiteral("000001"));
        // Column 3 of row 1 stands for the whole row: after the click on 000001 it carries the
        // selection colour.
        QCOMPARE(g->cellBackColor(1, 3), QColor(214, 214, 188));
        // The former last row gets back the colour of its own state, computed from record ultima -
        // 1.
        QCOMPARE(g->cellBackColor(ultima, 3), coloreStato(statoDa(rs.row(ultima - 1)[1].toInt(), rs.row(ultima - 1)[2].toInt())));

        // Only "Sospesi".
        trova<QCheckBox>(w, "chkTipoVisualizza_1")->setChecked(false);
        // Unchecking boxes 1 and 2 leaves only box 0, the suspended state, as the existing comment
        // says.
        trova<QCheckBox>(w, "chkTipoVisualizza_2")->setChecked(false);
        clic(trova(w, "cmdMostra"));
        // The expected count comes from the database. It must be above 0, or the all-"Sospeso"
        // loop below would pass on an empty list.
        const int sospesi = a.valoreOrdini(QStringLiteral("SELECT count(*) FROM ORDNETT WHERE InviaAVelmar=0 AND FlagParziale=1")).toInt();
        QVERIFY(sospesi > 0);
        QCOMPARE(g->rows(), sospesi + 1);
        for (int r = 1; r < g->rows(); ++r)
            QCOMPARE(g->textMatrix(r, 4), QStringLiteral("Sospeso"));

        // No box: the agent is told, no query runs, the grid stays hidden.
        trova<QCheckBox>(w, "chkTipoVisualizza_0")->setChecked(false);
        // Clearing the history first makes testiMostrati hold only the boxes raised by this click.
        MessageBox::clearHistory();
        clic(trova(w, "cmdMostra"));
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Selezionare almeno uno stato ordine!")});
        // With no state box the grid is hidden rather than shown empty.
        QVERIFY(!g->isVisible());

        // Leaving brings the menu back; the boxes keep their values for the next opening.
        clic(trova(w, "cmdEsci"));
        QVERIFY(!w->isVisible());
        QVERIFY(a.finestre->menu()->isVisible());
        // apri returns the same window object, so the unchecked box 0 set above is still unchecked
        // on reopening.
        frmVisualizzaOrd* ancora = apri(a, "flbMostra");
        QCOMPARE(ancora, w);
        QVERIFY(!trova<QCheckBox>(w, "chkTipoVisualizza_0")->isChecked());
    }

    void archivioVuoto()
    {
        Ambiente a;
        // configurata without treOrdini gives a configured setup with an empty orders table.
        a.configurata();
        frmVisualizzaOrd* w = apri(a, "flbMostra");
        // The empty-archive notice must appear exactly once on opening, even if loading runs more
        // than once.
        QCOMPARE(testiMostrati().count(QStringLiteral("Nessun ordine trovato")), 1); // said once
        // One row means only the heading. Delete and duplicate are off, so no command can act on a
        // missing selection.
        QCOMPARE(lista(w)->rows(), 1);
        QVERIFY(!trova<FlatButton>(w, "cmdCancella")->isEnabled());
        QVERIFY(!trova<FlatButton>(w, "cmdDuplicaOrdine")->isEnabled());
    }

    // Activation reloads the list: an order written meanwhile appears.
    void riattivazioneRicarica()
    {
        Ambiente a;
        a.configurata();
        treOrdini(a);
        frmVisualizzaOrd* w = apri(a, "flbMostra");
        // 4 rows are the heading plus the three orders of treOrdini.
        QCOMPARE(lista(w)->rows(), 4);
        scriviOrdine(a, {QStringLiteral("000009"), QDate(2026, 10, 2), QStringLiteral("100001"), QStringLiteral("X"),
                         Stato::DaInviare, {}, {}});
        // A synthetic WindowActivate, sent straight to the window, is enough to trigger the
        // reload. No real focus change is needed.
        QEvent attiva(QEvent::WindowActivate);
        QCoreApplication::sendEvent(w, &attiva);
        QCOMPARE(lista(w)->rows(), 5);
        // After the reload the new highest number, 000009, is the selected row, as on a first
        // opening.
        QCOMPARE(lista(w)->textMatrix(lista(w)->row(), 1), QStringLiteral("000009"));
    }

    // Each command on each state, with its question answered yes or no.
    void operazioniDiStato_data()
    {
        // Each row picks an order by number: 000001 sent, 000002 suspended, 000003 to send.
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<bool>("risposta");
        QTest::addColumn<QString>("stato");    // after: "10" to send, "01" suspended, "00" sent, "-" deleted
        QTest::addColumn<QStringList>("testi"); // every box shown, in order
        // %1 is replaced with the six-digit order number in each row.
        const QString domanda = QStringLiteral("Procedere con la cancellazione dell'ordine N° %1 !!");
        const QString vietato = QStringLiteral("Operazione non consentita su un Ordine già inviato");
        const QString riprendi = QStringLiteral("Ordine già Inviato! Vuoi renderlo disponibile per un nuovo invio? ");
        // Deleting an order to send asks once. On yes, header, rows and notes are removed ("-").
        QTest::newRow("cancella da inviare, sì") << "000003" << "cmdCancella" << true << "-" << QStringList{domanda.arg("000003")};
        QTest::newRow("cancella da inviare, no") << "000003" << "cmdCancella" << false << "10" << QStringList{domanda.arg("000003")};
        QTest::newRow("cancella sospeso, sì") << "000002" << "cmdCancella" << true << "-" << QStringList{domanda.arg("000002")};
        // A sent order is asked about first and refused only after the yes, so two boxes are shown
        // and the state stays "00".
        QTest::newRow("cancella inviato, sì") << "000001" << "cmdCancella" << true << "00"
                                              << QStringList{domanda.arg("000001"), vietato};
        // On no, only the question appears and the refusal is never reached.
        QTest::newRow("cancella inviato, no") << "000001" << "cmdCancella" << false << "00" << QStringList{domanda.arg("000001")};
        // Suspending gives no box and leaves "01", also for an order already suspended.
        QTest::newRow("sospendi da inviare") << "000003" << "cmdSospendi" << true << "01" << QStringList{};
        QTest::newRow("sospendi sospeso") << "000002" << "cmdSospendi" << true << "01" << QStringList{};
        // Suspending a sent order is refused at once, with no question.
        QTest::newRow("sospendi inviato") << "000001" << "cmdSospendi" << true << "00" << QStringList{vietato};
        // Sending an order to send or a suspended one sets "10" without any box.
        QTest::newRow("invia da inviare") << "000003" << "cmdInvia" << true << "10" << QStringList{};
        QTest::newRow("invia sospeso") << "000002" << "cmdInvia" << true << "10" << QStringList{};
        // A sent order is sent again only after a yes to the question. Then it goes back to "10",
        // to send.
        QTest::newRow("invia inviato, sì") << "000001" << "cmdInvia" << true << "10" << QStringList{riprendi};
        QTest::newRow("invia inviato, no") << "000001" << "cmdInvia" << false << "00" << QStringList{riprendi};
    }
    void operazioniDiStato()
    {
        QFETCH(QString, numero);
        QFETCH(QString, comando);
        QFETCH(bool, risposta);
        QFETCH(QString, stato);
        QFETCH(QStringList, testi);
        Ambiente a;
        a.configurata();
        treOrdini(a);
        frmVisualizzaOrd* w = apri(a, "flbMostra");
        seleziona(w, numero);
        // Rows are counted before the click, so the final ORDNETC total is 4 minus this order's
        // rows when it is deleted. For example, deleting 000001 leaves 4 - 2 = 2.
        const int righePrima = conta(a, "ORDNETC", numero);
        MessageBox::clearHistory();
        QList<QMessageBox::StandardButton> predefiniti;
        // A box with a Yes button counts as a question: its default button is recorded, and it
        // gets the row's answer. Any other box is acknowledged with Ok.
        MessageBox::setAnswerer([risposta, &predefiniti](const MessageBox::Shown& s) {
            if (s.buttons & QMessageBox::Yes) {
                predefiniti << s.defaultButton;
                return risposta ? QMessageBox::Yes : QMessageBox::No;
            }
            return QMessageBox::Ok;
        });
        // trova takes the widget name as a C string, so the QString from the data is converted to
        // Latin-1.
        clic(trova(w, comando.toLatin1().constData()));
        // The answerer is cleared right after the click, because it holds a reference to
        // predefiniti, which ends with this function.
        MessageBox::setAnswerer({});
        QCOMPARE(testiMostrati(), testi);
        // Deleting, and sending a sent order again, are never what a reflex Enter does.
        for (const QMessageBox::StandardButton b : predefiniti)
            QCOMPARE(b, QMessageBox::No);
        // statoDb gives the two-flag state as text, or "-" when the header is gone.
        QCOMPARE(statoDb(a, numero), stato);
        // Deletion is checked on the header too: there is 0 header row when deleted and exactly 1
        // otherwise.
        const int attese = stato == QLatin1String("-") ? 0 : 1;
        QCOMPARE(conta(a, "ORDNETT", numero), attese);
        if (stato == QLatin1String("-")) {
            QCOMPARE(conta(a, "ORDNETC", numero), 0);
            QCOMPARE(conta(a, "ORDNETN", numero), 0);
            // After a deletion the list reloads at once: the heading plus the two remaining
            // orders.
            QCOMPARE(lista(w)->rows(), 3);
        } else {
            // Any command other than a confirmed delete keeps the order's rows.
            QVERIFY(conta(a, "ORDNETC", numero) > 0);
        }
        // The other orders are untouched.
        QCOMPARE(a.valoreOrdini(QStringLiteral("SELECT count(*) FROM ORDNETC")).toInt(),
                 4 - (stato == QLatin1String("-") ? righePrima : 0));
    }

    // The delete question as the agent sees it: Qt's buttons in Italian, "No" the default and
    // focused, so a reflex Enter keeps the order.
    void domandaDiCancellazione()
    {
        Ambiente a;
        a.configurata();
        treOrdini(a);
        frmVisualizzaOrd* w = apri(a, "flbMostra");
        seleziona(w, QStringLiteral("000003"));
        QString si, no;
        bool predefinitoNo = false, fuocoSuNo = false;
        MessageBox::setAnswerer([&](const MessageBox::Shown& s) {
            // MessageBox::crea builds the real box for the question, so the texts, default button
            // and focus are exactly what the agent would see.
            const std::unique_ptr<QMessageBox> box = MessageBox::crea(w, s);
            box->show();
            box->activateWindow();
            // If the box never becomes active, returning Yes would delete 000003, and the state
            // check at the end reports the failure.
            if (!QTest::qWaitForWindowActive(box.get()))
                return QMessageBox::Yes; // shows up as a failure below
            // The '&' marking a button's shortcut letter is removed, so the plain label can be
            // compared.
            si = box->button(QMessageBox::Yes)->text().remove(QLatin1Char('&'));
            no = box->button(QMessageBox::No)->text().remove(QLatin1Char('&'));
            predefinitoNo = box->defaultButton() == box->button(QMessageBox::No);
            fuocoSuNo = box->focusWidget() == box->button(QMessageBox::No);
            fotografa(box.get(), QStringLiteral("firstday-question-it"));
            // Return goes to whatever widget has focus, just as a reflex Enter would. The box's
            // result then becomes the answer.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return static_cast<QMessageBox::StandardButton>(box->result());
        });
        clic(trova(w, "cmdCancella"));
        MessageBox::setAnswerer({});
        QCOMPARE(si, QStringLiteral("Sì"));
        QCOMPARE(no, QStringLiteral("No"));
        QVERIFY(predefinitoNo);
        QVERIFY(fuocoSuNo);
        // State "10" means the order was not deleted, so the Enter chose No.
        QCOMPARE(statoDb(a, QStringLiteral("000003")), QStringLiteral("10"));
    }

    void messaggiInglesi()
    {
        Ambiente a;
        // "IN" switches the window and its messages to English.
        a.configurata(QStringLiteral("IN"));
        treOrdini(a);
        frmVisualizzaOrd* w = apri(a, "flbMostra");
        QCOMPARE(lista(w)->textMatrix(0, 1), QStringLiteral("N° Order"));
        QCOMPARE(lista(w)->textMatrix(0, 4), QStringLiteral("State"));
        seleziona(w, QStringLiteral("000001"));
        MessageBox::clearHistory();
        MessageBox::setAnswerer([](const MessageBox::Shown& s) {
            // Every question is answered Yes and every other box Ok, so the delete goes as far as
            // its refusal.
            return s.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
        clic(trova(w, "cmdSospendi"));
        clic(trova(w, "cmdCancella"));
        MessageBox::setAnswerer({});
        // The sent order yields three boxes: the suspend refusal, then the delete question and the
        // delete refusal. The two refusals differ in the case of "order", and each text is pinned
        // exactly as shown.
        QCOMPARE(testiMostrati(), (QStringList{QStringLiteral("Operation not allowed on an already sent order"),
                                               QStringLiteral("Do you want to proceed with deletion of order N° 000001 !!"),
                                               QStringLiteral("Operation not allowed on an already sent Order")}));
        fotografa(w, QStringLiteral("archive-en"));
    }

    // A failing step undoes the whole deletion and the agent is told.
    void cancellazioneTuttoONiente()
    {
        Ambiente a;
        a.configurata();
        treOrdini(a);
        frmVisualizzaOrd* w = apri(a, "flbMostra");
        // After the start, which drops any trigger the program did not write.
        a.ordini(QStringLiteral("CREATE TRIGGER blocca BEFORE DELETE ON ORDNETN BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"));
        seleziona(w, QStringLiteral("000003"));
        MessageBox::clearHistory();
        // setNextAnswer answers only the coming delete question with Yes.
        MessageBox::setNextAnswer(QMessageBox::Yes);
        clic(trova(w, "cmdCancella"));
        // The counts equal what treOrdini wrote (1 header, 1 row, 2 notes), so no part of the
        // deletion stays in the file.
        QCOMPARE(conta(a, "ORDNETT", QStringLiteral("000003")), 1);
        QCOMPARE(conta(a, "ORDNETC", QStringLiteral("000003")), 1);
        QCOMPARE(conta(a, "ORDNETN", QStringLiteral("000003")), 2);
        // Two boxes: the question, then a Critical box carrying the database error text.
        QCOMPARE(MessageBox::history().size(), 2);
        QVERIFY(MessageBox::history().at(1).text.contains(QStringLiteral("disco pieno")));
        QCOMPARE(MessageBox::history().at(1).icon, MessageBox::Critical);
    }

    void schermataItaliana()
    {
        Ambiente a;
        a.configurata();
        treOrdini(a);
        frmVisualizzaOrd* w = apri(a, "flbMostra");
        // Pending events are processed first so the window has laid out and painted before its
        // drawn text is read.
        QCoreApplication::processEvents();
        // What the picture shows, read from what the window paints: Italian headings, the three
        // orders with their customers and states, nothing in English.
        QStringList dipinti;
        // TestoDisegnato collects the texts the window draws. They are trimmed because cells may
        // be drawn with padding spaces.
        for (const TestoDisegnato::Pezzo& p : TestoDisegnato::di(w))
            dipinti << p.testo.trimmed();
        for (const char* atteso : {"N° Ordine", "000001", "000002", "000003", "L'ANGOLO", "STYLE", "Inviato", "Sospeso",
                                   "Da Inviare"})
            QVERIFY2(dipinti.contains(QString::fromUtf8(atteso)), atteso);
        for (const char* inglese : {"N° Order", "State"})
            QVERIFY2(!dipinti.contains(QString::fromUtf8(inglese)), inglese);
        fotografa(w, QStringLiteral("archive-it"));
    }

    // ---- Duplication ----

    void duplicaUnOrdineInviato()
    {
        Ambiente a;
        a.configurata();
        treOrdini(a);
        frmVisualizzaOrd* w = apri(a, "flbMostra");
        seleziona(w, QStringLiteral("000001"));
        clic(trova(w, "cmdDuplicaOrdine"));
        QVERIFY(trova(w, "Frame1")->isVisible());
        for (const char* b : {"cmdCancella", "cmdSospendi", "cmdInvia", "cmdDettagli", "cmdMostra", "cmdEsci", "cmdDuplicaOrdine"})
            QVERIFY2(!trova(w, b)->isVisible(), b);
        // The panel is filled from the selected order: number, customer code, description and
        // order date.
        QCOMPARE(trova<QLineEdit>(w, "txtOrdineEsistente")->text(), QStringLiteral("000001"));
        QCOMPARE(trova<QLineEdit>(w, "Text5")->text(), QStringLiteral("100001"));
        QCOMPARE(trova<QLineEdit>(w, "Text2")->text(), QStringLiteral("L'ANGOLO"));
        QCOMPARE(trova<QLineEdit>(w, "Text3")->text(), QStringLiteral("03/08/2026"));
        // The proposed new number is the next one after the highest present: 000003 gives 000004.
        QCOMPARE(trova<QLineEdit>(w, "txtOrdineNuovo")->text(), QStringLiteral("000004"));
        // The copy date defaults to today.
        QCOMPARE(trova<QLineEdit>(w, "txtDataOrdineCopia")->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        fotografa(w, QStringLiteral("duplicate-it"));

        auto* data = trova<QLineEdit>(w, "txtDataOrdineCopia");
        data->clear();
        // Typing goes through the field's input filter, which drops the letter. Setting the text
        // directly, as in later tests, would not.
        QTest::keyClicks(data, QStringLiteral("1/2x/2027")); // letters are refused as typed
        QCOMPARE(data->text(), QStringLiteral("1/2/2027"));
        trova<QPlainTextEdit>(w, "txtNote")->setPlainText(QStringLiteral("COPIA PER IL RIASSORTIMENTO"));
        MessageBox::clearHistory();
        clic(trova(w, "cmdAvviaDuplica"));
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Duplicazione ordine terminata!")});
        // After a successful copy the date field is rewritten in full form: "1/2/2027" becomes
        // "01/02/2027".
        QCOMPARE(data->text(), QStringLiteral("01/02/2027"));
        QVERIFY(!trova(w, "Frame1")->isVisible());
        QVERIFY(trova(w, "cmdEsci")->isVisible());

        // Header: copied but for number, dates, shipment and state; the source keeps its state.
        Database db(a.g.fileOrdini());
        const Recordset t = db.query(QStringLiteral("SELECT * FROM ORDNETT WHERE NETT_RIFORDINE='000004'"));
        QCOMPARE(t.recordCount(), 1);
        // Dates are stored as day number strings, so the expected value is built with DataANumero.
        const QString giorno = DataANumero(QDate(2027, 2, 1));
        QCOMPARE(t.text(QStringLiteral("NETT_DATARIFORDINE")), giorno);
        QCOMPARE(t.text(QStringLiteral("ORDNETT_DATAINS")), giorno);
        // The shipment field is reset to "000000" rather than copied.
        QCOMPARE(t.text(QStringLiteral("ORDNETT_INVIOMERCE")), QStringLiteral("000000"));
        // The copy always starts as to send (1, 0), whatever the source's state.
        QCOMPARE(t.value(QStringLiteral("InviaAVelmar")).toInt(), 1);
        QCOMPARE(t.value(QStringLiteral("FlagParziale")).toInt(), 0);
        // These columns must be copied from the source header value for value.
        for (const char* c : {"Ditta", "NETT_CLIENTE", "NETT_STAGIONE", "ORDNETT_CLIENTE", "ORDNETT_STAGIONE", "ORDNETT_AGENTE",
                              "ORDNETT_PAGAMENTO", "ORDNETT_LISTINO", "Desc_Cliente", "Consegna"})
            QCOMPARE(t.value(QString::fromLatin1(c)),
                     db.scalar(QStringLiteral("SELECT %1 FROM ORDNETT WHERE NETT_RIFORDINE='000001'").arg(QString::fromLatin1(c))));
        // Copying leaves the sent source order in state "00".
        QCOMPARE(statoDb(a, QStringLiteral("000001")), QStringLiteral("00"));

        // Every row, every column the same but number and date; a null quantity becomes "".
        const Recordset o = db.query(QStringLiteral("SELECT * FROM ORDNETC WHERE NETT_RIFORDINE='000001' ORDER BY NETC_PROGRESSIVO"));
        const Recordset c = db.query(QStringLiteral("SELECT * FROM ORDNETC WHERE NETT_RIFORDINE='000004' ORDER BY NETC_PROGRESSIVO"));
        QCOMPARE(c.recordCount(), o.recordCount());
        for (int r = 0; r < o.recordCount(); ++r)
            for (int f = 0; f < o.fieldCount(); ++f) {
                const QString nome = o.fieldName(f);
                // The copy's rows carry the new number and the new date, with the original order
                // kept through NETC_PROGRESSIVO.
                if (nome == QLatin1String("NETT_RIFORDINE"))
                    QCOMPARE(c.at(r, f).toString(), QStringLiteral("000004"));
                else if (nome == QLatin1String("NETT_DATARIFORDINE"))
                    QCOMPARE(c.at(r, f).toString(), giorno);
                else if (nome == QLatin1String("NETC_QTATAGLIE2"))
                    QCOMPARE(c.at(r, f), QVariant(QString()));
                else if (o.at(r, f).isNull() && nome.startsWith(QLatin1String("NETC_QTATAGLIE")))
                    QCOMPARE(c.at(r, f).toString(), QString());
                else
                    QCOMPARE(c.at(r, f), o.at(r, f));
            }
        // One note line, the panel's text; the source's notes are not copied.
        const Recordset n = db.query(QStringLiteral("SELECT * FROM ORDNETN WHERE NETT_RIFORDINE='000004'"));
        // A single note line, numbered "001", holds the panel text ending in CRLF.
        QCOMPARE(n.recordCount(), 1);
        QCOMPARE(n.text(QStringLiteral("NETN_PROGRESSIVO")), QStringLiteral("001"));
        QCOMPARE(n.text(QStringLiteral("NETN_NOTE")), QStringLiteral("COPIA PER IL RIASSORTIMENTO\r\n"));
        QCOMPARE(n.text(QStringLiteral("NETT_CLIENTE")), QStringLiteral("100001"));
        QCOMPARE(n.text(QStringLiteral("NETT_DATARIFORDINE")), giorno);
        // The list shows the copy, selected as the last order.
        QCOMPARE(lista(w)->textMatrix(lista(w)->row(), 1), QStringLiteral("000004"));
        // The copy, as the highest number, is the selected row and shows the to-send state.
        QCOMPARE(lista(w)->textMatrix(lista(w)->row(), 4), QStringLiteral("Da Inviare"));
    }

    // Without notes on the source the note line takes the header's enterprise and customer, and
    // empty panel notes still give the line.
    void duplicaSenzaNote()
    {
        Ambiente a;
        a.configurata();
        treOrdini(a);
        // DuplicaOrdine is called without the window: source, new number, copy date and notes.
        // Empty notes are still given as an empty QString.
        const EsitoDuplica e = DuplicaOrdine(a.g.fileOrdini(), {QStringLiteral("000002"), QStringLiteral("000010"),
                                                                QDate(2027, 1, 5), QString()});
        QCOMPARE(e.tipo, EsitoDuplica::Fatto);
        // righe counts the copied order rows; 000002 has one.
        QCOMPARE(e.righe, 1);
        const Recordset n = Database(a.g.fileOrdini()).query(QStringLiteral("SELECT * FROM ORDNETN WHERE NETT_RIFORDINE='000010'"));
        QCOMPARE(n.recordCount(), 1);
        // Empty panel notes still give a line, holding only CRLF.
        QCOMPARE(n.text(QStringLiteral("NETN_NOTE")), QStringLiteral("\r\n"));
        QCOMPARE(n.text(QStringLiteral("Ditta")), QStringLiteral("01"));
        QCOMPARE(n.text(QStringLiteral("NETT_CLIENTE")), QStringLiteral("100002"));
        // Enterprise, customer and season of the note come from the source header, since 000002
        // has no notes to take them from.
        QCOMPARE(n.text(QStringLiteral("NETT_STAGIONE")), QStringLiteral("PE27"));
        // Joining the lone line and chopping two characters leaves nothing, so the note reads back
        // as empty text.
        QCOMPARE(UnisciNote({n.text(QStringLiteral("NETN_NOTE"))}).chopped(2), QString());
    }

    // A copy date before the first day number is refused in the panel and by the copy itself.
    void duplicaRifiutaDataSenzaNumeroGiorno()
    {
        Ambiente a;
        a.configurata();
        treOrdini(a);
        // 1 January 1700 lies before the first date that has a day number.
        const EsitoDuplica e = DuplicaOrdine(a.g.fileOrdini(), {QStringLiteral("000002"), QStringLiteral("000010"),
                                                                QDate(1700, 1, 1), QString()});
        QCOMPARE(e.tipo, EsitoDuplica::DataNonValida);
        // The refusal writes nothing in any of the three tables.
        QCOMPARE(conta(a, "ORDNETT", QStringLiteral("000010")), 0);
        QCOMPARE(conta(a, "ORDNETC", QStringLiteral("000010")), 0);
        QCOMPARE(conta(a, "ORDNETN", QStringLiteral("000010")), 0);

        frmVisualizzaOrd* w = apri(a, "flbMostra");
        seleziona(w, QStringLiteral("000003"));
        clic(trova(w, "cmdDuplicaOrdine"));
        // setText bypasses the typing filter, so the full 1700 date reaches the panel's own check.
        trova<QLineEdit>(w, "txtDataOrdineCopia")->setText(QStringLiteral("1/1/1700"));
        MessageBox::clearHistory();
        clic(trova(w, "cmdAvviaDuplica"));
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Inserire Data Inserimento Copia Ordine correttamente")});
        QVERIFY(trova(w, "Frame1")->isVisible());
        // ORDNETT still holds the three orders of treOrdini, and the panel stays open for a
        // correction.
        QCOMPARE(a.valoreOrdini(QStringLiteral("SELECT count(*) FROM ORDNETT")).toInt(), 3);
    }

    void duplicaRifiutaNumeroUsato()
    {
        Ambiente a;
        a.configurata();
        treOrdini(a);
        frmVisualizzaOrd* w = apri(a, "flbMostra");
        seleziona(w, QStringLiteral("000003"));
        clic(trova(w, "cmdDuplicaOrdine"));
        auto* nuovo = trova<QLineEdit>(w, "txtOrdineNuovo");
        // "2" is padded to 000002, which already exists.
        nuovo->setText(QStringLiteral("2"));
        MessageBox::clearHistory();
        clic(trova(w, "cmdAvviaDuplica"));
        QCOMPARE(testiMostrati(),
                 QStringList{QStringLiteral("Il numero d'ordine 000002 è già usato. Numero proposto: 000004")});
        // The refusal writes the proposed free number into the field.
        QCOMPARE(nuovo->text(), QStringLiteral("000004"));
        QVERIFY(trova(w, "Frame1")->isVisible());
        QCOMPARE(a.valoreOrdini(QStringLiteral("SELECT count(*) FROM ORDNETT")).toInt(), 3);
        QCOMPARE(a.valoreOrdini(QStringLiteral("SELECT count(*) FROM ORDNETC")).toInt(), 4);
        // Nothing is written, and the existing order 000002 keeps its suspended state.
        QCOMPARE(statoDb(a, QStringLiteral("000002")), QStringLiteral("01"));
        // The proposal is taken as it is.
        clic(trova(w, "cmdAvviaDuplica"));
        // A second click accepts the proposal as is: 000003 has one row, so the copy has one.
        QCOMPARE(conta(a, "ORDNETC", QStringLiteral("000004")), 1);
    }

    void duplicaControllaIlPannello_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("nuovo");
        QTest::addColumn<QString>("testo");
        // Each row breaks one panel field: an empty date, an impossible 31 February, a date
        // missing its day, or an empty new number.
        QTest::newRow("data vuota") << "" << "000004" << "Inserire Data Inserimento Copia Ordine correttamente";
        QTest::newRow("data impossibile") << "31/02/2027" << "000004" << "Inserire Data Inserimento Copia Ordine correttamente";
        QTest::newRow("data incompleta") << "12/2027" << "000004" << "Inserire Data Inserimento Copia Ordine correttamente";
        QTest::newRow("numero nuovo vuoto") << "01/02/2027" << "" << "Inserire Numero ordine correttamente";
    }
    void duplicaControllaIlPannello()
    {
        QFETCH(QString, data);
        QFETCH(QString, nuovo);
        QFETCH(QString, testo);
        Ambiente a;
        a.configurata();
        treOrdini(a);
        frmVisualizzaOrd* w = apri(a, "flbMostra");
        clic(trova(w, "cmdDuplicaOrdine"));
        trova<QLineEdit>(w, "txtDataOrdineCopia")->setText(data);
        trova<QLineEdit>(w, "txtOrdineNuovo")->setText(nuovo);
        MessageBox::clearHistory();
        clic(trova(w, "cmdAvviaDuplica"));
        // Each case gives exactly one box, its own message, and no header is written.
        QCOMPARE(testiMostrati(), QStringList{testo});
        QCOMPARE(a.valoreOrdini(QStringLiteral("SELECT count(*) FROM ORDNETT")).toInt(), 3);
        QVERIFY(trova(w, "Frame1")->isVisible());
        // "Esci" closes the panel without copying.
        clic(trova(w, "cmdEsciDuplicaOrdine"));
        QVERIFY(!trova(w, "Frame1")->isVisible());
        // Closing the panel brings the duplicate button back.
        QVERIFY(trova(w, "cmdDuplicaOrdine")->isVisible());
    }

    // A failure while writing the note leaves no header and no rows of the copy.
    void duplicaTuttoONiente()
    {
        Ambiente a;
        a.configurata();
        treOrdini(a);
        frmVisualizzaOrd* w = apri(a, "flbMostra");
        // After the start, which drops any trigger the program did not write.
        a.ordini(QStringLiteral("CREATE TRIGGER blocca BEFORE INSERT ON ORDNETN BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"));
        seleziona(w, QStringLiteral("000001"));
        clic(trova(w, "cmdDuplicaOrdine"));
        MessageBox::clearHistory();
        clic(trova(w, "cmdAvviaDuplica"));
        // One box only: the error, with no completion message.
        QCOMPARE(MessageBox::history().size(), 1);
        QVERIFY(MessageBox::history().at(0).text.contains(QStringLiteral("disco pieno")));
        // No header and no rows of 000004 remain, so the steps before the failing note were undone
        // too.
        QCOMPARE(conta(a, "ORDNETT", QStringLiteral("000004")), 0);
        QCOMPARE(conta(a, "ORDNETC", QStringLiteral("000004")), 0);
        // The panel stays open after the failure, so the agent can try again.
        QVERIFY(trova(w, "Frame1")->isVisible());
    }

    void duplicaInglese()
    {
        Ambiente a;
        a.configurata(QStringLiteral("IN"));
        treOrdini(a);
        frmVisualizzaOrd* w = apri(a, "flbMostra");
        seleziona(w, QStringLiteral("000002"));
        clic(trova(w, "cmdDuplicaOrdine"));
        // The panel title follows the language set by configurata("IN").
        QCOMPARE(trova<QGroupBox>(w, "Frame1")->title(), QStringLiteral("Duplicate Order"));
        fotografa(w, QStringLiteral("duplicate-en"));
        MessageBox::clearHistory();
        // The prefilled values are valid, so the copy succeeds straight away and gives the English
        // completion message.
        clic(trova(w, "cmdAvviaDuplica"));
        QCOMPARE(testiMostrati(), QStringList{QStringLiteral("Order duplication completed!")});
    }

    // The window closed while a duplication is open: the next opening has every button back.
    void chiusaConDuplicaAperta()
    {
        Ambiente a;
        a.configurata();
        treOrdini(a);
        frmVisualizzaOrd* w = apri(a, "flbMostra");
        seleziona(w, QStringLiteral("000002"));
        clic(trova(w, "cmdDuplicaOrdine"));
        QVERIFY(trova(w, "Frame1")->isVisible());
        // close() with the panel open must still bring the menu back.
        w->close();
        QVERIFY(!w->isVisible());
        QVERIFY(a.finestre->menu()->isVisible());
        // The same window object is reused on reopening.
        QCOMPARE(apri(a, "flbMostra"), w);
        // The panel state does not survive the reopening: Frame1 is hidden and the buttons hidden
        // by duplication are visible again.
        QVERIFY(!trova(w, "Frame1")->isVisible());
        for (const char* b : {"cmdMostra", "cmdEsci", "cmdCancella", "cmdDettagli", "cmdDuplicaOrdine"})
            QVERIFY2(trova(w, b)->isVisible(), b);
        // The list is reloaded with heading plus three orders, so the closing wrote nothing.
        QCOMPARE(lista(w)->rows(), 4);
    }

    // Texts a spreadsheet would run as formulas are written to be read as text: a leading
    // apostrophe inside quotes.
    void csvSenzaFormule()
    {
        QTemporaryDir dir;
        RisultatoStatistica r;
        r.ordini = 1;
        // Each code starts with a character a spreadsheet reads as the start of a formula ('=',
        // '+', '-', '@', tab), except the last one, "AB-1".
        for (const QString& codice : {QStringLiteral("=1+2"), QStringLiteral("+39"), QStringLiteral("-5"),
                                      QStringLiteral("@SUM(A1)"), QStringLiteral("\tX"), QStringLiteral("AB-1")})
            r.righe.append({codice, QStringLiteral("=HYPERLINK(\"http://x\";\"y\")"), -2, -3.5});
        const QString file = dir.filePath(QStringLiteral("c.csv"));
        QString errore;
        QVERIFY2(EsportaCsv(file, {QStringLiteral("N°"), QStringLiteral("Articolo"), QStringLiteral("Descrizione"),
                                   QStringLiteral("Media"), QStringLiteral("Qta"), QStringLiteral("€")},
                            r, 10, &errore),
                 qPrintable(errore));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first three bytes are skipped before decoding. Lines end in CRLF and empty pieces
        // are dropped.
        const QStringList righe = QString::fromUtf8(f.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // 7 lines are the heading plus the six rows.
        QCOMPARE(righe.size(), 7);
        // The description is quoted, an apostrophe goes right after the opening quote, and each
        // inner quote is doubled.
        const QString descrizione = QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\"");
        // Fields are separated by semicolons and decimals written with a comma. The negative
        // numbers stay unquoted and keep their minus sign.
        QCOMPARE(righe[1], QStringLiteral("1;\"'=1+2\";") + descrizione + QStringLiteral(";-2,00;-2;-3,50"));
        QVERIFY(righe[2].startsWith(QStringLiteral("2;\"'+39\";")));
        QVERIFY(righe[3].startsWith(QStringLiteral("3;\"'-5\";")));
        QVERIFY(righe[4].startsWith(QStringLiteral("4;\"'@SUM(A1)\";")));
        // A leading tab is escaped the same way and kept as it is inside the quotes.
        QVERIFY(righe[5].startsWith(QStringLiteral("5;\"'\tX\";")));
        // A sign inside the text is no formula; numbers keep their sign.
        QVERIFY(righe[6].startsWith(QStringLiteral("6;AB-1;")));
    }

    // An order opens in the main window read-only; "Modifica" only when it was not sent.
    void dettagli_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("modifica");
        // Modifica is enabled only for orders not sent; it is visible in every state.
        QTest::newRow("inviato") << "000001" << false;
        QTest::newRow("sospeso") << "000002" << true;
        QTest::newRow("da inviare") << "000003" << true;
    }
    void dettagli()
    {
        QFETCH(QString, numero);
        QFETCH(bool, modifica);
        Ambiente a;
        a.configurata();
        treOrdini(a);
        frmVisualizzaOrd* w = apri(a, "flbMostra");
        seleziona(w, numero);
        MessageBox::clearHistory();
        // A double click does what "Dettagli" does.
        FlexGrid* g = lista(w);
        // The double click targets the selected row, model row row() - 1, in the number column.
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(g->row() - 1, 1)).center());
        // No box is shown when the order loads without problems.
        QCOMPARE(testiMostrati(), QStringList{});
        frmMenu* menu = a.finestre->menu();
        QVERIFY(menu->isVisible());
        QVERIFY(!w->isVisible());
        // gOrdineMostrato marks an order on show, and gModificaInCorso stays false until Modifica
        // is used.
        QVERIFY(a.g.gOrdineMostrato);
        QVERIFY(!a.g.gModificaInCorso);
        QCOMPARE(trova<QLineEdit>(menu, "txtNordine")->text(), numero);
        QVERIFY(trova(menu, "frmOrdineTestata")->isVisible());
        OrdineInCorso* o = menu->ordine();
        QCOMPARE(o->cmdModificaOrdine->isEnabled(), modifica);
        QVERIFY(o->cmdModificaOrdine->isVisible());
        QVERIFY(o->cmdStampa->isVisible() && o->cmdStampa->isEnabled());
        // The rows button is on while the notes button is off.
        QVERIFY(o->cmdOrdine->isEnabled() && !o->cmdNote->isEnabled());
        // Either read-only or disabled is accepted, as long as the number cannot be typed over.
        QVERIFY(trova<QLineEdit>(menu, "txtNordine")->isReadOnly() || !trova<QLineEdit>(menu, "txtNordine")->isEnabled());
        // Only 000003 has two note lines. Their CRLF ends are shown joined by a single newline,
        // with no trailing one.
        if (numero == QLatin1String("000003"))
            QCOMPARE(trova<QPlainTextEdit>(menu, "txtNote")->toPlainText(), QStringLiteral("UNA\nDUE"));
    }

    void dettagliSenzaNumero()
    {
        Ambiente a;
        a.configurata();
        treOrdini(a);
        frmVisualizzaOrd* w = apri(a, "flbMostra");
        // Only the grid cell is blanked, not the database, so "Dettagli" gets an empty number for
        // the selected row.
        lista(w)->setTextMatrix(lista(w)->row(), 1, QString());
        MessageBox::clearHistory();
        clic(trova(w, "cmdDettagli"));
        // Only the first box is checked: the lookup failure message.
        QCOMPARE(testiMostrati().value(0), QStringLiteral("Errore recupero dati"));
    }
};

// QTEST_MAIN supplies main and the application object; the real windows of these tests need it to
// be a widget application.
QTEST_MAIN(TestArchivio)
#include "tst_archivio.moc"
