/*
 * Tests FlatGridControl's hit testing, painting, keyboard movement, scrolling, formats and error
 * reporting. makeGrid builds a shown grid with every row 20 high and refreshes it, so with the
 * default 80-wide columns starting at (2, 2) each point in a case lies in a known cell, and row 1
 * and column 1 are the headings. Refresh with refreshClick returns the cell hit as "row.col",
 * empty for none, and with refreshMouseMove it sets the lit cell as a pointer move would. Painted
 * results are read back through grab, and errors through the errorRaised signal and lastError.
 */
#include "FlatGridControl.h"
#include "PixelProbe.h"
#include "Veneer.h"

#include <QDate>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Default geometry: cells start at (2, 2), columns 80 wide, rows 20 high.
class TestFlatGrid : public QObject {
    Q_OBJECT
private:
    // Rows added by setRows start 0 high, so each row is given 20 after setRows; cols go first
    // because changing them clears values and formats.
    std::unique_ptr<FlatGridControl> makeGrid(int rows, int cols, QSize size = {400, 200})
    {
        auto g = std::make_unique<FlatGridControl>();
        g->resize(size);
        g->show();
        g->setCols(cols);
        g->setRows(rows);
        for (int r = 1; r <= rows; ++r)
            g->setRowHeight(r, 20);
        // Refresh lays the grid out with the new heights before the test measures it.
        g->Refresh();
        return g;
    }

private slots:
    // A fixed locale makes the grouping and decimal marks in customPatterns a comma and a point.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void hoverRowIsDrawnInBackColorSelected()
    {
        auto g = makeGrid(4, 4);
        g->setBackColorSelected(QColor(0, 160, 0));
        g->setSelectionRow(true);
        // Pointer in row 3, column 2.
        g->Refresh(FlatGridControl::refreshMouseMove, 100, 2 + 40 + 10);
        QImage img = rendered(g.get());
        QVERIFY2(near(pixelAt(img, 100, 52), QColor(0, 160, 0)), qPrintable(describe(pixelAt(img, 100, 52))));
        // With SelectionRow the whole row is lit, including the heading column.
        QVERIFY(near(pixelAt(img, 250, 52), QColor(0, 160, 0)));   // column 4, same row
        QVERIFY(near(pixelAt(img, 20, 52), QColor(0, 160, 0)));    // heading column too
        QVERIFY(near(pixelAt(img, 100, 32), Qt::white));           // row 2: normal cell
        // The heading row keeps its own colour.
        QVERIFY(near(pixelAt(img, 100, 12), QColor(120, 179, 220))); // heading row

        // Without SelectionRow only the hovered cell is lit, and column 4 of that row stays white.
        g->setSelectionRow(false);
        g->Refresh(FlatGridControl::refreshMouseMove, 100, 52);
        img = rendered(g.get());
        QVERIFY(near(pixelAt(img, 100, 52), QColor(0, 160, 0)));
        QVERIFY(near(pixelAt(img, 250, 52), Qt::white));
    }

    void mouseMoveOverTheSurfaceHighlights()
    {
        auto g = makeGrid(3, 3);
        int moves = 0;
        connect(g.get(), &FlatGridControl::MouseMove, [&](short&, short&, float&, float&) { ++moves; });
        // A real move at (100, 32), row 2 column 2, lights the cell; with no BackColorSelected set
        // here it draws red.
        QMouseEvent e(QEvent::MouseMove, QPointF(100, 32), g->mapToGlobal(QPointF(100, 32)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(g.get(), &e);
        QVERIFY(moves >= 1);
        QVERIFY(near(pixelAt(rendered(g.get()), 100, 32), QColor(255, 0, 0)));
    }

    void clickReportsRowAndColumnWithoutMouseDown_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        // (10, 10) is the corner, (100, 10) the heading of column 2 and (170, 50) row 3 column 3;
        // (390, 190) lies past the 3 columns and 4 rows.
        QTest::newRow("corner") << QPoint(10, 10) << 1 << 1;
        QTest::newRow("heading") << QPoint(100, 10) << 1 << 2;
        QTest::newRow("body") << QPoint(170, 50) << 3 << 3;
        QTest::newRow("outside") << QPoint(390, 190) << 0 << 0;
    }
    void clickReportsRowAndColumnWithoutMouseDown()
    {
        QFETCH(QPoint, at);
        QFETCH(int, row);
        QFETCH(int, col);
        auto g = makeGrid(4, 3);
        QList<QPair<int, int>> clicks;
        int downs = 0;
        connect(g.get(), &FlatGridControl::Click, [&](short&, short&, int r, int c) { clicks << qMakePair(r, c); });
        connect(g.get(), &FlatGridControl::MouseDown, [&](short&, short&, float&, float&) { ++downs; });
        QTest::mousePress(g.get(), Qt::LeftButton, {}, at);
        // A press raises Click for a cell but never MouseDown.
        QCOMPARE(downs, 0);
        if (row == 0) {
            QVERIFY(clicks.isEmpty());
        } else {
            QCOMPARE(clicks.size(), 1);
            QCOMPARE(clicks.first(), qMakePair(row, col));
        }
    }

    // Columns 1..4 are 60, 0, 30, 80 wide and row 3 is hidden, so the cells start at x 2, 62, 62, 92
    // and y 2, 22, 42, 42; a point on an edge lies in no cell.
    void clickAndHoverFindTheSameCell_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("cell"); // "row.col", empty for none
        QTest::newRow("corner") << QPoint(30, 10) << "1.1";
        QTest::newRow("heading after hidden column") << QPoint(70, 10) << "1.3";
        QTest::newRow("body wide column") << QPoint(130, 30) << "2.4";
        QTest::newRow("row after hidden row") << QPoint(130, 50) << "4.4";
        QTest::newRow("heading column") << QPoint(30, 50) << "4.1";
        QTest::newRow("vertical edge") << QPoint(92, 30) << "";
        QTest::newRow("horizontal edge") << QPoint(130, 22) << "";
        QTest::newRow("margin") << QPoint(1, 30) << "";
        QTest::newRow("past the last column") << QPoint(200, 30) << "";
        QTest::newRow("below the last row") << QPoint(130, 90) << "";
    }
    void clickAndHoverFindTheSameCell()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, cell);
        auto g = makeGrid(4, 4);
        // With border size 0 the cell edges are exactly those listed above.
        g->setBorderSize(0);
        const int widths[] = {60, 0, 30, 80};
        for (int c = 1; c <= 4; ++c)
            g->setColWidth(c, widths[c - 1]);
        // Row 3, 0 high, is hidden like column 2 of width 0.
        g->setRowHeight(3, 0);
        const QColor hot(0, 160, 0);
        g->setBackColorSelected(hot);

        // The click hit test must name the cell.
        QCOMPARE(g->Refresh(FlatGridControl::refreshClick, at.x(), at.y()), cell);

        // The hover must light that same cell and no other, judged at each visible cell's centre.
        g->Refresh(FlatGridControl::refreshMouseMove, at.x(), at.y());
        const QImage img = rendered(g.get());
        const QList<QPair<QString, QPoint>> centres{
            {"1.1", {32, 12}}, {"1.3", {77, 12}}, {"1.4", {132, 12}}, {"2.1", {32, 32}}, {"2.3", {77, 32}},
            {"2.4", {132, 32}}, {"4.1", {32, 52}}, {"4.3", {77, 52}}, {"4.4", {132, 52}}};
        QStringList lit;
        for (const auto& [name, centre] : centres) {
            if (near(pixelAt(img, centre.x(), centre.y()), hot))
                lit << name;
        }
        QCOMPARE(lit, cell.isEmpty() ? QStringList() : QStringList{cell});
    }

    void checkBoxTogglesOnlyWithAllowEdit()
    {
        auto g = makeGrid(3, 3);
        // Row 0 addresses a whole column, so column 2 is boolean in every row.
        g->SetFormat(FlatGridControl::flbBoolean, 0, 2);
        g->SetValue(false, 2, 2);
        // Without AllowEdit the click still finds cell 2.2 but leaves its value false.
        QCOMPARE(g->Refresh(FlatGridControl::refreshClick, 100, 32), QStringLiteral("2.2"));
        QCOMPARE(g->GetValue(2, 2).toBool(), false);
        g->setAllowEdit(true);
        g->Refresh(FlatGridControl::refreshClick, 100, 32);
        QCOMPARE(g->GetValue(2, 2).toBool(), true);
        // The tick appears at the next drawing.
        const QRect box(2 + 80 + (80 - 15) / 2, 22 + (20 - 15) / 2, 15, 15);
        g->Refresh();
        // More than six near-black pixels in the box count as a tick; none means unticked.
        QVERIFY(countColour(rendered(g.get()), Qt::black, box, 40) > 6);
        g->Refresh(FlatGridControl::refreshClick, 100, 32);
        g->Refresh();
        QCOMPARE(g->GetValue(2, 2).toBool(), false);
        QCOMPARE(countColour(rendered(g.get()), Qt::black, box, 40), 0);
        // A text cell is not toggled.
        g->SetValue(QStringLiteral("x"), 2, 3);
        g->Refresh(FlatGridControl::refreshClick, 170, 32);
        // The text cell keeps its value.
        QCOMPARE(g->GetValue(2, 3).toString(), QStringLiteral("x"));
    }

    void colsClearsRowsKeep()
    {
        auto g = makeGrid(3, 3);
        g->SetValue(QStringLiteral("a"), 2, 2);
        g->SetFormat(FlatGridControl::flbBoolean, 2, 3);
        // Growing the rows keeps values, formats and heights; the new rows 4 and 5 are 0 high.
        g->setRows(5);
        QCOMPARE(g->GetValue(2, 2).toString(), QStringLiteral("a"));
        QCOMPARE(g->GetFormat(2, 3), int(FlatGridControl::flbBoolean));
        QCOMPARE(g->getRowHeight(2), 20);
        QCOMPARE(g->getRowHeight(4), 0);
        QCOMPARE(g->getRowHeight(5), 0);
        // Changing cols clears values and formats, makes the new column 80 wide and gives row 5 a
        // height of 20.
        g->setCols(4);
        QVERIFY(!g->GetValue(2, 2).isValid());
        QCOMPARE(g->GetFormat(2, 3), 0);
        QCOMPARE(g->getColWidth(4), 80);
        QCOMPARE(g->getRowHeight(5), 20);
    }

    void addrowFillsColumnsAndGivesHeight()
    {
        auto g = makeGrid(2, 3);
        QSignalSpy errors(g.get(), &FlatGridControl::errorRaised);
        // addrow splits the text at tabs into columns 1..3 of a new row 20 high, returns false and
        // raises no error.
        QCOMPARE(g->addrow(QStringLiteral("1\tCamicia\tBlu")), false);
        QCOMPARE(g->rows(), 3);
        QCOMPARE(g->getRowHeight(3), 20);
        QCOMPARE(g->GetValue(3, 1).toString(), QStringLiteral("1"));
        QCOMPARE(g->GetValue(3, 3).toString(), QStringLiteral("Blu"));
        QCOMPARE(errors.count(), 0);
        // Four fields for three columns: the row is still added with the first three, and error 9
        // is raised once.
        g->addrow(QStringLiteral("a\tb\tc\td"));
        QCOMPARE(g->rows(), 4);
        QCOMPARE(g->GetValue(4, 3).toString(), QStringLiteral("c"));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(g->lastError(), 9);
    }

    void setFormatAddressesColumnRowOrCell()
    {
        auto g = makeGrid(3, 3);
        // Row 0 with a column sets that column, a row with column 0 sets that row, and both
        // nonzero set one cell.
        g->SetFormat(FlatGridControl::flbLongDate, 0, 2);
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(g->GetFormat(r, 2), int(FlatGridControl::flbLongDate));
        QCOMPARE(g->GetFormat(1, 1), 0);
        g->SetFormat(FlatGridControl::flbCustom, 3, 0);
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(g->GetFormat(3, c), int(FlatGridControl::flbCustom));
        g->SetFormat(FlatGridControl::flbString, 1, 1);
        QCOMPARE(g->GetFormat(1, 1), int(FlatGridControl::flbString));
        QCOMPARE(g->GetFormat(2, 1), 0);
        // Row and column 0 together change nothing, and a cell past the grid reads format 0.
        g->SetFormat(FlatGridControl::flbBoolean, 0, 0);
        QCOMPARE(g->GetFormat(2, 1), 0);
        QCOMPARE(g->GetFormat(9, 9), 0);
    }

    void scrollBarAppearsWhenRowsOverflow()
    {
        // At 300x100, four rows of 20 fit, so no bar shows.
        auto g = makeGrid(4, 3, {300, 100});
        QVERIFY(!g->vscroll()->isVisibleTo(g.get()));
        g->setRows(12);
        for (int r = 5; r <= 12; ++r)
            g->setRowHeight(r, 20);
        g->Refresh();
        QVERIFY(g->vscroll()->isVisibleTo(g.get()));
        // The bar is 15 wide along the right edge: x 285 = 300 - 15.
        QCOMPARE(g->vscroll()->geometry(), QRect(285, 0, 15, 100));
        // Rows 2, 3, 4 fit under the heading: the last row reached is 4.
        QCOMPARE(g->vscroll()->maximum(), 12 - 4);
        // The page step is the three body rows that fit, less one.
        QCOMPARE(g->vscroll()->pageStep(), 4 - 1);

        g->vscroll()->setValue(3);
        // topRow is value + fixedRows + 1, here 3 + 1 + 1 = 5 with the one heading row.
        QCOMPARE(g->topRow(), 3 + 1 + 1);
        // Away from home the bar keeps its visibility and range even if everything would fit.
        g->resize(300, 400);
        g->Refresh();
        QVERIFY(g->vscroll()->isVisibleTo(g.get()));
        QCOMPARE(g->vscroll()->maximum(), 8);
        g->vscroll()->setValue(0);
        // At value 0 with everything fitting, the bar hides again.
        QVERIFY(!g->vscroll()->isVisibleTo(g.get()));
    }

    void customPatterns_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::newRow("order number") << "7" << "000000" << "000007";
        // In the decimals #0 gives two places (1234.5 to 1,234.50), while 0# gives one or two and
        // rounds 12.346 to 12.35.
        QTest::newRow("grouping two places") << "1234.5" << "###,##0.#0" << "1,234.50";
        QTest::newRow("small") << "0.5" << "##0.#0" << "0.50";
        QTest::newRow("optional place dropped") << "12.3" << "###,##0.0#" << "12.3";
        QTest::newRow("optional place kept") << "12.346" << "###,##0.0#" << "12.35";
        QTest::newRow("millions") << "1234567" << "###,##0" << "1,234,567";
        QTest::newRow("negative") << "-1234" << "###,##0" << "-1,234";
        // A day/month/year value is rewritten by the pattern, with mm as the month.
        QTest::newRow("date") << "15/03/2024" << "yyyy-mm-dd" << "2024-03-15";
        // A value that is not a number comes back unchanged.
        QTest::newRow("not a number") << "abc" << "###,##0" << "abc";
    }
    void customPatterns()
    {
        QFETCH(QString, value);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(FlatGridControl::formatPattern(value, pattern), text);
    }

    void colAndRowAreRefusedAtDesignTime()
    {
        FlatGridControl g;
        // In design mode each set of col or row raises error 387 and leaves both at 0.
        g.setDesignMode(true);
        QSignalSpy errors(&g, &FlatGridControl::errorRaised);
        g.setCol(2);
        g.setRow(3);
        QCOMPARE(errors.count(), 2);
        QCOMPARE(errors.first().at(0).toInt(), 387);
        QCOMPARE(g.col(), 0);
        QCOMPARE(g.row(), 0);
        g.setDesignMode(false);
        // Outside design mode the row is taken.
        g.setRow(3);
        QCOMPARE(g.row(), 3);
    }

    // Arrows, Home/End and Page keys move the current cell over the body, skipping hidden rows.
    void keysMoveTheCurrentCell_data()
    {
        QTest::addColumn<QString>("keys"); // d u l r h e H E p P
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        // Focus-in puts the current cell on the first body cell, row 2, column 2.
        QTest::newRow("starts on the first body cell") << "" << 2 << 2;
        QTest::newRow("down and right") << "dr" << 3 << 3;
        QTest::newRow("stops at the top of the body") << "uuu" << 2 << 2;
        QTest::newRow("stops at the left of the body") << "ll" << 2 << 2;
        QTest::newRow("stops at the last column") << "rrrrrr" << 2 << 4;
        // Row 5 is 0 high, so three downs from row 2 go to 3, 4 and then 6.
        QTest::newRow("skips the hidden row") << "ddd" << 6 << 2;
        QTest::newRow("end and home") << "de" << 3 << 4;
        QTest::newRow("home from the right") << "rrh" << 2 << 2;
        // Ctrl+End goes to the last row and column, (12, 4).
        QTest::newRow("ctrl end is the last cell") << "E" << 12 << 4;
        QTest::newRow("ctrl home back") << "EH" << 2 << 2;
        // Page down then page up returns to the starting row.
        QTest::newRow("page down and up") << "pP" << 2 << 2;
    }
    void keysMoveTheCurrentCell()
    {
        QFETCH(QString, keys);
        QFETCH(int, row);
        QFETCH(int, col);
        // At 120 high not all 12 rows fit, so moves to low rows must scroll.
        auto g = makeGrid(12, 4, {400, 120});
        g->setRowHeight(5, 0); // a hidden row
        // The focus event is sent straight to the grid, so no window has to be active.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(g.get(), &in);
        for (const QChar k : keys) {
            switch (k.toLatin1()) {
            case 'd': QTest::keyClick(g.get(), Qt::Key_Down); break;
            case 'u': QTest::keyClick(g.get(), Qt::Key_Up); break;
            case 'l': QTest::keyClick(g.get(), Qt::Key_Left); break;
            case 'r': QTest::keyClick(g.get(), Qt::Key_Right); break;
            case 'h': QTest::keyClick(g.get(), Qt::Key_Home); break;
            case 'e': QTest::keyClick(g.get(), Qt::Key_End); break;
            case 'H': QTest::keyClick(g.get(), Qt::Key_Home, Qt::ControlModifier); break;
            case 'E': QTest::keyClick(g.get(), Qt::Key_End, Qt::ControlModifier); break;
            case 'p': QTest::keyClick(g.get(), Qt::Key_PageDown); break;
            case 'P': QTest::keyClick(g.get(), Qt::Key_PageUp); break;
            }
        }
        QCOMPARE(g->currentRow(), row);
        QCOMPARE(g->currentCol(), col);
        // The current row is scrolled into view.
        QVERIFY(g->topRow() <= row);
    }

    void focusedGridFramesTheCurrentCellAndScrollsToIt()
    {
        QWidget form;
        form.resize(420, 140);
        auto* g = new FlatGridControl(&form);
        g->setGeometry(0, 0, 400, 120);
        g->setCols(4);
        g->setRows(12);
        for (int r = 1; r <= 12; ++r)
            g->setRowHeight(r, 20);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        g->clearFocus(); // the window gave its only control the focus
        // before is drawn without focus and must hold none of the frame colour.
        const QImage before = rendered(g);
        g->setFocus();
        QVERIFY(g->hasFocus());
        QCOMPARE(g->currentRow(), 2);
        // A frame in the focus colour runs along the inside of cell (2, 2) at x 82..160, y 22..40.
        const QImage framed = rendered(g);
        // The frame colour is derived from the grid's back colour.
        const QColor frame = Veneer::focusFrameColor(g->backColor());
        // The 70x3 strip from (84, 22) lies along the frame's top edge and must hold more than 40
        // of its pixels.
        QVERIFY(countColour(framed, frame, QRect(84, 22, 70, 3), 20) > 40);
        QCOMPARE(countColour(before, frame, QRect(84, 22, 70, 3), 20), 0);
        // Rows 2..6 fit; going down past them scrolls.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(g, Qt::Key_Down);
        // Six downs from row 2 reach row 8, below the rows that fit.
        QCOMPARE(g->currentRow(), 8);
        QVERIFY(g->topRow() > 2);
        QVERIFY(g->vscroll()->value() > 0);
        g->clearFocus();
        // Losing focus removes the frame from the whole grid.
        QCOMPARE(countColour(rendered(g), frame, QRect(0, 0, 400, 120), 0), 0);
    }

    void enterAndSpaceActOnTheCurrentCell()
    {
        auto g = makeGrid(3, 3);
        g->setAllowEdit(true);
        g->SetFormat(FlatGridControl::flbBoolean, 3, 3);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(g.get(), &in);
        QList<QPair<int, int>> clicks;
        connect(g.get(), &FlatGridControl::Click,
                [&](short&, short&, int r, int c) { clicks << qMakePair(r, c); });
        // Return clicks the current cell (2, 2); Space after moving to (3, 3) clicks it and, with
        // AllowEdit, toggles its boolean to true.
        QTest::keyClick(g.get(), Qt::Key_Return);
        QTest::keyClick(g.get(), Qt::Key_Down);
        QTest::keyClick(g.get(), Qt::Key_Right);
        QTest::keyClick(g.get(), Qt::Key_Space);
        QCOMPARE(clicks, (QList<QPair<int, int>>{{2, 2}, {3, 3}}));
        QCOMPARE(g->GetValue(3, 3).toBool(), true);
        // A container that takes the key (KeyCode set to 0) keeps the cell where it is.
        connect(g.get(), &FlatGridControl::KeyDown, [](short& code, short&) { code = 0; });
        QTest::keyClick(g.get(), Qt::Key_Up);
        QTest::keyClick(g.get(), Qt::Key_Space);
        // With the code zeroed, Up does not move the cell and Space raises no Click.
        QCOMPARE(g->currentRow(), 3);
        QCOMPARE(clicks.size(), 2);
    }

    void hoverClearsWhenThePointerLeaves()
    {
        auto g = makeGrid(3, 3);
        QMouseEvent e(QEvent::MouseMove, QPointF(100, 32), g->mapToGlobal(QPointF(100, 32)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(g.get(), &e);
        QVERIFY(near(pixelAt(rendered(g.get()), 100, 32), QColor(255, 0, 0)));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(g.get(), &leave);
        // Leave clears the hover, and the cell draws white again.
        QVERIFY(near(pixelAt(rendered(g.get()), 100, 32), Qt::white));
    }

    void disabledGridTakesNoInput_data()
    {
        // Each way of disabling must leave the grid ignoring moves, clicks and keys.
        addEnablingWays();
    }
    void disabledGridTakesNoInput()
    {
        QFETCH(QString, how);
        QWidget form;
        auto* g = new FlatGridControl(&form);
        g->resize(300, 100);
        form.show();
        QSignalSpy changed(g, &FlatGridControl::propertyChanged);
        setEnabledBy(how, g, false);
        QCOMPARE(g->property("enabled").toBool(), false);
        // propertyChanged names Enabled whichever way it was disabled.
        QVERIFY(changed.contains(QVariantList{QStringLiteral("Enabled")}));
        int clicks = 0, keys = 0;
        connect(g, &FlatGridControl::Click, [&](short&, short&, int, int) { ++clicks; });
        connect(g, &FlatGridControl::KeyDown, [&](short&, short&) { ++keys; });
        QMouseEvent move(QEvent::MouseMove, QPointF(100, 32), g->mapToGlobal(QPointF(100, 32)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(g, &move);
        QTest::mouseClick(g, Qt::LeftButton, {}, QPoint(100, 32));
        QTest::keyClick(g, Qt::Key_Down);
        QCOMPARE(clicks, 0);
        QCOMPARE(keys, 0);
        // The move before the click did not light the cell.
        QVERIFY(near(pixelAt(rendered(g), 100, 32), Qt::white));
        QVariantMap bag;
        g->writeProperties(bag);
        // Disabled equals the stored default, so the bag leaves Enabled out.
        QVERIFY(!bag.contains(QStringLiteral("Enabled")));
    }

    // After the tables or the fixed rows change the view is at home, and so is the scroll bar.
    // (The fixed columns move only the left column; the bar keeps the rows where they are.)
    void scrollBarFollowsTheHomePosition_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("cols") << "cols";
        QTest::newRow("fixedrows") << "fixedrows";
        QTest::newRow("fixedcols") << "fixedcols";
    }
    void scrollBarFollowsTheHomePosition()
    {
        QFETCH(QString, change);
        auto g = makeGrid(12, 3, {300, 100});
        // Start scrolled: value 3 puts row 5 at the top.
        g->vscroll()->setValue(3);
        QCOMPARE(g->topRow(), 5);
        if (change == QLatin1String("cols")) {
            // After cols the rows and their heights are set again, as makeGrid does.
            g->setCols(4);
            g->setRows(12);
            for (int r = 1; r <= 12; ++r)
                g->setRowHeight(r, 20);
            g->Refresh();
        } else if (change == QLatin1String("fixedrows")) {
            g->setFixedRows(1);
        } else {
            g->setFixedCols(1);
        }
        // The bar's value always says which row is at the top.
        QCOMPARE(g->vscroll()->value(), g->topRow() - g->fixedRows() - 1);
        // Fixed columns leave the rows where they are, so only the other two changes return the
        // top to the first body row.
        if (change != QLatin1String("fixedcols"))
            QCOMPARE(g->topRow(), g->fixedRows() + 1);
        // One step down moves the rows by one, not by the steps of the old view.
        const int top = g->topRow();
        // One step down from the new position must move the top by exactly one row.
        g->vscroll()->setValue(g->vscroll()->value() + 1);
        QCOMPARE(g->topRow(), top + 1);
    }

    void lastErrorClearsAfterASuccess_data()
    {
        QTest::addColumn<QString>("member");
        QTest::newRow("SetValue") << "SetValue";
        QTest::newRow("addrow") << "addrow";
        QTest::newRow("row") << "row";
    }
    void lastErrorClearsAfterASuccess()
    {
        QFETCH(QString, member);
        auto g = makeGrid(2, 2);
        if (member == QLatin1String("SetValue")) {
            // Cell (9, 9) is outside the 2x2 grid and gives error 9; the successful call after it
            // must reset lastError to 0.
            g->SetValue(1, 9, 9);
            QCOMPARE(g->lastError(), 9);
            g->SetValue(1, 2, 2);
        } else if (member == QLatin1String("addrow")) {
            // Three fields for two columns give error 9, and two fields then succeed.
            g->addrow(QStringLiteral("a\tb\tc"));
            QCOMPARE(g->lastError(), 9);
            g->addrow(QStringLiteral("a\tb"));
        } else {
            g->setDesignMode(true);
            g->setRow(2);
            QCOMPARE(g->lastError(), 387);
            g->setDesignMode(false);
            g->setRow(2);
        }
        QCOMPARE(g->lastError(), 0);
    }

    void outOfRangeIndexesAreHarmless()
    {
        auto g = makeGrid(2, 2);
        QVERIFY(!g->GetValue(5, 5).isValid());
        // Column 0 and row 9 read as 0, and setting column 9's width changes nothing.
        QCOMPARE(g->getColWidth(0), 0);
        QCOMPARE(g->getRowHeight(9), 0);
        g->setColWidth(9, 50);
        QSignalSpy errors(g.get(), &FlatGridControl::errorRaised);
        // SetValue to row 3 of the 2-row grid raises one error.
        g->SetValue(1, 3, 1);
        QCOMPARE(errors.count(), 1);
    }
};

QTEST_MAIN(TestFlatGrid)
#include "tst_flatgrid.moc"
