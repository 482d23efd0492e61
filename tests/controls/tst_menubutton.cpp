/*
 * Qt Test cases for MenuButtonControl. initTestCase builds one shown form and one shared image
 * list, and each test then builds a fresh control through make. The tests drive the control with
 * mouse presses, key clicks or direct TurnOn/TurnOff calls, and check its signals, list
 * visibility, face item and rendered pixels. Each colour owns three images, so a pixel sampled
 * from the face or from a list row tells which icon was drawn. make reads the shared list, so it
 * only works after initTestCase, and each test deletes the control it made.
 */
#include "ImageList.h"
#include "MenuButtonControl.h"
#include "PixelProbe.h"
#include "Veneer.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

// Icon n has solid images: list image 3n-2 and face image 3n in colour kColours[n-1].
static const QColor kColours[] = {QColor(200, 0, 0), QColor(0, 150, 0), QColor(0, 0, 200)};

class TestMenuButton : public QObject {
    Q_OBJECT
private:
    // Parent of every control and of the open list. It is 500 px wide, so a button at x 440 leaves
    // only 60 px to its right, less than the 180 px list width the combo test expects.
    QWidget form;
    // Owned by form and null until initTestCase fills it; every control built by make points at
    // it.
    ImageList* icons = nullptr;

    // Builds a control at `at` with three items, labelled and iconed 1 to 3, a short 20 ms fade
    // and events on. Intialize comes after every setter, so it sees the finished configuration.
    MenuButtonControl* make(int style, const QPoint& at = {10, 10})
    {
        auto* m = new MenuButtonControl(&form);
        m->move(at);
        m->setMenuStyle(style);
        m->setImageList(icons);
        m->setFadeDuration(20);
        m->setMenuItemsCount(3);
        for (int i = 1; i <= 3; ++i) {
            m->setMenuLabels(i, QStringLiteral("Voce %1").arg(i));
            // Item i uses icon i, so choosing item 3 should paint kColours[2].
            m->setMenuIcons(i, i);
        }
        m->setEventEnabled(true);
        m->Intialize();
        return m;
    }
    // Presses straight on the list widget at x 30 and list-local y, bypassing the button. The
    // global position is mapped so the event stays consistent with where the list sits on screen.
    void pressList(MenuButtonControl* m, int y)
    {
        QWidget* list = m->menuList();
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(30, y), list->mapToGlobal(QPointF(30, y)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &e);
    }

private slots:
    // Runs once before all tests. For each colour it adds a 16 px coloured image, a 16 px gray one
    // and a 32 px coloured one, in that order.
    void initTestCase()
    {
        form.resize(500, 400);
        icons = new ImageList(&form);
        icons->setObjectName(QStringLiteral("imgIcons"));
        for (const QColor& c : kColours) {
            icons->add(solid(QSize(16, 16), c));
            icons->add(solid(QSize(16, 16), Qt::gray));
            icons->add(solid(QSize(32, 32), c));
        }
        // The empty second list gives the by-name lookups a second entry, so getImageLists reads
        // "imgIcons|imgOther".
        auto* other = new ImageList(&form);
        other->setObjectName(QStringLiteral("imgOther"));
        // The form must be shown, since a child widget reports isVisible only while its parents
        // are visible.
        form.show();
    }

    // With events off, a press must not open the list or emit any signal. The three spy counts are
    // summed so a single comparison covers them all.
    void noEventsWhileEventEnabledIsOff()
    {
        auto* m = make(MenuButtonControl::styleCombo);
        // make switched events on, so they are switched off again here.
        m->setEventEnabled(false);
        QSignalSpy clicks(m, &MenuButtonControl::Click);
        QSignalSpy expand(m, &MenuButtonControl::ExpandMenu);
        QSignalSpy downs(m, &MenuButtonControl::MouseDown);
        QTest::mousePress(m, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!m->menuList()->isVisible());
        QVERIFY(!m->menuExpanded());
        QCOMPARE(clicks.count() + expand.count() + downs.count(), 0);
        delete m;
    }

    // Before any choice the face at (10, 10) shows icon 1's colour. Pressing row 3 must close the
    // list, emit one CollapseMenu and one Click carrying 3, and move both menuSelected and the
    // face to item 3.
    void comboChoiceClosesAndShowsTheIcon()
    {
        auto* m = make(MenuButtonControl::styleCombo);
        QSignalSpy clicks(m, &MenuButtonControl::Click);
        QSignalSpy expand(m, &MenuButtonControl::ExpandMenu);
        QSignalSpy collapse(m, &MenuButtonControl::CollapseMenu);
        QVERIFY(near(pixelAt(rendered(m), 10, 10), kColours[0]));
        QTest::mousePress(m, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(m->menuList()->isVisible());
        QCOMPARE(expand.count(), 1);
        // The list hangs under the button, left-aligned with it.
        QCOMPARE(m->menuList()->geometry().topLeft(), QPoint(10, 10 + m->height() - 1));
        QCOMPARE(m->menuList()->width(), 2700 / 15);
        // Lands 5 px inside the third row.
        pressList(m, m->rowTop(3) + 5);
        QVERIFY(!m->menuList()->isVisible());
        QCOMPARE(collapse.count(), 1);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.first().at(0).toInt(), 3);
        QCOMPARE(m->menuSelected(), 3);
        QCOMPARE(m->faceItem(), 3);
        // QVERIFY2 prints the sampled colour if the check fails.
        QVERIFY2(near(pixelAt(rendered(m), 10, 10), kColours[2]), qPrintable(describe(pixelAt(rendered(m), 10, 10))));
        delete m;
    }

    // When rows start at the list's top, y = 3 row heights + 3 is past the third row. The press
    // hits no item, so the list stays open and no Click fires.
    void comboIgnoresAPressBelowTheLastItem()
    {
        auto* m = make(MenuButtonControl::styleCombo);
        QSignalSpy clicks(m, &MenuButtonControl::Click);
        // TurnOn opens the list without going through a mouse press.
        m->TurnOn();
        pressList(m, m->rowHeight() * 3 + 3);
        QVERIFY(m->menuList()->isVisible());
        QCOMPARE(clicks.count(), 0);
        m->TurnOff();
        delete m;
    }

    // In menu style a choice emits Click but leaves the list open; only TurnOff closes it and
    // emits CollapseMenu.
    void menuStaysOpenUntilTurnOff()
    {
        auto* faces = ImageList::menuFaces(&form);
        auto* m = make(MenuButtonControl::styleMenu);
        m->setImageListMenu(faces);
        QSignalSpy clicks(m, &MenuButtonControl::Click);
        QSignalSpy collapse(m, &MenuButtonControl::CollapseMenu);
        QTest::mousePress(m, Qt::LeftButton, {}, QPoint(5, 5));
        pressList(m, m->rowTop(2) + 5);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.first().at(0).toInt(), 2);
        QVERIFY(m->menuList()->isVisible());
        QVERIFY(m->menuExpanded());
        QCOMPARE(collapse.count(), 0);
        m->TurnOff();
        QVERIFY(!m->menuList()->isVisible());
        QCOMPARE(collapse.count(), 1);
        delete m;
        // faces is owned by the test and is deleted only after the control that was given it as
        // its menu image list.
        delete faces;
    }

    // Icon 0 on item 2 makes that row draw the image set by startImage. With startImage 3, row 2
    // must show kColours[2] while row 1 keeps icon 1's colour.
    void iconZeroShowsTheStartImage()
    {
        auto* m = make(MenuButtonControl::styleCombo);
        m->setMenuIcons(2, 0);
        m->setProperty("startImage", 3);
        m->TurnOn();
        const QImage img = rendered(m->menuList());
        // Samples the centre of a 16 px icon drawn at x 5 and 9 px below the row top.
        const QColor c = pixelAt(img, 5 + 8, m->rowTop(2) + 9 + 8);
        QVERIFY2(near(c, kColours[2]), qPrintable(describe(c)));
        QVERIFY(near(pixelAt(img, 5 + 8, m->rowTop(1) + 9 + 8), kColours[0]));
        m->TurnOff();
        delete m;
    }

    // At x 440 a 180 px list would overrun the 500 px form, so it must open leftwards, with its
    // right edge level with the button's.
    void listOpensLeftwardsNearTheRightEdge()
    {
        auto* m = make(MenuButtonControl::styleCombo, QPoint(440, 10));
        m->TurnOn();
        QCOMPARE(m->menuList()->geometry().right(), m->geometry().right());
        m->TurnOff();
        delete m;
    }

    // Opening highlights item 1, and a pointer move into row 2 moves the highlight there. The
    // pixel check expects the row tinted mostly by the cyan BackColorSel.
    void highlightFollowsThePointer()
    {
        auto* m = make(MenuButtonControl::styleCombo);
        m->setProperty("BackColorSel", QColor(0, 200, 200));
        m->TurnOn();
        QCOMPARE(m->highlightedItem(), 1);
        QWidget* list = m->menuList();
        QMouseEvent e(QEvent::MouseMove, QPointF(100, m->rowTop(2) + 10), list->mapToGlobal(QPointF(100, 0)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &e);
        QCOMPARE(m->highlightedItem(), 2);
        // At opacity 32 the highlight colour dominates the row.
        const QColor c = pixelAt(rendered(list), 150, m->rowTop(2) + 3);
        QVERIFY2(c.green() > 150 && c.blue() > 150 && c.red() < 90, qPrintable(describe(c)));
        m->TurnOff();
        delete m;
    }

    // Each row gives a key script, the style number passed to make, whether the list must end
    // open, and the Click indexes expected in order. In "oudddn", F4 opens on item 1, Up stays on
    // 1, and three Downs reach 3 and stop there, so Enter chooses 3. In "oehs", Space both chooses
    // item 1 and closes the list.
    void keyboardOpensChoosesAndCloses_data()
    {
        QTest::addColumn<QString>("keys"); // o: F4, a: Alt+Down, n: Enter, s: Space, d: Down, u: Up, e: End, h: Home, x: Esc
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QList<int>>("clicks");
        QTest::newRow("F4 opens") << "o" << 0 << true << QList<int>{};
        QTest::newRow("Alt+Down opens") << "a" << 0 << true << QList<int>{};
        QTest::newRow("Space opens") << "s" << 0 << true << QList<int>{};
        QTest::newRow("down and Enter choose") << "odn" << 0 << false << QList<int>{2};
        QTest::newRow("End chooses the last") << "oen" << 0 << false << QList<int>{3};
        QTest::newRow("Home after End") << "oehs" << 0 << false << QList<int>{1};
        QTest::newRow("highlight stops at the ends") << "oudddn" << 0 << false << QList<int>{3};
        QTest::newRow("Esc closes without a choice") << "odx" << 0 << false << QList<int>{};
        QTest::newRow("F4 closes again") << "oo" << 0 << false << QList<int>{};
        QTest::newRow("menu stays open after a choice") << "odn" << 1 << true << QList<int>{2};
    }
    void keyboardOpensChoosesAndCloses()
    {
        QFETCH(QString, keys);
        QFETCH(int, style);
        QFETCH(bool, open);
        QFETCH(QList<int>, clicks);
        auto* m = make(style);
        QList<int> seen;
        // Records every Click index, in order, for comparison with the row's list.
        connect(m, &MenuButtonControl::Click, [&](int i) { seen << i; });
        for (const QChar k : keys) {
            switch (k.toLatin1()) {
            case 'o': QTest::keyClick(m, Qt::Key_F4); break;
            case 'a': QTest::keyClick(m, Qt::Key_Down, Qt::AltModifier); break;
            case 'n': QTest::keyClick(m, Qt::Key_Return); break;
            case 's': QTest::keyClick(m, Qt::Key_Space); break;
            case 'd': QTest::keyClick(m, Qt::Key_Down); break;
            case 'u': QTest::keyClick(m, Qt::Key_Up); break;
            case 'e': QTest::keyClick(m, Qt::Key_End); break;
            case 'h': QTest::keyClick(m, Qt::Key_Home); break;
            case 'x': QTest::keyClick(m, Qt::Key_Escape); break;
            }
        }
        QCOMPARE(m->menuExpanded(), open);
        QCOMPARE(m->menuList()->isVisible(), open);
        QCOMPARE(seen, clicks);
        // Only the combo style moves the face to the last chosen item.
        if (style == MenuButtonControl::styleCombo && !clicks.isEmpty())
            QCOMPARE(m->faceItem(), clicks.last());
        // TurnOff runs even when the list is already closed.
        m->TurnOff();
        delete m;
    }

    // Turning events off also sets focus policy to NoFocus, and F4 and Space then leave the menu
    // closed.
    void keysDoNothingWhileEventEnabledIsOff()
    {
        auto* m = make(MenuButtonControl::styleCombo);
        m->setEventEnabled(false);
        QCOMPARE(m->focusPolicy(), Qt::NoFocus);
        QTest::keyClick(m, Qt::Key_F4);
        QTest::keyClick(m, Qt::Key_Space);
        QVERIFY(!m->menuExpanded());
        delete m;
    }

    // Focus must add a frame: the focused image needs more than 20 extra pixels within 10 of the
    // frame colour Veneer gives for a white background.
    void focusedFaceShowsAFrame()
    {
        auto* m = make(MenuButtonControl::styleCombo);
        m->setProperty("BackColor", QColor(Qt::white));
        m->show();
        m->Refresh();
        // The window must be active before setFocus can actually give the control focus.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        const QImage before = rendered(m);
        m->setFocus();
        QVERIFY(m->hasFocus());
        const QColor frame = Veneer::focusFrameColor(Qt::white);
        const QImage after = rendered(m);
        QVERIFY(countColour(after, frame, after.rect(), 10) > countColour(before, frame, before.rect(), 10) + 20);
        delete m;
    }

    // The open list lives in the container, which may delete it; the control makes a new one.
    void listDeletedByItsContainerIsMadeAgain()
    {
        // The open list is deleted from outside the control. Refresh, setStateButton and TurnOff
        // must then run without it, and the next TurnOn must build a list that still takes
        // presses.
        auto* m = make(MenuButtonControl::styleCombo);
        m->TurnOn();
        QVERIFY(m->menuList()->isVisible());
        // The open list is a child of the form, not of the button, which is why the form can
        // delete it.
        QCOMPARE(m->menuList()->parentWidget(), &form);
        delete m->menuList();
        m->Refresh();
        m->setStateButton(MenuButtonControl::statoSelezionato);
        m->TurnOff();
        QVERIFY(!m->menuExpanded());
        m->TurnOn();
        QVERIFY(m->menuList()->isVisible());
        QSignalSpy clicks(m, &MenuButtonControl::Click);
        pressList(m, m->rowTop(2) + 5);
        QCOMPARE(clicks.count(), 1);
        delete m;
    }

    // A width of 48 gives a control 58 px wide. A "menu" target sets the menu list, while an
    // "other" target leaves imageList unchanged. A label past the count reads empty, and raising
    // the count from 3 to 5 keeps the existing labels.
    void propertiesAndImageListsByName()
    {
        auto* m = make(MenuButtonControl::styleCombo);
        m->setProperty("Caption2Top", 345);
        QCOMPARE(m->property("Caption2Top").toInt(), 345);
        m->setImageWidth(48);
        QCOMPARE(m->width(), 58);
        QCOMPARE(m->getImageLists(), QStringLiteral("imgIcons|imgOther"));
        m->setImageListbyName(QStringLiteral("imgOther"), QStringLiteral("menu"));
        QCOMPARE(m->imageListMenu()->objectName(), QStringLiteral("imgOther"));
        m->setImageListbyName(QStringLiteral("imgOther"), QStringLiteral("other"));
        QCOMPARE(m->imageList(), icons);
        QCOMPARE(m->MenuLabels(9), QString());
        m->setMenuItemsCount(5);
        QCOMPARE(m->MenuLabels(2), QStringLiteral("Voce 2"));
        delete m;
    }
};

// QTEST_MAIN supplies main and creates the application object that widgets need.
QTEST_MAIN(TestMenuButton)
#include "tst_menubutton.moc"
