// The lookup dialog driven through its real widgets: highlighting, ordering, search, keyboard
// polling, confirmation per kind, consultation and colour repeat.
#include "ZoomFixture.h"

#include "FlatButton.h"
#include "data/Ordini.h"
#include "ui/FlexGrid.h"
#include "ui/frmZoom.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include <memory>

using namespace zoomtest;
using Modo = frmZoom::Modo;

namespace {

// Bundles a prepared lookup dialog with the three child widgets the tests drive. The dialog is
// owned by the unique_ptr, so it is destroyed when the Aperto goes out of scope. A test can
// therefore close one dialog in an inner block and open a second on the same globals.
struct Aperto
{
    // Owner of the dialog; the three raw pointers below point into it and are valid only while it
    // lives.
    std::unique_ptr<frmZoom> dlg;
    // Null when the dialog has no child with the looked-up object name.
    FlexGrid* grid = nullptr;
    QLineEdit* txt = nullptr;
    FlatButton* invia = nullptr;
};

// Builds, prepares, shows and activates a lookup dialog, then finds its grid, search box and send
// button by object name. It waits until the grid has the keyboard focus, because later key clicks
// are aimed at the grid. Both waits only warn on timeout, so a slow start shows up as a failing
// assertion in the test rather than an abort here. The width and height are the sizes passed to
// prepara; by the opening test, 9025 by 6000 gives a 602 by 400 dialog.
Aperto apri(Globali& g, const QString& kind, const QString& it, const QString& en, Modo modo = Modo::Ricerca,
            const QString& articolo = QString(), int w = 9025, int h = 6000, RichiestaColori* colori = nullptr)
{
    Aperto a;
    a.dlg = std::make_unique<frmZoom>(g);
    // Prepared before show, so the grid is already filled and laid out when the window first
    // appears.
    a.dlg->prepara(kind, it, en, w, h, modo, articolo, colori);
    a.dlg->show();
    a.dlg->activateWindow();
    // qWaitForWindowActive returns false after its timeout; the test goes on regardless.
    if (!QTest::qWaitForWindowActive(a.dlg.get()))
        qWarning("lookup dialog not active");
    // findChild returns nullptr if the name is missing, and every caller then uses the pointer
    // directly.
    a.grid = a.dlg->findChild<FlexGrid*>(QStringLiteral("flxGridZoom"));
    a.txt = a.dlg->findChild<QLineEdit*>(QStringLiteral("txtCodice"));
    a.invia = a.dlg->findChild<FlatButton*>(QStringLiteral("cmdInviaZoom"));
    // In the modes shown, the dialog puts the focus on the grid on opening; key clicks sent before
    // that could be lost.
    if (!QTest::qWaitFor([&] { return a.grid->hasFocus(); }))
        qWarning("lookup grid without focus");
    return a;
}

// The colour repeat of `r`'s row.
Aperto apriColori(Globali& g, RichiestaColori& r)
{
    // Passes the request by address with no article, so the dialog's colour choices end up in the
    // caller's r, which ripetiColori reads back afterwards.
    return apri(g, QStringLiteral("colore"), QStringLiteral("   Colori"), QStringLiteral("Colors"), Modo::RipetiColori,
                QString(), 9025, 6000, &r);
}

Aperto apriClienti(Globali& g, Modo modo = Modo::Ricerca)
{
    // The Italian title keeps its leading spaces exactly as the other tests pass it.
    return apri(g, QStringLiteral("clienti"), QStringLiteral("   Clienti"), QStringLiteral("Customer"), modo);
}

void clicIntestazione(FlexGrid* grid, int col)
{
    // Clicks 5 pixels inside the left edge of the column's header section, at half the header
    // height. sectionViewportPosition is relative to the header viewport, so the click follows the
    // section even if the header has scrolled.
    QHeaderView* h = grid->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, h->height() / 2));
}

QPoint centroCella(FlexGrid* grid, int row, int col)
{
    // Grid rows count the heading as row 0 (textMatrix(0, c) is the heading text), while model
    // rows start at the first data row. Grid row 1 is therefore model row 0, hence row - 1.
    return grid->visualRect(grid->model()->index(row - 1, col)).center();
}

void clicRiga(FlexGrid* grid, int row, int col = 0, Qt::MouseButton b = Qt::LeftButton)
{
    // The button parameter lets the colour repeat test check that a right click toggles a row too.
    QTest::mouseClick(grid->viewport(), b, {}, centroCella(grid, row, col));
}

// Counts the ticks of the dialog's keyboard polling timer, so that "nothing happened" is said
// after the timer has looked, not after a guessed number of milliseconds.
class Ticchettio
{
public:
    // Finds the polling timer by its object name. The connection uses m_contesto as its context,
    // so it is dropped when the Ticchettio is destroyed and the lambda never runs on a dead this.
    // With no timer found, nothing is connected and attivo() is false.
    explicit Ticchettio(frmZoom* d) : m_timer(d->findChild<QTimer*>(QStringLiteral("Timer1")))
    {
        if (m_timer)
            QObject::connect(m_timer, &QTimer::timeout, &m_contesto, [this] { ++m_visti; });
    }
    // False also when the timer exists but is stopped, which lets tastieraConPolling fail early
    // instead of waiting for ticks that never come.
    bool attivo() const { return m_timer && m_timer->isActive(); }
    // True once `n` more ticks have run (the dialog's own slot runs first: it was connected first).
    bool attendi(int n)
    {
        // The target is taken from the current count, so ticks seen before the call do not count.
        // For example, with 4 ticks seen and n = 3, it waits until the count reaches 7.
        const int meta = m_visti + n;
        // Gives up after 10 seconds and returns false, so a stopped timer fails the QVERIFY
        // instead of hanging the test.
        return QTest::qWaitFor([&] { return m_visti >= meta; }, 10000);
    }

private:
    QTimer* m_timer;
    // Only serves as the connection's context object; its lifetime bounds the counting slot.
    QObject m_contesto;
    // Ticks seen since construction, incremented by the slot connected above.
    int m_visti = 0;
};

int rigaDi(FlexGrid* grid, const QString& codice)
{
    // Starts at row 1 to skip the heading and compares trimmed text, so padded codes still match.
    // It returns the first matching row, or -1 when no row has the code.
    for (int r = 1; r < grid->rows(); ++r)
        if (grid->textMatrix(r, 0).trimmed() == codice)
            return r;
    return -1;
}

QStringList colonna(FlexGrid* grid, int col)
{
    // Data rows only, top to bottom; empty when the grid holds just its heading row.
    QStringList out;
    for (int r = 1; r < grid->rows(); ++r)
        out << grid->textMatrix(r, col);
    return out;
}

int evidenziate(FlexGrid* grid)
{
    int n = 0;
    // The bool comparison adds 0 or 1. Only column 0 is looked at, which is enough to count
    // highlighted rows in search mode and ticked rows in colour repeat mode.
    for (int r = 1; r < grid->rows(); ++r)
        n += grid->cellBackColor(r, 0) == frmZoom::coloreEvidenziato;
    return n;
}

QString ultimoMessaggio()
{
    // Empty string when no message has been recorded, so comparing it to an expected text fails
    // cleanly instead of reading past an empty list.
    return MessageBox::history().isEmpty() ? QString() : MessageBox::history().constLast().text;
}

} // namespace

class TestZoom : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function. Automatic answers keep message boxes from blocking, and
    // clearing the history makes the emptiness and size checks see only the current test's
    // messages.
    void init()
    {
        MessageBox::autoAnswer(true);
        MessageBox::clearHistory();
    }

    void aperturaEvidenziaLaPrimaRiga()
    {
        Cartella c;
        Aperto a = apriClienti(c.g);
        // Seven rows are the heading plus six data rows.
        QCOMPARE(a.grid->rows(), 7); // six customers of the agent, another agent's left out
        QCOMPARE(a.grid->cols(), 6);
        QCOMPARE(a.grid->textMatrix(0, 1), QStringLiteral("Ragione Sociale"));
        QCOMPARE(a.grid->row(), 1);
        QCOMPARE(evidenziate(a.grid), 1);
        // The last column is highlighted as well as the first, so the highlight spans the whole
        // row, not only the cell.
        QCOMPARE(a.grid->cellBackColor(1, 5), frmZoom::coloreEvidenziato);
        // On opening, the search box mirrors the first row's description (column 1), and the
        // global value holds its trimmed code.
        QCOMPARE(a.txt->text(), a.grid->textMatrix(1, 1));
        QCOMPARE(c.g.gValoreZoom, a.grid->textMatrix(1, 0).trimmed());
        QCOMPARE(c.g.gDescrizioneZoom, a.grid->textMatrix(1, 1));
        // The current column's heading stands out, the others keep the heading colours.
        QCOMPARE(a.grid->cellBackColor(0, 0), QColor(Qt::white));
        QCOMPARE(a.grid->cellForeColor(0, 0), frmZoom::coloreTestoColonna);
        QCOMPARE(a.grid->cellBackColor(0, 1), frmZoom::coloreIntestazione);
        QCOMPARE(a.grid->cellForeColor(0, 1), QColor(Qt::white));
        QVERIFY(a.invia->isVisible());
        QVERIFY(a.txt->isVisible());
        QVERIFY(!a.dlg->findChild<QRadioButton*>(QStringLiteral("Option1"))->isVisible());
        QVERIFY(!a.dlg->findChild<QLabel*>(QStringLiteral("Label2"))->isVisible());
        // Everything fits here: the room to spare goes by the kind's percentages (8, 35, 30 …).
        QVERIFY(a.grid->colWidth(1) > a.grid->colWidth(0));
        // The name column gets more room than the code and the next column, as the kind's
        // percentages give.
        QVERIFY(a.grid->colWidth(1) > a.grid->colWidth(2));
        int somma = 0;
        for (int col = 0; col < a.grid->cols(); ++col)
            somma += a.grid->colWidth(col);
        // The column widths together never exceed the viewport, and they fall short by at most one
        // pixel per column, which allows for rounding of each share. For example, with 6 columns
        // and a 580-pixel viewport, the sum must be 574 to 580.
        QVERIFY(somma <= a.grid->viewport()->width());
        QVERIFY(somma >= a.grid->viewport()->width() - a.grid->cols());
        QCOMPARE(a.dlg->size(), QSize(602, 400)); // 9025 x 6000 twips
    }

    void clicSulleRigheSpostaLEvidenziazione()
    {
        Cartella c;
        Aperto a = apriClienti(c.g);
        // Clicks row 4 in column 2. This moves both the highlighted row and the current column,
        // and the search box takes the clicked cell rather than the description.
        clicRiga(a.grid, 4, 2);
        QCOMPARE(a.grid->row(), 4);
        QCOMPARE(evidenziate(a.grid), 1);
        QCOMPARE(a.grid->cellBackColor(4, 0), frmZoom::coloreEvidenziato);
        QCOMPARE(a.dlg->colonnaCorrente(), 2);
        QCOMPARE(a.grid->cellBackColor(0, 2), QColor(Qt::white));
        QCOMPARE(a.txt->text(), a.grid->textMatrix(4, 2)); // the clicked cell
        // The pending choice is the code of the clicked row, whatever column was clicked.
        QCOMPARE(c.g.gValoreZoom, a.grid->textMatrix(4, 0).trimmed());
    }

    void intestazioneOrdinaDiscendentepoiAscendente()
    {
        Cartella c;
        // The names expected first when ordered descending and when ordered ascending by column 1;
        // by the ascending value, digits sort before letters.
        const QString primoDisc = QStringLiteral("Rossi Abbigliamento");
        const QString primoAsc = QStringLiteral("100% Moda");
        {
            Aperto a = apriClienti(c.g);
            // The first click on a heading orders descending and resets the current row to 1, with
            // one highlighted row.
            clicIntestazione(a.grid, 1);
            QCOMPARE(a.dlg->colonnaCorrente(), 1);
            QCOMPARE(a.grid->textMatrix(1, 1), primoDisc);
            QCOMPARE(a.grid->row(), 1);
            QCOMPARE(evidenziate(a.grid), 1);
            QCOMPARE(a.grid->cellBackColor(0, 1), QColor(Qt::white));
            QCOMPARE(a.grid->cellBackColor(0, 0), frmZoom::coloreIntestazione);
            clicIntestazione(a.grid, 1);
            QCOMPARE(a.grid->textMatrix(1, 1), primoAsc);
            // Re-ordering keeps all six rows.
            QCOMPARE(colonna(a.grid, 1).size(), 6);
            clicIntestazione(a.grid, 1);
            QCOMPARE(a.grid->textMatrix(1, 1), primoDisc);
            // Confirming starts the alternation again.
            QTest::keyClick(a.grid, Qt::Key_Return);
            QVERIFY(a.dlg->confermato());
            QVERIFY(!a.dlg->isVisible());
            // Confirming leaves the global ascending flag false after the last descending order.
            QCOMPARE(c.g.gOrdineAsc, false);
        }
        // Opened after the first dialog has been destroyed, on the same globals, to show the next
        // first click orders descending again.
        Aperto b = apriClienti(c.g);
        clicIntestazione(b.grid, 1);
        QCOMPARE(b.grid->textMatrix(1, 1), primoDisc);
    }

    // Each row names the lookup kind and title, the column to search, the text typed and the names
    // (column 1) expected after the search, top to bottom.
    void ricerca_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("titolo");
        QTest::addColumn<int>("colonnaRicerca");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QStringList>("attesi");
        const QString cl = QStringLiteral("clienti");
        const QString tc = QStringLiteral("   Clienti");
        // Matching is case-insensitive and anchored at the start of the name; both names beginning
        // with the typed letters come back in descending order.
        QTest::newRow("start of a name") << cl << tc << 1 << "ro"
                                         << QStringList{"Rossi Abbigliamento", "Romano Boutique"};
        QTest::newRow("upper case typed") << cl << tc << 1 << "RO"
                                          << QStringList{"Rossi Abbigliamento", "Romano Boutique"};
        QTest::newRow("quote") << cl << tc << 1 << "d'a" << QStringList{"D'Amico Sport"};
        // The percent sign matches itself: one name has it, while the other name starting with the
        // same digits is not returned.
        QTest::newRow("percent is a character") << cl << tc << 1 << "100%" << QStringList{"100% Moda"};
        // If the underscore were a single-character wildcard, "1_0" would match the names
        // beginning with "100"; an empty list shows it is taken literally.
        QTest::newRow("underscore is a character") << cl << tc << 1 << "1_0" << QStringList{};
        // The typed code text is lower case while the codes are upper case; all six customers
        // match, listed in descending code order.
        QTest::newRow("code column") << cl << tc << 0 << "c00"
                                     << QStringList{"1000 Idee", "100% Moda", "Bianchi & Figli", "Romano Boutique",
                                                    "D'Amico Sport", "Rossi Abbigliamento"};
        QTest::newRow("nothing found") << cl << tc << 1 << "zz" << QStringList{};
        // The enterprise kind lists all three rows whatever is typed, including one with an empty
        // description.
        QTest::newRow("enterprise takes no filter")
            << "ditta" << "  Ditta" << 1 << "al" << QStringList{"Beta Tessile", "Alfa Moda", ""};
    }
    // Chooses the search column with arrow keys, types into the search box and presses Enter, then
    // checks the grid and the outcome: a message when nothing is found, confirmation when one row
    // is found, the list when several are.
    void ricerca()
    {
        QFETCH(QString, kind);
        QFETCH(QString, titolo);
        QFETCH(int, colonnaRicerca);
        QFETCH(QString, testo);
        QFETCH(QStringList, attesi);
        Cartella c;
        Aperto a = apri(c.g, kind, titolo, QStringLiteral("x"));
        // The search column is the current column, chosen with the arrow keys.
        QTest::keyClick(a.grid, Qt::Key_Right);
        // QTRY because arrow keys act only when the polling timer next looks at the keyboard.
        QTRY_COMPARE(a.dlg->colonnaCorrente(), 1);
        // Column 0 is reached by going right to 1 and back, so both paths leave the column marked
        // as chosen.
        if (colonnaRicerca == 0)
            QTest::keyClick(a.grid, Qt::Key_Left);
        QTRY_COMPARE(a.dlg->colonnaCorrente(), colonnaRicerca);
        QVERIFY(a.dlg->colonnaScelta());
        a.txt->setFocus();
        // Clears the description mirrored into the box on opening, so it does not end up in front
        // of the typed text.
        a.txt->clear();
        QTest::keyClicks(a.txt, testo);
        QTest::keyClick(a.txt, Qt::Key_Return);
        // Searching orders by the column too, descending first.
        QCOMPARE(colonna(a.grid, 1), attesi);
        QCOMPARE(a.dlg->colonnaCorrente(), colonnaRicerca);
        if (attesi.isEmpty()) {
            // Nothing found: said, and the text stays to be corrected.
            QCOMPARE(a.grid->rows(), 1);
            QCOMPARE(a.txt->text(), testo);
            QVERIFY(a.txt->hasFocus());
            QVERIFY(c.g.gValoreZoom.isEmpty());
            QCOMPARE(ultimoMessaggio(), QStringLiteral("Nessun elemento trovato per \"%1\".").arg(testo));
            QVERIFY(a.dlg->isVisible());
            return;
        }
        // A search that finds rows records no message at all.
        QVERIFY(MessageBox::history().isEmpty());
        QCOMPARE(evidenziate(a.grid), 1);
        // After the search, the box shows the first row's cell in the search column, not the text
        // as typed.
        QCOMPARE(a.txt->text(), a.grid->textMatrix(1, colonnaRicerca));
        if (attesi.size() == 1) {
            // The one row found is the choice.
            QVERIFY(a.dlg->confermato());
            QVERIFY(!a.dlg->isVisible());
            QCOMPARE(c.g.gDescrizioneZoom, attesi.first());
        } else {
            // Several: the list, on its first row, to choose with the arrows.
            QVERIFY(!a.dlg->confermato());
            QVERIFY(a.grid->hasFocus());
            QCOMPARE(a.grid->row(), 1);
        }
    }

    // Letters typed on the list search its current column as the search box and Enter would;
    // the list keeps the focus, so Enter then confirms the customer found.
    void lettereSullaListaCercano()
    {
        Cartella c;
        Aperto a = apriClienti(c.g);
        // Moves to the names column; letters typed on the grid then fill the search box and search
        // at once, with no pause to wait for.
        QTest::keyClick(a.grid, Qt::Key_Right);
        QTRY_COMPARE(a.dlg->colonnaCorrente(), 1);
        QTest::keyClicks(a.grid, QStringLiteral("ro"));
        QCOMPARE(colonna(a.grid, 1), (QStringList{"Rossi Abbigliamento", "Romano Boutique"}));
        QCOMPARE(a.txt->text(), QStringLiteral("ro"));
        QVERIFY(a.grid->hasFocus());
        QCOMPARE(evidenziate(a.grid), 1);
        // Backspace takes a letter back; none left lists everything again.
        QTest::keyClick(a.grid, Qt::Key_Backspace);
        QCOMPARE(a.txt->text(), QStringLiteral("r"));
        QCOMPARE(colonna(a.grid, 1), (QStringList{"Rossi Abbigliamento", "Romano Boutique"}));
        QTest::keyClick(a.grid, Qt::Key_Backspace);
        // With the last letter removed, all six customers plus the heading come back.
        QCOMPARE(a.grid->rows(), 7);
        // Mixed case with a quote still finds the single name; Enter on the grid then confirms it.
        QTest::keyClicks(a.grid, QStringLiteral("D'a"));
        QCOMPARE(colonna(a.grid, 1), QStringList{"D'Amico Sport"});
        QTest::keyClick(a.grid, Qt::Key_Return);
        QVERIFY(a.dlg->confermato());
        // The confirmed customer's code is stored in the global value.
        QCOMPARE(c.g.gValoreZoom, QStringLiteral("C002"));
        QVERIFY(MessageBox::history().isEmpty());
    }

    // On the demo's customers: codes, provinces, states and headings whole, the columns within the
    // grid, and a name still too long for its column whole in a tooltip.
    void colonneIntere_data()
    {
        // The application's language codes are "IT" and "IN", the second being English, as the
        // screenshot names below show.
        QTest::addColumn<QString>("lingua");
        QTest::newRow("it") << "IT";
        QTest::newRow("en") << "IN";
    }
    void colonneIntere()
    {
        QFETCH(QString, lingua);
        Cartella c;
        // Removes the fixture's database and has the demo program write a fresh one in its place;
        // a non-zero exit code fails the test.
        QFile::remove(c.anagrafica());
        QCOMPARE(QProcess::execute(testsupport::buildDir() + QStringLiteral("/bin/ordivo-demo"),
                                   {QStringLiteral("--out"), c.anagrafica()}),
                 0);
        // Enterprise and agent values for which the demo data holds customers.
        c.g.gDitta = QStringLiteral("01");
        c.g.gAgente = QStringLiteral("001");
        c.g.gLingua = lingua;
        Aperto a = apriClienti(c.g);
        FlexGrid* grid = a.grid;
        QVERIFY(grid->rows() > 200);
        // Cell text is measured with the grid font, and headings with the header font in bold.
        const QFontMetrics fm(grid->font());
        QFont grassetto = grid->horizontalHeader()->font();
        grassetto.setBold(true);
        const QFontMetrics fmTesta(grassetto);
        int somma = 0;
        for (int col = 0; col < grid->cols(); ++col) {
            // Each heading must fit its column with 10 pixels to spare. For example, a heading 60
            // pixels wide needs a column of at least 70.
            QVERIFY2(fmTesta.horizontalAdvance(grid->textMatrix(0, col)) + 10 <= grid->colWidth(col),
                     qPrintable(grid->textMatrix(0, col)));
            somma += grid->colWidth(col);
        }
        QVERIFY(somma <= grid->viewport()->width());
        // The columns fit the viewport, so no horizontal scroll bar appears.
        QVERIFY(!grid->horizontalScrollBar()->isVisible());
        for (int r = 1; r < grid->rows(); ++r)
            for (int col : {0, 4, 5})
                QVERIFY2(fm.horizontalAdvance(grid->textMatrix(r, col)) + 6 <= grid->colWidth(col),
                         qPrintable(grid->textMatrix(r, col)));
        // The screenshot folder must already exist; the grab is saved once per language.
        QVERIFY(QFile(cartellaSchermate()).exists());
        QVERIFY(a.dlg->grab().save(cartellaSchermate() + QStringLiteral("/firstday-lookup-clienti-")
                                   + (lingua == QLatin1String("IN") ? QStringLiteral("en") : QStringLiteral("it"))
                                   + QStringLiteral(".png")));

        // The first text cut short, shown whole in a tooltip; a code needs none.
        int riga = -1, col = 1;
        // Looks for the first row whose text in columns 1 to 3 does not fit. The inner break
        // leaves col on that column, and the outer condition stops at the first such row. If none
        // is found, riga stays -1 and the next check fails.
        for (int r = 1; r < grid->rows() && riga < 0; ++r)
            for (col = 1; col <= 3; ++col)
                if (fm.horizontalAdvance(grid->textMatrix(r, col)) + 6 > grid->colWidth(col)) {
                    riga = r;
                    break;
                }
        QVERIFY(riga > 0);
        // Scrolls the found row to the top, so its cell has a visible rectangle to aim the tooltip
        // event at.
        grid->setTopRow(riga);
        // Sends a tooltip help event straight to the viewport at the cell's centre, in viewport
        // and global coordinates, so the tip appears without waiting for a hover delay.
        auto suggerimento = [&](int r, int cl) {
            const QRect cella = grid->visualRect(grid->model()->index(r - 1, cl));
            QHelpEvent e(QEvent::ToolTip, cella.center(), grid->viewport()->mapToGlobal(cella.center()));
            QApplication::sendEvent(grid->viewport(), &e);
        };
        suggerimento(riga, col);
        QTRY_COMPARE(QToolTip::text(), grid->textMatrix(riga, col));
        QVERIFY(QToolTip::isVisible());
        // The code of the same row is whole: the tip goes away rather than showing the code.
        suggerimento(riga, 0);
        // Checked both before and after the tip hides, so the code text is never shown as the tip.
        QVERIFY(QToolTip::text() != grid->textMatrix(riga, 0));
        QTRY_VERIFY(!QToolTip::isVisible());
        QVERIFY(QToolTip::text() != grid->textMatrix(riga, 0));
    }

    void escLasciaInvariatoIlChiamante()
    {
        Cartella c;
        QWidget opener;
        opener.resize(800, 600);
        QLineEdit txtCliente(QStringLiteral("Cliente di prima"), &opener);
        opener.show();
        c.g.gCliente = QStringLiteral("C777");
        // scegli returns only when the dialog closes, so the dialog is driven from this callback
        // registered beforehand.
        quandoAperto<frmZoom>([](frmZoom* d) {
            auto* grid = d->findChild<FlexGrid*>(QStringLiteral("flxGridZoom"));
            QTest::keyClick(grid, Qt::Key_Down);
            // The Down key acts on a timer tick, hence the wait for the second row to be
            // highlighted.
            QTRY_COMPARE(grid->cellBackColor(2, 0), frmZoom::coloreEvidenziato);
            QTest::keyClick(grid, Qt::Key_Escape);
            QTRY_VERIFY(!d->isVisible());
        });
        const bool scelto = frmZoom::scegli(c.g, &opener, QStringLiteral("clienti"), QStringLiteral("   Clienti"),
                                            QStringLiteral("Customer"), 9025, 6000);
        // Escape returns false even though the highlight had moved; the caller's field and the
        // customer global keep their earlier values.
        QVERIFY(!scelto);
        QCOMPARE(txtCliente.text(), QStringLiteral("Cliente di prima"));
        QCOMPARE(c.g.gCliente, QStringLiteral("C777"));
        QVERIFY(MessageBox::history().isEmpty());
    }

    void confermaRestituisceLaRigaEvidenziata()
    {
        Cartella c;
        QWidget opener;
        // A caller placed away from the screen origin, so that centring on it is distinguishable
        // from centring on the screen.
        opener.setGeometry(100, 100, 900, 700);
        opener.show();
        QString attesoCodice, attesaDescrizione;
        quandoAperto<frmZoom>([&](frmZoom* d) {
            // Centred on the window that asked for it.
            QVERIFY((d->geometry().center() - opener.frameGeometry().center()).manhattanLength() <= 4);
            auto* grid = d->findChild<FlexGrid*>(QStringLiteral("flxGridZoom"));
            QTest::keyClick(grid, Qt::Key_Down);
            QTRY_COMPARE(grid->cellBackColor(2, 0), frmZoom::coloreEvidenziato);
            // The expected code and description are read from the grid just before confirming, so
            // the check does not depend on the fixture's order.
            attesoCodice = grid->textMatrix(2, 0).trimmed();
            attesaDescrizione = grid->textMatrix(2, 1);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QVERIFY(frmZoom::scegli(c.g, &opener, QStringLiteral("clienti"), QStringLiteral("   Clienti"),
                                QStringLiteral("Customer"), 9025, 6000));
        QCOMPARE(c.g.gValoreZoom, attesoCodice);
        QCOMPARE(c.g.gDescrizioneZoom, attesaDescrizione);
        // Guards against the comparison passing with both values empty.
        QVERIFY(!attesoCodice.isEmpty());
    }

    void doppioClicConferma()
    {
        Cartella c;
        Aperto a = apri(c.g, QStringLiteral("listino"), QStringLiteral("   Listino"), QStringLiteral("Price List"));
        // Three rows are the heading plus two price lists.
        QCOMPARE(a.grid->rows(), 3);
        // A single click first, so the double click lands on a row that is already current.
        clicRiga(a.grid, 2);
        QTest::mouseDClick(a.grid->viewport(), Qt::LeftButton, {}, centroCella(a.grid, 2, 0));
        QVERIFY(a.dlg->confermato());
        QCOMPARE(c.g.gValoreZoom, a.grid->textMatrix(2, 0).trimmed());
    }

    void listaVuota_data()
    {
        QTest::addColumn<QString>("lingua");
        QTest::addColumn<QString>("messaggio");
        // The expected texts end with a space, and the comparison is exact.
        QTest::newRow("it") << "IT" << "Dato non valido! Premere Esci per tornare alla finestra principale. ";
        QTest::newRow("en") << "IN" << "Invalid data! Please press Exit to resume main window. ";
    }
    void listaVuota()
    {
        QFETCH(QString, lingua);
        QFETCH(QString, messaggio);
        Cartella c;
        c.g.gLingua = lingua;
        // An agent with no customers gives a grid with only its heading row.
        c.g.gAgente = QStringLiteral("A9"); // no customers
        Aperto a = apriClienti(c.g);
        QCOMPARE(a.grid->rows(), 1);
        QCOMPARE(a.grid->cols(), 6);
        // With no rows, nothing is mirrored into the search box.
        QVERIFY(a.txt->text().isEmpty());
        QTest::keyClick(a.grid, Qt::Key_Return);
        QCOMPARE(ultimoMessaggio(), messaggio);
        // The message carries the application's title.
        QCOMPARE(MessageBox::history().constLast().title, QStringLiteral("Ordivo"));
        QVERIFY(a.dlg->isVisible());
        QVERIFY(!a.dlg->confermato());
        // The button confirms the same way.
        QTest::mouseClick(a.invia, Qt::LeftButton);
        // Two messages in all, because init cleared the history; the button refuses the empty
        // choice just as Enter did.
        QCOMPARE(MessageBox::history().size(), 2);
        QVERIFY(a.dlg->isVisible());
    }

    void descrizioneMancanteAvvisaEChiude()
    {
        Cartella c;
        // Set to true beforehand to show that even a refused confirmation resets the global
        // ascending flag to false.
        c.g.gOrdineAsc = true;
        Aperto a = apri(c.g, QStringLiteral("ditta"), QStringLiteral("  Ditta"), QStringLiteral("Enterprise"));
        // Enterprise "03" is the row with an empty description, so clicking it leaves the
        // description global empty.
        clicRiga(a.grid, rigaDi(a.grid, QStringLiteral("03")));
        QVERIFY(c.g.gDescrizioneZoom.isEmpty());
        QTest::keyClick(a.grid, Qt::Key_Return);
        QCOMPARE(ultimoMessaggio(), QStringLiteral("Non è stato selezionato una ditta valida"));
        // Unlike an empty list, a missing description warns and closes the dialog without
        // confirming.
        QVERIFY(!a.dlg->isVisible());
        QVERIFY(!a.dlg->confermato());
        QCOMPARE(c.g.gOrdineAsc, false);
    }

    void anagraficaIrraggiungibile_data()
    {
        // Three cases: no database file, a text file that is not a database, and an empty file.
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<bool>("manca");
        QTest::newRow("missing") << QByteArray() << true;
        QTest::newRow("not a database") << QByteArray("questo non è un database, solo testo\n").repeated(200) << false;
        // The empty case creates the file with no content, because manca is false.
        QTest::newRow("empty file") << QByteArray() << false;
    }
    void anagraficaIrraggiungibile()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(bool, manca);
        Cartella c;
        // Removed first, so the missing case really has no file; the other cases then write their
        // own.
        QFile::remove(c.anagrafica());
        if (!manca) {
            QFile f(c.anagrafica());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file is closed when f goes out of scope, before the dialog opens it.
            f.write(contenuto);
        }
        Aperto a = apriClienti(c.g);
        // Only the missing file is checked for the connection error; the other two cases are
        // checked only for staying usable.
        if (manca)
            QCOMPARE(MessageBox::history().constFirst().text,
                     QStringLiteral("Errore connessione database nel recupero informazioni clienti !"));
        // Still usable: the headings, no rows, a confirmation says there is nothing to choose.
        QCOMPARE(a.grid->cols(), 6);
        QCOMPARE(a.grid->rows(), 1);
        // Cleared so the next check sees only the confirmation's message.
        MessageBox::clearHistory();
        QTest::keyClick(a.grid, Qt::Key_Return);
        QCOMPARE(ultimoMessaggio(), QStringLiteral("Dato non valido! Premere Esci per tornare alla finestra principale. "));
        // A heading click on the empty grid must leave the dialog open.
        clicIntestazione(a.grid, 1);
        QVERIFY(a.dlg->isVisible());
        QTest::keyClick(a.grid, Qt::Key_Escape);
        QTRY_VERIFY(!a.dlg->isVisible());
        QVERIFY(!a.dlg->confermato());
    }

    void tastieraConPolling()
    {
        Cartella c;
        Aperto a = apriClienti(c.g);
        // The assertions count the timer's own ticks, never milliseconds: a slow machine only
        // makes them wait longer.
        Ticchettio tic(a.dlg.get());
        QVERIFY(tic.attivo());
        // A held key acts on every tick until the last column.
        QTest::keyPress(a.grid, Qt::Key_Right);
        // keyPress only records the key, and the column stays put until the timer looks.
        QCOMPARE(a.dlg->colonnaCorrente(), 0); // nothing before the timer looks
        QList<int> visti{0};
        // At most 20 ticks, so a column that never reaches 5 ends the loop instead of hanging it;
        // only changes of column are recorded.
        for (int giri = 0; a.dlg->colonnaCorrente() < 5 && giri < 20; ++giri) {
            QVERIFY(tic.attendi(1));
            if (visti.constLast() != a.dlg->colonnaCorrente())
                visti << a.dlg->colonnaCorrente();
        }
        // One column per tick: every column is seen in turn.
        QCOMPARE(visti, (QList<int>{0, 1, 2, 3, 4, 5}));
        // Three more ticks with the key still held leave the column at 5, so it neither wraps nor
        // overruns.
        QVERIFY(tic.attendi(3));
        QCOMPARE(a.dlg->colonnaCorrente(), 5);
        QTest::keyRelease(a.grid, Qt::Key_Right);
        // When movement stops, the heading, the grid's own column and the search box all follow
        // the current column.
        QCOMPARE(a.grid->cellBackColor(0, 5), QColor(Qt::white));
        QCOMPARE(a.grid->col(), 5);
        QCOMPARE(a.txt->text(), a.grid->textMatrix(1, 5));
        // A tap acts once, however many ticks follow.
        QTest::keyClick(a.grid, Qt::Key_Left);
        QVERIFY(tic.attendi(1));
        QCOMPARE(a.dlg->colonnaCorrente(), 4);
        QVERIFY(tic.attendi(3));
        QCOMPARE(a.dlg->colonnaCorrente(), 4);
        // Two quick taps between two ticks still act twice.
        QTest::keyClick(a.grid, Qt::Key_Left);
        QTest::keyClick(a.grid, Qt::Key_Left);
        QVERIFY(tic.attendi(2));
        QCOMPARE(a.dlg->colonnaCorrente(), 2);
        QTest::keyClick(a.grid, Qt::Key_Right);
        QTest::keyClick(a.grid, Qt::Key_Right);
        QVERIFY(tic.attendi(2));
        QCOMPARE(a.dlg->colonnaCorrente(), 4);
        // Up and down: the highlight and the pending choice follow the row.
        QTest::keyClick(a.grid, Qt::Key_Down);
        QTest::keyClick(a.grid, Qt::Key_Down);
        QTRY_COMPARE(a.grid->cellBackColor(3, 0), frmZoom::coloreEvidenziato);
        QCOMPARE(evidenziate(a.grid), 1);
        QCOMPARE(c.g.gValoreZoom, a.grid->textMatrix(3, 0).trimmed());
        QTest::keyClick(a.grid, Qt::Key_End);
        QTRY_COMPARE(a.grid->cellBackColor(6, 0), frmZoom::coloreEvidenziato);
        QCOMPARE(c.g.gValoreZoom, a.grid->textMatrix(6, 0).trimmed());
        // Space orders by the current column, as a heading click.
        QTest::keyClick(a.grid, Qt::Key_Left);
        QTest::keyClick(a.grid, Qt::Key_Left);
        QTest::keyClick(a.grid, Qt::Key_Left);
        QTRY_COMPARE(a.dlg->colonnaCorrente(), 1);
        // The first Space orders descending and goes back to row 1; the second orders ascending.
        QTest::keyClick(a.grid, Qt::Key_Space);
        QTRY_COMPARE(a.grid->textMatrix(1, 1), QStringLiteral("Rossi Abbigliamento"));
        QCOMPARE(a.grid->row(), 1);
        QTest::keyClick(a.grid, Qt::Key_Space);
        QTRY_COMPARE(a.grid->textMatrix(1, 1), QStringLiteral("100% Moda"));
        // Keys in the search box do not move columns, however many ticks look at them.
        a.txt->setFocus();
        QTRY_VERIFY(a.txt->hasFocus());
        // In the search box, the arrow key is the line edit's own, and the current column stays 1.
        QTest::keyClick(a.txt, Qt::Key_Right);
        QVERIFY(tic.attendi(3));
        QCOMPARE(a.dlg->colonnaCorrente(), 1);
    }

    void consultazioneSenzaInvia()
    {
        Cartella c;
        // Browsing mode shows no send button, only exit.
        Aperto a = apri(c.g, QStringLiteral("articolo"), QStringLiteral("   Articoli"), QStringLiteral("Product"),
                        Modo::Consultazione);
        QVERIFY(!a.invia->isVisible());
        QVERIFY(a.dlg->findChild<FlatButton*>(QStringLiteral("cmdEsciZoom"))->isVisible());
        // Four rows are the heading plus three articles.
        QCOMPARE(a.grid->rows(), 4);
        // Neither Enter nor a double click closes the dialog in this mode, and neither records a
        // message.
        QTest::keyClick(a.grid, Qt::Key_Return);
        QTest::mouseDClick(a.grid->viewport(), Qt::LeftButton, {}, centroCella(a.grid, 2, 0));
        QVERIFY(a.dlg->isVisible());
        QVERIFY(MessageBox::history().isEmpty());
        // Browsing still orders and searches.
        clicIntestazione(a.grid, 0);
        QCOMPARE(a.grid->textMatrix(1, 0), QStringLiteral("ZZ999"));
        // Exit closes the dialog without a confirmation.
        QTest::mouseClick(a.dlg->findChild<FlatButton*>(QStringLiteral("cmdEsciZoom")), Qt::LeftButton);
        QVERIFY(!a.dlg->isVisible());
        QVERIFY(!a.dlg->confermato());
    }

    void articoloSenzaTaglieResta()
    {
        Cartella c;
        // This kind's title has two leading spaces and the dialog is smaller; the checks below
        // only need the article list it opens.
        Aperto a = apri(c.g, QStringLiteral("articolo"), QStringLiteral("  Articoli"), QStringLiteral("Products"), Modo::Ricerca,
                        QString(), 8025, 5355);
        // The kind passed as "articolo" gives the key "articoli".
        QCOMPARE(a.dlg->chiaveTipo(), QStringLiteral("articoli"));
        clicRiga(a.grid, rigaDi(a.grid, QStringLiteral("ZZ999")));
        QTest::keyClick(a.grid, Qt::Key_Return);
        // An article with no sizes is refused with a message naming its code, and the dialog stays
        // open for another choice.
        QCOMPARE(ultimoMessaggio(), QStringLiteral("Nessuna taglia per l'articolo o articolo non valido (Cod. ZZ999) !"));
        QVERIFY(a.dlg->isVisible());
        clicRiga(a.grid, rigaDi(a.grid, QStringLiteral("AB120")));
        QTest::keyClick(a.grid, Qt::Key_Return);
        // An article that has sizes is accepted: the dialog closes, and its code and description
        // go to the globals.
        QVERIFY(!a.dlg->isVisible());
        QVERIFY(a.dlg->confermato());
        QCOMPARE(c.g.gValoreZoom, QStringLiteral("AB120"));
        QCOMPARE(c.g.gDescrizioneZoom, QStringLiteral("Giacca lana"));
    }

    void trascinaLIntestazione()
    {
        Cartella c;
        Aperto a = apriClienti(c.g);
        // The heading strip is the drag handle for the dialog.
        QWidget* striscia = a.dlg->findChild<QWidget*>(QStringLiteral("lblIntestazione"));
        const QPoint prima = a.dlg->pos();
        const QPoint locale(40, 10);
        const QPoint globale = striscia->mapToGlobal(locale);
        // Builds mouse events at the press point shifted by delta, in local and global
        // coordinates, and sends them straight to the strip.
        auto invia = [&](QEvent::Type t, QPoint delta, Qt::MouseButton b, Qt::MouseButtons bs) {
            QMouseEvent e(t, QPointF(locale + delta), QPointF(locale + delta), QPointF(globale + delta), b, bs, {});
            QApplication::sendEvent(striscia, &e);
        };
        // Each move's delta is measured from the press point, so the final position is the start
        // plus the last delta (50, 30), not the sum of all moves.
        invia(QEvent::MouseButtonPress, {}, Qt::LeftButton, Qt::LeftButton);
        invia(QEvent::MouseMove, QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
        invia(QEvent::MouseMove, QPoint(50, 30), Qt::NoButton, Qt::LeftButton);
        invia(QEvent::MouseButtonRelease, QPoint(50, 30), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(a.dlg->pos(), prima + QPoint(50, 30));
        // A move with no button held after the release no longer drags the window.
        invia(QEvent::MouseMove, QPoint(90, 90), Qt::NoButton, Qt::NoButton);
        QCOMPARE(a.dlg->pos(), prima + QPoint(50, 30));
    }

    // ---- Search as the agent types -------------------------------------------------------

    // No column chosen: text searches the names, after a pause, without taking the keys away; one
    // typing keeps one order; one row left and Enter confirms it.
    void digitandoCercaINomi()
    {
        Cartella c;
        Aperto a = apriClienti(c.g);
        // On opening, no column counts as chosen, which lets typed text pick the column.
        QVERIFY(!a.dlg->colonnaScelta());
        a.txt->setFocus();
        a.txt->clear();
        QTest::keyClicks(a.txt, QStringLiteral("r"));
        // Not yet: the list waits for the pause.
        QCOMPARE(a.grid->rows(), 7);
        QTRY_COMPARE(colonna(a.grid, 1), (QStringList{"Rossi Abbigliamento", "Romano Boutique"}));
        // Letters choose the names column, and its heading takes the current column's text colour.
        QCOMPARE(a.dlg->colonnaCorrente(), 1);
        QCOMPARE(a.grid->cellForeColor(0, 1), frmZoom::coloreTestoColonna);
        QCOMPARE(a.txt->text(), QStringLiteral("r"));
        QVERIFY(a.txt->hasFocus());
        // One more letter: the same order as before, not flipped by the second search.
        QTest::keyClick(a.txt, 'o');
        // Runs the pending search at once instead of waiting for the pause.
        a.dlg->cercaDigitato();
        QCOMPARE(colonna(a.grid, 1), (QStringList{"Rossi Abbigliamento", "Romano Boutique"}));
        QCOMPARE(a.txt->text(), QStringLiteral("ro"));
        QVERIFY(a.dlg->grab().save(cartellaSchermate() + QStringLiteral("/lookup-typeahead-it.png")));
        // An upper-case letter still narrows the match, case-insensitively, to a single name.
        QTest::keyClick(a.txt, 'S');
        QTRY_COMPARE(colonna(a.grid, 1), QStringList{"Rossi Abbigliamento"});
        QCOMPARE(a.txt->text(), QStringLiteral("roS"));
        // Enter in the box with one row left confirms that row.
        QTest::keyClick(a.txt, Qt::Key_Return);
        QVERIFY(a.dlg->confermato());
        QCOMPARE(c.g.gValoreZoom, QStringLiteral("C001"));
        QVERIFY(MessageBox::history().isEmpty());
    }

    // Digits search the codes; Enter with several rows goes to the list, first row current.
    void digitandoCercaICodici()
    {
        Cartella c;
        // Three extra customers for the agent and enterprise the lookup shows. One code has the
        // digits "47" later in the code, not at its start.
        Database(c.anagrafica())
            .execute(QStringLiteral("INSERT INTO clienti (conto, ditta, agente, ragionesociale) VALUES"
                                    " ('004711', '01', 'A1', 'Verdi Sport'), ('004720', '01', 'A1', 'Neri Moda'),"
                                    " ('104700', '01', 'A1', 'Gialli')"));
        Aperto a = apriClienti(c.g);
        a.txt->setFocus();
        a.txt->clear();
        // Digits choose the code column. Prefix matching gives the two codes starting with "0047"
        // (three rows with the heading) and leaves out the one with "47" further in.
        QTest::keyClicks(a.txt, QStringLiteral("0047"));
        QTRY_COMPARE(a.grid->rows(), 3);
        QCOMPARE(a.dlg->colonnaCorrente(), 0);
        QCOMPARE(a.grid->cellForeColor(0, 0), frmZoom::coloreTestoColonna);
        // Listed in descending code order.
        QCOMPARE(colonna(a.grid, 0), (QStringList{"004720", "004711"}));
        // With two rows, Enter moves to the list on its first row instead of confirming; the
        // pending value is already that row's code.
        QTest::keyClick(a.txt, Qt::Key_Return);
        QVERIFY(!a.dlg->confermato());
        QVERIFY(a.grid->hasFocus());
        QCOMPARE(a.grid->row(), 1);
        QCOMPARE(c.g.gValoreZoom, QStringLiteral("004720"));
        QTest::keyClick(a.grid, Qt::Key_Down);
        // Moving down changes the pending value, so the final Enter confirms the second code.
        QTRY_COMPARE(c.g.gValoreZoom, QStringLiteral("004711"));
        QTest::keyClick(a.grid, Qt::Key_Return);
        QVERIFY(a.dlg->confermato());
    }

    // A column the agent chose stays the search column, whatever is typed.
    void colonnaSceltaResta()
    {
        Cartella c;
        Aperto a = apriClienti(c.g);
        // A heading click marks column 1 as chosen.
        clicIntestazione(a.grid, 1);
        QVERIFY(a.dlg->colonnaScelta());
        a.txt->setFocus();
        a.txt->clear();
        // Digits would pick the code column if no column were chosen; here the names column is
        // still searched.
        QTest::keyClicks(a.txt, QStringLiteral("100"));
        QTRY_COMPARE(a.grid->rows(), 3);
        QCOMPARE(a.dlg->colonnaCorrente(), 1);
        const QStringList nomi = colonna(a.grid, 1);
        // Compared as a set, because only which names came back is checked, not their order.
        QCOMPARE(QSet<QString>(nomi.begin(), nomi.end()), (QSet<QString>{"100% Moda", "1000 Idee"}));
    }

    void nienteTrovato_data()
    {
        QTest::addColumn<QString>("lingua");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("it") << "IT" << "Nessun elemento trovato per \"xyz\".";
        QTest::newRow("en") << "IN" << "Nothing found for \"xyz\".";
    }
    void nienteTrovato()
    {
        QFETCH(QString, lingua);
        QFETCH(QString, atteso);
        Cartella c;
        c.g.gLingua = lingua;
        Aperto a = apriClienti(c.g);
        a.txt->setFocus();
        a.txt->clear();
        QTest::keyClicks(a.txt, QStringLiteral("xyz"));
        // While typing, an empty result records no message; only Enter reports it.
        QTRY_COMPARE(a.grid->rows(), 1);
        QVERIFY(MessageBox::history().isEmpty());
        QTest::keyClick(a.txt, Qt::Key_Return);
        QCOMPARE(ultimoMessaggio(), atteso);
        // The text stays in the box to be corrected, and the dialog stays open.
        QCOMPARE(a.txt->text(), QStringLiteral("xyz"));
        QVERIFY(a.dlg->isVisible());
        QVERIFY(!a.dlg->confermato());
    }

    // A long list shows its first rows at once, then reads the rest without moving the agent.
    void listaLungaPrimaLePrimeRighe()
    {
        Cartella c;
        {
            // The inserts share one transaction, committed once, to keep 1500 rows quick to write.
            Database db(c.anagrafica());
            Database::Transaction tx(db);
            Statement st = db.prepare(QStringLiteral("INSERT INTO clienti (conto, ditta, agente, ragionesociale)"
                                                     " VALUES (?1, '01', 'A1', ?2)"));
            // Codes are zero-padded to five digits after an X. For example, i = 42 gives "X00042".
            for (int i = 0; i < 1500; ++i)
                st.execute({QStringLiteral("X%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Cliente %1").arg(i)});
            tx.commit();
        }
        // Never shown: prepara alone fills the first batch, and the rest arrives while the event
        // loop runs.
        frmZoom dlg(c.g);
        dlg.prepara(QStringLiteral("clienti"), QStringLiteral("   Clienti"), QStringLiteral("Customer"), 9025, 6000);
        auto* grid = dlg.findChild<FlexGrid*>(QStringLiteral("flxGridZoom"));
        // Right after prepara, only the first read's rows are in the grid, and the list reports
        // itself partial.
        QCOMPARE(grid->rows() - 1, frmZoom::kPrimaLettura);
        QVERIFY(dlg.listaParziale());
        const QString primo = c.g.gValoreZoom;
        const int larghezza = grid->colWidth(1);
        QVERIFY(!primo.isEmpty());
        // 1506 rows are the 1500 inserted plus the six fixture customers; QTRY runs the event loop
        // until they are all read.
        QTRY_COMPARE(grid->rows() - 1, 1506);
        QVERIFY(!dlg.listaParziale());
        // Reading the rest keeps the pending choice, the current row, the single highlight and the
        // name column's width.
        QCOMPARE(c.g.gValoreZoom, primo);
        QCOMPARE(grid->row(), 1);
        QCOMPARE(evidenziate(grid), 1);
        QCOMPARE(grid->colWidth(1), larghezza);
    }

    // ---- Colour repeat --------------------------------------------------------------------

    void coloreDellArticoloCercaEConferma()
    {
        Cartella c;
        // The article is given with spaces around it, and the lookup still finds its three colours
        // (four rows with the heading).
        Aperto a = apri(c.g, QStringLiteral("colori"), QStringLiteral("   Colori"), QStringLiteral("Colors"), Modo::Ricerca,
                        QStringLiteral(" AB120 "), 8025, 5355);
        QCOMPARE(a.grid->rows(), 4);
        QTest::keyClick(a.grid, Qt::Key_Right);
        QTRY_COMPARE(a.dlg->colonnaCorrente(), 1);
        a.txt->setFocus();
        // setText rather than typing, so no type-ahead search runs and Enter alone searches the
        // chosen column 1.
        a.txt->setText(QStringLiteral("NE"));
        QTest::keyClick(a.txt, Qt::Key_Return);
        // The re-query keeps the article: only its colour starting with "ne".
        QCOMPARE(colonna(a.grid, 1), QStringList{QStringLiteral("Nero")});
        // The focus goes back to the list, so this Enter confirms the colour instead of searching
        // again.
        a.grid->setFocus();
        QTest::keyClick(a.grid, Qt::Key_Return);
        QVERIFY(a.dlg->confermato());
        QCOMPARE(c.g.gValoreZoom, QStringLiteral("001"));
        QCOMPARE(c.g.gDescrizioneZoom, QStringLiteral("Nero"));
    }

    void ripetiColori_data()
    {
        QTest::addColumn<bool>("copia");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("giorno");
        // The expected day value for a readable date, computed with the same DataANumero
        // conversion.
        const QString giorno = DataANumero(QDate(2027, 1, 15));
        QTest::newRow("with quantities") << true << "15/01/2027" << giorno;
        QTest::newRow("without quantities") << false << "15/01/2027" << giorno;
        // No date typed: no day number, rather than day zero of the calendar.
        QTest::newRow("no delivery date") << true << "" << "";
        // A day that does not exist in its month gives no day number, just like an empty date.
        QTest::newRow("unreadable date") << false << "31/02/2027" << "";
    }
    void ripetiColori()
    {
        QFETCH(bool, copia);
        QFETCH(QString, data);
        QFETCH(QString, giorno);
        Cartella c;
        // The source row from sorgente, with this case's delivery date.
        RichiestaColori r = sorgente();
        r.gDataConsegnaSorgente = data;
        Aperto a = apriColori(c.g, r);
        auto* opt1 = a.dlg->findChild<QRadioButton*>(QStringLiteral("Option1"));
        auto* opt2 = a.dlg->findChild<QRadioButton*>(QStringLiteral("Option2"));
        // In colour repeat mode the copy choice is shown with copying ticked, and the search box
        // is hidden.
        QVERIFY(opt1->isVisible() && opt1->isChecked() && opt2->isVisible());
        QVERIFY(a.dlg->findChild<QLabel*>(QStringLiteral("Label1"))->isVisible());
        QVERIFY(!a.txt->isVisible());
        QVERIFY(a.invia->isVisible());
        QCOMPARE(a.grid->rows(), 4); // the colour of another season is not offered

        // Rows are found by code, since their order in the list is not assumed.
        const int nero = rigaDi(a.grid, QStringLiteral("001"));
        const int blu = rigaDi(a.grid, QStringLiteral("002"));
        const int grigio = rigaDi(a.grid, QStringLiteral("003"));
        // The colour being repeated is pink and cannot be ticked; nothing is ticked at start.
        QCOMPARE(a.grid->cellBackColor(blu, 0), frmZoom::coloreSorgente);
        QCOMPARE(a.grid->cellBackColor(blu, 1), frmZoom::coloreSorgente);
        QCOMPARE(evidenziate(a.grid), 0);
        // Clicking the pink source row leaves it pink, so it cannot be ticked.
        clicRiga(a.grid, blu);
        QCOMPARE(a.grid->cellBackColor(blu, 0), frmZoom::coloreSorgente);
        // A click toggles: twice leaves the row unticked.
        clicRiga(a.grid, nero);
        QCOMPARE(a.grid->cellBackColor(nero, 0), frmZoom::coloreEvidenziato);
        clicRiga(a.grid, nero, 1, Qt::RightButton); // any button
        QCOMPARE(a.grid->cellBackColor(nero, 0), QColor(Qt::white));
        // Ticked again, so black is one of the two colours sent.
        clicRiga(a.grid, nero);
        // Space toggles the current row too; heading clicks change nothing here.
        clicRiga(a.grid, grigio);
        clicRiga(a.grid, grigio);
        QCOMPARE(a.grid->row(), grigio);
        QTest::keyClick(a.grid, Qt::Key_Space);
        QTRY_COMPARE(a.grid->cellBackColor(grigio, 0), frmZoom::coloreEvidenziato);
        // A heading click neither reorders nor changes the ticks; two rows stay ticked.
        clicIntestazione(a.grid, 1);
        QCOMPARE(evidenziate(a.grid), 2);

        // Option2 means not copying the size quantities.
        if (!copia)
            QTest::mouseClick(opt2, Qt::LeftButton);
        QTest::mouseClick(a.invia, Qt::LeftButton);
        QVERIFY(!a.dlg->isVisible());
        QVERIFY(a.dlg->confermato());
        QVERIFY(MessageBox::history().isEmpty());

        // Both ticked colours are also handed back in the request.
        QCOMPARE(r.gColoriScelti.size(), 2);
        Database db(c.g.fileOrdini());
        // One row is written per ticked colour; rowid gives the order of insertion.
        Recordset rs = db.query(QStringLiteral("SELECT * FROM Temp_ordnetc ORDER BY rowid"));
        QCOMPARE(rs.recordCount(), 2);
        QStringList colori;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            colori << rs.text(QStringLiteral("NETC_COLORE")) + QLatin1Char('=') + rs.text(QStringLiteral("DESC_Col"));
            QCOMPARE(rs.text(QStringLiteral("NETC_ARTICOLO")), QStringLiteral("AB120"));
            QCOMPARE(rs.text(QStringLiteral("DESC_ART")), QStringLiteral("Giacca lana"));
            // The source price text "120.50" is stored as the number 120.5.
            QCOMPARE(rs.value(QStringLiteral("Prezzo_Uni")).toDouble(), 120.5);
            QCOMPARE(rs.text(QStringLiteral("NETC_DATACONSEGNA")), giorno);
            // The total is copied as "60" only when quantities are copied; otherwise it is "0".
            // The 60 is the sum of the source's 10, 20 and 30.
            QCOMPARE(rs.text(QStringLiteral("TOTALEQTA")), copia ? QStringLiteral("60") : QStringLiteral("0"));
            for (int k = 1; k <= 20; ++k) {
                const QVariant q = rs.value(QStringLiteral("NETC_QTATAGLIE%1").arg(k));
                // All 20 size columns hold text: the source's 10, 20 and 30 followed by empty
                // strings when copying, and empty strings otherwise.
                QVERIFY(!q.isNull()); // empty text, never null
                QCOMPARE(q.toString(), copia ? r.gQuantitaSorgente[k - 1] : QString());
            }
        }
        // Top to bottom as the list shows them.
        QStringList attesi{QStringLiteral("001=Nero"), QStringLiteral("003=Grigio")};
        // The rows are inserted top to bottom as the grid shows them, so the expected order swaps
        // when black lies below grey.
        if (nero > grigio)
            std::swap(attesi[0], attesi[1]);
        QCOMPARE(colori, attesi);
    }

    void ripetiColoriSenzaSceltaNonAggiunge()
    {
        Cartella c;
        RichiestaColori r = sorgente();
        // Enter with no colour ticked closes the dialog; scegli then returns false.
        quandoAperto<frmZoom>([](frmZoom* d) {
            QVERIFY(d->modo() == Modo::RipetiColori);
            QTest::keyClick(d->findChild<FlexGrid*>(QStringLiteral("flxGridZoom")), Qt::Key_Return);
            QTRY_VERIFY(!d->isVisible());
        });
        // A null caller is accepted.
        QVERIFY(!frmZoom::scegli(c.g, nullptr, QStringLiteral("colore"), QStringLiteral("   Colori"),
                                 QStringLiteral("Colors"), 9025, 6000, Modo::RipetiColori, QString(), &r));
        // Nothing is written, and the request's chosen list stays empty.
        QCOMPARE(Database(c.g.fileOrdini()).scalar(QStringLiteral("SELECT COUNT(*) FROM Temp_ordnetc")).toInt(), 0);
        QVERIFY(r.gColoriScelti.isEmpty());
    }

    void ripetiColoriTuttoONiente()
    {
        Cartella c;
        RichiestaColori r = sorgente();
        {
            // The second row is refused: the first must not stay behind.
            Database db(c.g.fileOrdini());
            // The trigger aborts the insert of colour 003 only. The Database object goes out of
            // scope at the end of the block, before the dialog opens the file.
            db.execute(QStringLiteral("CREATE TRIGGER rifiuta BEFORE INSERT ON Temp_ordnetc WHEN NEW.NETC_COLORE = '003'"
                                      " BEGIN SELECT RAISE(ABORT, 'rifiutato'); END"));
        }
        Aperto a = apriColori(c.g, r);
        clicRiga(a.grid, rigaDi(a.grid, QStringLiteral("001")));
        clicRiga(a.grid, rigaDi(a.grid, QStringLiteral("003")));
        // Black (001) and then grey (003) are ticked; the second insert is refused.
        QTest::keyClick(a.grid, Qt::Key_Return);
        QVERIFY(!a.dlg->isVisible());
        QVERIFY(!a.dlg->confermato());
        // A single error message; the table is left empty, so black's row did not stay behind
        // either.
        QCOMPARE(MessageBox::history().size(), 1);
        QVERIFY(ultimoMessaggio().startsWith(QStringLiteral("Errore nella ripetizione dei colori")));
        QCOMPARE(Database(c.g.fileOrdini()).scalar(QStringLiteral("SELECT COUNT(*) FROM Temp_ordnetc")).toInt(), 0);
    }

    // ---- Pictures ---------------------------------------------------------------------------

    void schermate_data()
    {
        QTest::addColumn<QString>("lingua");
        QTest::newRow("it") << "IT";
        QTest::newRow("en") << "IN";
    }
    void schermate()
    {
        QFETCH(QString, lingua);
        Cartella c;
        c.g.gLingua = lingua;
        // The file-name suffix for the two language codes.
        const QString suffisso = lingua == QLatin1String("IN") ? QStringLiteral("en") : QStringLiteral("it");
        {
            Aperto a = apriClienti(c.g);
            // The send button's text follows the language.
            QCOMPARE(a.invia->text(), lingua == QLatin1String("IN") ? QStringLiteral("Send") : QStringLiteral("Invia"));
            // Ordered by name and with row 3 clicked, so the picture shows a sorted list with a
            // moved highlight.
            clicIntestazione(a.grid, 1);
            clicRiga(a.grid, 3, 1);
            QVERIFY(a.dlg->grab().save(cartellaSchermate() + QStringLiteral("/zoom_clienti_") + suffisso + QStringLiteral(".png")));
        }
        // Opened after the customer dialog's block has destroyed that dialog, so the colour
        // picture shows only its own window.
        RichiestaColori r = sorgente();
        Aperto b = apriColori(c.g, r);
        QCOMPARE(b.dlg->findChild<QRadioButton*>(QStringLiteral("Option2"))->text(),
                 lingua == QLatin1String("IN") ? QStringLiteral("Don't copy quantity")
                                               : QStringLiteral("NON copiare quantità taglie"));
        clicRiga(b.grid, rigaDi(b.grid, QStringLiteral("001")));
        QVERIFY(b.dlg->grab().save(cartellaSchermate() + QStringLiteral("/zoom_colori_") + suffisso + QStringLiteral(".png")));
    }

private:
    // The row being repeated: article AB120 with colour " 002 ", padded, which the list finds by
    // its trimmed code. Its quantities are 10, 20 and 30 in the first three sizes and empty in the
    // other 17, summing to the "60" total.
    static RichiestaColori sorgente()
    {
        RichiestaColori r;
        r.gArticoloSorgente = QStringLiteral("AB120");
        r.gColoreSorgente = QStringLiteral(" 002 ");
        r.gDescArticoloSorgente = QStringLiteral("Giacca lana");
        r.gPrezzoSorgente = QStringLiteral("120.50");
        r.gTotaleSorgente = QStringLiteral("60");
        for (int k = 0; k < 20; ++k)
            r.gQuantitaSorgente[k] = k < 3 ? QString::number((k + 1) * 10) : QString();
        r.gDataConsegnaSorgente = QStringLiteral("15/01/2027");
        return r;
    }
};

// Creates the application object and runs every private slot above as a test; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestZoom)
#include "tst_zoom.moc"
