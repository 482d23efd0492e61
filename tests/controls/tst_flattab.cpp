/*
 * Tests a flat tab strip widget through its public properties, its ShowTab and Click signals and
 * the pixels it renders. Most cases call build, which sets up three 100 x 30 tabs on a 400 x 200
 * control and one hidden label page per tab on the form, then selects one tab. The cases then
 * drive the strip with clicks, keys, hover moves, focus changes or Refresh2 calls. They check the
 * signal, the selected index, which pages are visible, the cursor shape and sampled colours. The
 * tab table rules and Veneer::spezzaStringa are checked without showing a window.
 */
#include "CaptionContrast.h"
#include "FlatTabControl.h"
#include "PixelProbe.h"
#include "WordWrap.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

// Tabs 100 x 30 pixels on a 400 x 200 control: tab a's left edge is 400 - 15 - 85 * (Tabs - a + 1).
class TestFlatTab : public QObject {
    Q_OBJECT
private:
    // Builds a 100 x 30 red picture, the tab size named above; with whiteCorner its top-left 10 x
    // 10 square is white, and the opacity test samples that square at (5, 5).
    QPixmap tabPicture(bool whiteCorner = false)
    {
        QPixmap pm = solid(QSize(100, 30), Qt::red);
        if (whiteCorner) {
            QPainter p(&pm);
            p.fillRect(QRect(0, 0, 10, 10), Qt::white);
        }
        return pm;
    }
    // Order matters: setTabs must come first, and each setTabId chooses the tab that the following
    // setTabCaption, AddControl and setTabSelected act on, as tabTableRules shows; the final
    // setTabId(selected) is what lets setTabSelected(true) pick that tab.
    void build(FlatTabControl& t, QWidget& form, int selected)
    {
        t.setGeometry(0, 0, 400, 200);
        t.setBackColor(Qt::white);
        t.setPicture(tabPicture(true));
        t.setTabs(3);
        for (int a = 1; a <= 3; ++a) {
            t.setTabId(a);
            t.setTabCaption(QStringLiteral("Tab %1").arg(a));
            // Pages are children of the form, not of the strip, and start hidden; the strip is
            // given only their object names.
            auto* page = new QLabel(&form);
            page->setObjectName(QStringLiteral("page%1").arg(a));
            page->setVisible(false);
            t.AddControl(page->objectName());
        }
        t.setTabId(selected);
        t.setTabSelected(true);
        t.Refresh();
    }

private slots:
    void clickingATabSelectsItAndShowsItsControls()
    {
        QWidget form;
        auto* t = new FlatTabControl(&form);
        build(*t, form, 2);
        // page2 is made visible by the test itself, because build leaves every page hidden even
        // for the selected tab.
        form.findChild<QLabel*>(QStringLiteral("page2"))->setVisible(true);
        form.show();
        QList<int> shown;
        // ShowTab hands its five arguments by reference; for this plain left press the last four
        // must all arrive as zero.
        connect(t, &FlatTabControl::ShowTab, [&](short& i, short& b, short& s, float& x, float& y) {
            shown << i;
            QCOMPARE(b, short(0));
            QCOMPARE(s, short(0));
            QCOMPARE(x, 0.f);
            QCOMPARE(y, 0.f);
        });
        // The press lands mid-tab: for tab 3, 400 - 15 - 85 * 1 = 300, so it goes to (350, 15),
        // half of the 30-pixel height.
        QTest::mousePress(t, Qt::LeftButton, {}, QPoint(static_cast<int>(t->tabLeft(3)) + 50, 15));
        QCOMPARE(shown, QList<int>{3});
        QCOMPARE(t->IndexSelectedTab(), 3);
        QVERIFY(form.findChild<QLabel*>(QStringLiteral("page3"))->isVisible());
        // page2, made visible before the click, is still visible after tab 3 is chosen.
        QVERIFY(form.findChild<QLabel*>(QStringLiteral("page2"))->isVisible());
        QVERIFY(!form.findChild<QLabel*>(QStringLiteral("page1"))->isVisible());
        // AddControl stored the name with a leading dot.
        QCOMPARE(t->tabControls(3), QStringLiteral(".page3"));
    }

    void selectedTabIsOpaqueOthersHalfTransparent()
    {
        QWidget form;
        auto* t = new FlatTabControl(&form);
        build(*t, form, 3);
        const QImage img = rendered(t);
        // With tab 3 selected, left3 is 300 and left1 is 400 - 15 - 85 * 3 = 130.
        const int left3 = static_cast<int>(t->tabLeft(3));
        const int left1 = static_cast<int>(t->tabLeft(1));
        QVERIFY2(near(pixelAt(img, left3 + 90, 25), Qt::red), qPrintable(describe(pixelAt(img, left3 + 90, 25))));
        // Half-transparent red over the white BackColor blends to about (255, 127, 127); a
        // tolerance of 3 allows for rounding of the half alpha.
        QVERIFY2(near(pixelAt(img, left1 + 20, 25), QColor(255, 127, 127), 3),
                 qPrintable(describe(pixelAt(img, left1 + 20, 25))));
        // The background colour in the selected tab's picture is see-through: what lies under
        // it (the half-transparent red of tab 2) shows.
        QVERIFY2(near(pixelAt(img, left3 + 5, 5), QColor(255, 127, 127), 3),
                 qPrintable(describe(pixelAt(img, left3 + 5, 5))));
        // Page area in BackColorTab.
        QVERIFY(near(pixelAt(img, 200, 120), Qt::blue));
    }

    void hoverFadesTheSelectedCaptionColourAndSetsThePointer()
    {
        QWidget form;
        auto* t = new FlatTabControl(&form);
        build(*t, form, 3);
        t->setForeColorSelected(QColor(0, 0, 255));
        QFont f = t->font();
        f.setPixelSize(16);
        f.setBold(true);
        t->setFont(f);
        const int x1 = static_cast<int>(t->tabLeft(1));
        // Refresh2 is given a pointer position directly: (160, 15) lies in tab 1, which spans 130
        // to 230.
        t->Refresh2(0, x1 + 30, 15);
        QCOMPARE(t->hoveredTab(), 1);
        QCOMPARE(t->cursor().shape(), Qt::BitmapCursor);
        // Blue faded towards white at 128/255 is (127, 127, 255): too pale over the half-red tab, so
        // it is darkened until it reads; it stays blue.
        const QImage img = rendered(t);
        // Counts pixels in tab 1's first 85 columns, which is the step to tab 2's left edge at
        // 215, so the overlapping tab is left out. A pixel counts when it is clearly blue, with
        // blue above red and green by more than 20, and it reaches 4:1 against the half-red tab.
        int blu = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = x1; x < x1 + 85; ++x) {
                const QColor c = pixelAt(img, x, y);
                if (c.blue() > c.red() + 20 && c.blue() > c.green() + 20
                    && CaptionContrast::ratio(CaptionContrast::luminance(c.rgb()),
                                              CaptionContrast::luminance(QColor(255, 127, 127).rgb())) >= 4.0)
                    ++blu;
            }
        QVERIFY2(blu > 3, qPrintable(QString::number(blu)));
        // (5, 150) lies below the 30-pixel strip, in the page area, so no tab is under the
        // pointer.
        t->Refresh2(0, 5, 150);
        QCOMPARE(t->hoveredTab(), 0);
        QCOMPARE(t->cursor().shape(), Qt::ArrowCursor);
    }

    // Unselected tabs are half transparent, their captions are not: white captions over a light
    // picture, dark ones over a dark picture, each at 4.5:1 at least.
    void unselectedCaptionsAreLegible_data()
    {
        // Each row pairs a solid picture colour with the caption colour expected to read on it.
        QTest::addColumn<QColor>("picture");
        QTest::addColumn<QColor>("caption");
        QTest::newRow("white on red") << QColor(Qt::red) << QColor(Qt::white);
        QTest::newRow("white on olive") << QColor(175, 175, 128) << QColor(Qt::white);
        QTest::newRow("black on dark slate") << QColor(39, 49, 61) << QColor(Qt::black);
    }
    void unselectedCaptionsAreLegible()
    {
        QFETCH(QColor, picture);
        QFETCH(QColor, caption);
        // Renders the same 80 x 30 area of tab 1 twice, with and without captions, so measure gets
        // a pair that differs only in caption pixels; 80 stays inside tab 1's 85-pixel step.
        auto shot = [&](bool captions) {
            QWidget form;
            auto* t = new FlatTabControl(&form);
            build(*t, form, 3);
            // Replaces build's white-cornered picture with one flat colour, so the only other
            // pixels are the captions.
            t->setPicture(solid(QSize(100, 30), picture));
            t->setForeColor(caption);
            for (int a = 1; a <= 3; ++a) {
                t->setTabId(a);
                t->setTabCaption(captions ? QStringLiteral("Tab %1").arg(a) : QString());
            }
            // Leaves tab 3 as the current id, the selected one, after the caption loop moved it.
            t->setTabId(3);
            t->Refresh();
            const int x1 = static_cast<int>(t->tabLeft(1));
            return rendered(t).copy(x1, 0, 80, 30);
        };
        const CaptionContrast::Result r = CaptionContrast::measure(shot(true), shot(false));
        QVERIFY(r.contrast > 0);
        QVERIFY2(r.contrast >= 4.5, qPrintable(QStringLiteral("contrast %1").arg(r.contrast, 0, 'f', 2)));
    }

    void tabTableRules()
    {
        FlatTabControl t;
        // With no tabs the selected index is 0 and the caption reads empty.
        QCOMPARE(t.IndexSelectedTab(), 0);
        QCOMPARE(t.tabCaption(), QString());
        t.setTabs(3);
        // setTabs selects tab 1 by default.
        QCOMPARE(t.IndexSelectedTab(), 1);
        // Id 0 is not a tab: a caption set there is dropped and it reads as unselected.
        t.setTabId(0);
        t.setTabCaption(QStringLiteral("x"));
        QCOMPARE(t.tabCaption(), QString());
        QCOMPARE(t.tabSelected(), false);
        t.setTabId(2);
        t.setTabSelected(true);
        QCOMPARE(t.IndexSelectedTab(), 2);
        t.setTabSelected(false);
        // Deselecting the only selected tab falls back to tab 1.
        QCOMPARE(t.IndexSelectedTab(), 1);
        t.AddControl(QStringLiteral("a"));
        t.AddControl(QStringLiteral("b"));
        QCOMPARE(t.tabControls(2), QStringLiteral(".a.b"));
        // RemoveControls empties the list of the current tab, here tab 2.
        t.RemoveControls();
        QCOMPARE(t.tabControls(2), QString());
        t.setTabs(0);
        QCOMPARE(t.IndexSelectedTab(), 0);
    }

    // Right and Down step forward, Left and Up step back, Home and End jump to the ends, and a
    // step past either end leaves the selection where it is.
    void keysSelectTabsAsAClickWould_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("right") << int(Qt::Key_Right) << 1 << 2;
        QTest::newRow("down") << int(Qt::Key_Down) << 2 << 3;
        QTest::newRow("left") << int(Qt::Key_Left) << 3 << 2;
        QTest::newRow("up") << int(Qt::Key_Up) << 2 << 1;
        QTest::newRow("home") << int(Qt::Key_Home) << 3 << 1;
        QTest::newRow("end") << int(Qt::Key_End) << 1 << 3;
        QTest::newRow("right at the last") << int(Qt::Key_Right) << 3 << 3;
        QTest::newRow("left at the first") << int(Qt::Key_Left) << 1 << 1;
    }
    void keysSelectTabsAsAClickWould()
    {
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(int, to);
        QWidget form;
        auto* t = new FlatTabControl(&form);
        build(*t, form, from);
        form.show();
        QList<int> shown;
        connect(t, &FlatTabControl::ShowTab, [&](short& i, short&, short&, float&, float&) { shown << i; });
        QTest::keyClick(t, Qt::Key(key));
        QCOMPARE(t->IndexSelectedTab(), to);
        // ShowTab fires only when the selection really changes.
        QCOMPARE(shown, from == to ? QList<int>{} : QList<int>{to});
        if (from != to)
            QVERIFY(form.findChild<QLabel*>(QStringLiteral("page%1").arg(to))->isVisible());
    }

    // The strip is reached with Tab like any control and shows that it has the focus.
    void tabKeyReachesTheStripWhichShowsItsFocus()
    {
        QWidget form;
        auto* before = new QLabel(&form);
        // The label gets StrongFocus so that Tab has a widget to move on from.
        before->setFocusPolicy(Qt::StrongFocus);
        auto* t = new FlatTabControl(&form);
        build(*t, form, 2);
        t->setForeColor(Qt::black);
        t->Refresh();
        form.show();
        // Focus and key events reach widgets only in the active window, so the test waits for it.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        before->setFocus();
        const QImage unfocused = rendered(t);
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(t->hasFocus());
        const QImage focused = rendered(t);
        const QRect selectedTab(static_cast<int>(t->tabLeft(2)), 0, 100, 30);
        // With ForeColor black, the focused selected tab (left edge 215 for tab 2) must show over
        // 20 more near-black pixels, within 40, than when unfocused.
        QVERIFY(countColour(focused, Qt::black, selectedTab, 40) > countColour(unfocused, Qt::black, selectedTab, 40) + 20);
    }

    void hoverClearsWhenThePointerLeaves()
    {
        QWidget form;
        auto* t = new FlatTabControl(&form);
        build(*t, form, 1);
        form.show();
        const QPointF onTab3(t->tabLeft(3) + 50, 15);
        // A real MouseMove is sent, unlike the Refresh2 call in the hover test, so the strip's own
        // event handling sets the hover.
        QMouseEvent move(QEvent::MouseMove, onTab3, t->mapToGlobal(onTab3), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(t, &move);
        QCOMPARE(t->hoveredTab(), 3);
        QCOMPARE(t->cursor().shape(), Qt::BitmapCursor);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(t, &leave);
        QCOMPARE(t->hoveredTab(), 0);
        QCOMPARE(t->cursor().shape(), Qt::ArrowCursor);
    }

    void disabledStripTakesNoInput_data()
    {
        addEnablingWays();
    }
    // However the strip is disabled, its enabled property reads false, and a move, a click and End
    // give no ShowTab, no Click and no hover, leaving tab 1 selected.
    void disabledStripTakesNoInput()
    {
        QFETCH(QString, how);
        QWidget form;
        auto* t = new FlatTabControl(&form);
        build(*t, form, 1);
        form.show();
        setEnabledBy(how, t, false);
        QCOMPARE(t->property("enabled").toBool(), false);
        int shown = 0, clicks = 0;
        connect(t, &FlatTabControl::ShowTab, [&](short&, short&, short&, float&, float&) { ++shown; });
        connect(t, &FlatTabControl::Click, [&] { ++clicks; });
        const QPoint onTab3(static_cast<int>(t->tabLeft(3)) + 50, 15);
        QMouseEvent move(QEvent::MouseMove, onTab3, t->mapToGlobal(onTab3), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(t, &move);
        QTest::mouseClick(t, Qt::LeftButton, {}, onTab3);
        QTest::keyClick(t, Qt::Key_End);
        QCOMPARE(shown, 0);
        QCOMPARE(clicks, 0);
        QCOMPARE(t->hoveredTab(), 0);
        QCOMPARE(t->IndexSelectedTab(), 1);
    }

    void wrapKeepsTwoLinesAndLiftsTheBlock()
    {
        // lh is one line's step: the font height plus 4.
        const QFontMetrics fm(QFont(QStringLiteral("DejaVu Sans"), 10));
        const int narrow = fm.horizontalAdvance(QStringLiteral("Consegnare")) + 4;
        const int lh = fm.height() + 4;
        // Three words at a width that fits only "Consegnare" would need three lines; two are kept,
        // and the space runs at the breaks are dropped from them.
        auto lines = Veneer::spezzaStringa(fm, QStringLiteral("Consegnare   subito   domani"), 2, 5, 10, narrow, 100);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).text, QStringLiteral("Consegnare"));
        QCOMPARE(lines.at(1).text, QStringLiteral("subito"));
        // The vertical offset is worked from all three lines, 10 + (100 - 3 * lh) / 2, not from
        // the two kept, so the kept block sits half a line higher than centring two lines would
        // give.
        QCOMPARE(lines.at(0).topLeft, QPoint(5, 10 + (100 - 3 * lh) / 2));
        QCOMPARE(lines.at(1).topLeft.y(), lines.at(0).topLeft.y() + lh);

        lines = Veneer::spezzaStringa(fm, QStringLiteral("  a b"), 2, 0, 0, 500, 40);
        QCOMPARE(lines.size(), 1);
        // Text that fits on one line keeps its leading spaces and is centred in the 40-pixel
        // height.
        QCOMPARE(lines.at(0).text, QStringLiteral("  a b"));
        QCOMPARE(lines.at(0).topLeft.y(), (40 - lh) / 2);

        // A word wider than the box is cut where it reaches the width.
        lines = Veneer::spezzaStringa(fm, QStringLiteral("WWWWWWWWWWWW"), 5, 0, 0, fm.horizontalAdvance(QStringLiteral("WWWW")), 200);
        QVERIFY(lines.size() >= 3);
        for (const auto& l : lines)
            QVERIFY(fm.horizontalAdvance(l.text) < fm.horizontalAdvance(QStringLiteral("WWWW")));
    }
};

// QTEST_MAIN supplies the application object the widget cases need and runs each private slot once
// per row of its _data slot.
QTEST_MAIN(TestFlatTab)
#include "tst_flattab.moc"
