/*
 * Tests FlatButton's states, painting, events, enabling and defaults. The helpers in the anonymous
 * namespace send synthetic mouse events at (5, 5) straight to the widget, while two cases click
 * through a shown window. State is read from state(), where the rows use 0 normal, 1 hover, 2
 * pressed and 3 disabled, and from pixels: makeButton puts a black picture on white, so the grey
 * at a pixel gives the picture's opacity. Caption legibility is measured with CaptionContrast by
 * rendering the same state with and without text.
 */
#include "CaptionContrast.h"
#include "FlatButton.h"
#include "ImageList.h"
#include "PixelProbe.h"
#include "Veneer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// buttons are the buttons held during the move, so Qt::LeftButton models a drag with the button
// down.
void move(QWidget* w, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::NoButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void press(QWidget* w)
{
    // A press has LeftButton both as the cause and among the held buttons.
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void release(QWidget* w)
{
    // A release has LeftButton as the cause and no buttons held.
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void doubleClick(QWidget* w)
{
    // A double click arrives between a press/release pair and a final release, as the callers
    // order it.
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
} // namespace

class TestFlatButton : public QObject {
    Q_OBJECT
private:
    // A fresh 80x30 button, never shown, with a 10x10 black picture over white; rendered draws it
    // through grab.
    std::unique_ptr<FlatButton> makeButton()
    {
        auto b = std::make_unique<FlatButton>();
        b->resize(80, 30);
        b->setBackColor(Qt::white);
        b->setPicture(solid(QSize(10, 10), Qt::black));
        // Enabled explicitly, so each case starts enabled and normal.
        b->setEnabled(true);
        return b;
    }

private slots:
    void pictureOpacityFollowsState_data()
    {
        // actions is a script of one letter per step, played in order by the switch in the test.
        QTest::addColumn<QString>("actions");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("opacity");
        // At rest the picture is drawn at opacity 180, under hover or press at 255, and disabled
        // at 50.
        QTest::newRow("normal") << "" << 0 << 180;
        QTest::newRow("hover") << "m" << 1 << 255;
        QTest::newRow("pressed") << "p" << 2 << 255;
        // Release keeps the pressed state; only a move with no button held turns it to hover.
        QTest::newRow("pressed stays after release") << "pr" << 2 << 255;
        QTest::newRow("move with button keeps pressed") << "pM" << 2 << 255;
        QTest::newRow("pressed then move is hover") << "prm" << 1 << 255;
        // Refresh returns hover or pressed to normal but leaves disabled as it is.
        QTest::newRow("refresh from hover") << "mR" << 0 << 180;
        QTest::newRow("refresh from pressed") << "pR" << 0 << 180;
        QTest::newRow("disabled") << "d" << 3 << 50;
        QTest::newRow("disabled ignores move and press") << "dmp" << 3 << 50;
        QTest::newRow("refresh leaves disabled") << "dR" << 3 << 50;
        // Enabling always lands on normal, whether it comes from disabled or from hover.
        QTest::newRow("enable from disabled") << "de" << 0 << 180;
        QTest::newRow("enable from hover") << "me" << 0 << 180;
        QTest::newRow("disable from pressed") << "pd" << 3 << 50;
        // Leave ends hover and pressed but not disabled.
        QTest::newRow("leaving ends hover") << "ml" << 0 << 180;
        QTest::newRow("leaving ends pressed") << "prl" << 0 << 180;
        QTest::newRow("leaving keeps disabled") << "dl" << 3 << 50;
        // h shows and hides the button, s shows it; hiding leaves hover or pressed as normal.
        QTest::newRow("hidden and shown again is normal") << "mhs" << 0 << 180;
        QTest::newRow("hidden after a press is normal") << "prhs" << 0 << 180;
    }
    void pictureOpacityFollowsState()
    {
        QFETCH(QString, actions);
        QFETCH(int, state);
        QFETCH(int, opacity);
        auto b = makeButton();
        for (const QChar a : actions) {
            switch (a.toLatin1()) {
            case 'm': move(b.get()); break;
            case 'M': move(b.get(), Qt::LeftButton); break;
            case 'p': press(b.get()); break;
            case 'r': release(b.get()); break;
            case 'R': b->Refresh(); break;
            case 'd': b->setEnabled(false); break;
            case 'e': b->setEnabled(true); break;
            case 'l': {
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(b.get(), &leave);
                break;
            }
            case 'h': b->show(); b->hide(); break;
            case 's': b->show(); break;
            }
        }
        QCOMPARE(b->state(), state);
        // Black picture over white at a constant opacity.
        const QColor c = pixelAt(rendered(b.get()), 3, 3);
        // Black over white at opacity a gives grey 255 - a per channel: 180 gives 75, 255 gives 0,
        // 50 gives 205, within 2.
        QVERIFY2(near(c, QColor(255 - opacity, 255 - opacity, 255 - opacity)), qPrintable(describe(c)));
    }

    void disabledButtonStillRaisesClickButNotKeysOrMouseUp()
    {
        auto b = makeButton();
        b->setEnabled(false);
        int clicks = 0, downs = 0, ups = 0, moves = 0, keys = 0, dbl = 0;
        connect(b.get(), &FlatButton::Click, [&] { ++clicks; });
        connect(b.get(), &FlatButton::DblClick, [&] { ++dbl; });
        connect(b.get(), &FlatButton::MouseDown, [&](short&, short&, float&, float&) { ++downs; });
        connect(b.get(), &FlatButton::MouseUp, [&](short&, short&, float&, float&) { ++ups; });
        connect(b.get(), &FlatButton::MouseMove, [&](short&, short&, float&, float&) { ++moves; });
        connect(b.get(), &FlatButton::KeyDown, [&](short&, short&) { ++keys; });
        connect(b.get(), &FlatButton::KeyPress, [&](short&) { ++keys; });
        connect(b.get(), &FlatButton::KeyUp, [&](short&, short&) { ++keys; });
        // Press, release, double click, release is how a double click is delivered; the disabled
        // button still raises one Click and one DblClick.
        press(b.get());
        release(b.get());
        doubleClick(b.get());
        release(b.get());
        move(b.get());
        QTest::keyClick(b.get(), Qt::Key_A);
        QTest::keyClick(b.get(), Qt::Key_Space);
        QCOMPARE(clicks, 1);
        QCOMPARE(dbl, 1);
        // A disabled button still raises MouseDown at least once and MouseMove once, but no
        // MouseUp or key events, and shows the arrow cursor.
        QVERIFY(downs >= 1);
        QCOMPARE(moves, 1);
        QCOMPARE(ups, 0);
        QCOMPARE(keys, 0);
        QCOMPARE(b->cursor().shape(), Qt::ArrowCursor);
    }

    void enabledButtonRaisesKeysWithClassicCodes()
    {
        auto b = makeButton();
        short down = 0, shift = -1, ascii = 0;
        int clicks = 0;
        // The signals pass the codes by reference; these handlers only record them.
        connect(b.get(), &FlatButton::KeyDown, [&](short& k, short& s) { down = k; shift = s; });
        connect(b.get(), &FlatButton::KeyPress, [&](short& a) { ascii = a; });
        connect(b.get(), &FlatButton::Click, [&] { ++clicks; });
        QTest::keyClick(b.get(), Qt::Key_F5, Qt::ShiftModifier);
        // KeyDown reports F5 as 0x74 and the Shift modifier as shift 1.
        QCOMPARE(down, short(0x74));
        QCOMPARE(shift, short(1));
        QTest::keyClick(b.get(), Qt::Key_A, Qt::NoModifier);
        // KeyDown gives the upper-case key code while KeyPress gives the typed character,
        // lower-case a.
        QCOMPARE(down, short('A'));
        QCOMPARE(ascii, short('a'));
        // Letter keys do not click.
        QCOMPARE(clicks, 0);
        QTest::keyClick(b.get(), Qt::Key_Space);
        // Space raises Click, and an enabled button shows a bitmap cursor instead of the arrow.
        QCOMPARE(clicks, 1);
        QCOMPARE(b->cursor().shape(), Qt::BitmapCursor);
    }

    void doubleClickRaisesOneClick()
    {
        auto b = makeButton();
        int clicks = 0, dbl = 0;
        connect(b.get(), &FlatButton::Click, [&] { ++clicks; });
        connect(b.get(), &FlatButton::DblClick, [&] { ++dbl; });
        press(b.get());
        release(b.get());
        doubleClick(b.get());
        release(b.get());
        QCOMPARE(dbl, 1);
        // The press before the double click gives the only Click; the double click adds a DblClick
        // but no second Click.
        QCOMPARE(clicks, 1);
    }

    void fadingShowsOnlyTheBackground()
    {
        auto b = makeButton();
        b->setBackColor(QColor(10, 200, 30));
        b->setText(QStringLiteral("WWWWW"));
        b->setFading(true);
        const QImage img = rendered(b.get());
        // With fading on, every pixel equals the back colour exactly, so neither the text nor the
        // black picture is drawn.
        QCOMPARE(countColour(img, QColor(10, 200, 30), img.rect()), img.width() * img.height());
    }

    void textUsesStateColour()
    {
        auto b = makeButton();
        // The picture is cleared so that only the caption's ink can carry red or blue.
        b->setPicture(QPixmap());
        QFont f = b->font();
        f.setPixelSize(20);
        f.setBold(true);
        b->setFont(f);
        b->setText(QStringLiteral("MMM"));
        // ForeColorNormal colours the caption at rest and ForeColor under hover.
        b->setForeColorNormal(QColor(255, 0, 0));
        b->setForeColor(QColor(0, 0, 255));
        QImage img = rendered(b.get());
        // More than ten pixels within 10 of red show the caption at rest, and no blue shows yet.
        QVERIFY(countColour(img, QColor(255, 0, 0), img.rect(), 10) > 10);
        QCOMPARE(countColour(img, QColor(0, 0, 255), img.rect(), 10), 0);
        move(b.get());
        img = rendered(b.get());
        QCOMPARE(countColour(img, QColor(255, 0, 0), img.rect(), 10), 0);
        QVERIFY(countColour(img, QColor(0, 0, 255), img.rect(), 10) > 10);
        // Centred: the ink sits in the middle third horizontally.
        QCOMPARE(countColour(img, QColor(0, 0, 255), QRect(0, 0, 6, 30), 10), 0);
        // On the 80-wide button the strips x 0..5 and 74..79 hold no ink.
        QCOMPARE(countColour(img, QColor(0, 0, 255), QRect(74, 0, 6, 30), 10), 0);
    }

    void imageIndexTakesThePictureOfTheList()
    {
        ImageList list;
        list.add(solid(QSize(4, 4), Qt::red));
        list.add(solid(QSize(4, 4), Qt::green));
        auto b = makeButton();
        // The list is declared before the button, so it outlives it.
        b->setMyImageList(&list);
        QSignalSpy changed(b.get(), &FlatButton::propertyChanged);
        // Index 2 picks the second picture added, green, so indexes count from 1; one
        // propertyChanged announces the change.
        b->setImageIndex(2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(b->picture().toImage().pixelColor(0, 0), QColor(Qt::green));
        // Out of range keeps the picture rather than failing.
        b->setImageIndex(7);
        // The out-of-range index is still stored as given.
        QCOMPARE(b->imageIndex(), 7);
        QCOMPARE(b->picture().toImage().pixelColor(0, 0), QColor(Qt::green));
    }

    // The library's button picture under the default white caption, over the backgrounds the
    // program puts buttons on, in every state.
    void captionContrastInEveryState_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("foreColor");
        QTest::addColumn<int>("state");
        const QList<QPair<const char*, QColor>> backgrounds = {
            {"white", QColor(Qt::white)}, {"button face", QColor(239, 239, 239)},
            {"window", QColor(247, 246, 240)}, {"heading", QColor(175, 175, 128)}};
        const char* states[] = {"normal", "hover", "pressed", "disabled"};
        // Sixteen rows, each background with each state 0..3, all under a white caption; three
        // disabled rows in other colours follow.
        for (const auto& [name, colour] : backgrounds)
            for (int state = 0; state <= 3; ++state)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(states[state]))))
                    << colour << QColor(Qt::white) << state;
        // Disabled captions in other colours stay legible too.
        QTest::newRow("black caption, disabled") << QColor(Qt::white) << QColor(Qt::black) << 3;
        QTest::newRow("pale yellow caption, disabled") << QColor(247, 246, 240) << QColor(255, 236, 170) << 3;
        QTest::newRow("dark caption on dark background, disabled") << QColor(30, 30, 30) << QColor(60, 60, 60) << 3;
    }
    void captionContrastInEveryState()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, foreColor);
        QFETCH(int, state);
        FlatButton b;
        b.resize(120, 32);
        QFont f = b.font();
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        b.setFont(f);
        b.setBackColor(background);
        b.setPicture(Veneer::assetPixmap(QStringLiteral("button"), b.size(), 1));
        b.setForeColorNormal(foreColor);
        b.setForeColor(foreColor);
        // shot sets the enabled state, moves or presses to reach hover or pressed, grabs the image
        // and then refreshes, so hover and pressed return to normal before the next shot.
        auto shot = [&](int wanted) {
            b.setEnabled(wanted != FlatButton::Disabled);
            if (wanted == FlatButton::Hover)
                move(&b);
            if (wanted == FlatButton::Pressed)
                press(&b);
            const QImage img = rendered(&b);
            b.Refresh();
            return img;
        };
        b.setText(QStringLiteral("Nuovo Ordine"));
        // The same state is shot with and without the caption; measure compares the two images and
        // reports contrast, ink and the box it used.
        const QImage with = shot(state);
        // The button must really be disabled in the disabled rows and only there.
        QCOMPARE(b.state() == FlatButton::Disabled, state == FlatButton::Disabled);
        b.setText(QString());
        const QImage without = shot(state);
        const CaptionContrast::Result r = CaptionContrast::measure(with, without);
        const QString seen = QStringLiteral("contrast %1, ink %2").arg(r.contrast, 0, 'f', 2).arg(describe(r.ink));
        // Enabled states need a contrast of at least 4.5; disabled states need only 3.0.
        if (state != FlatButton::Disabled) {
            QVERIFY2(r.contrast >= 4.5, qPrintable(seen));
            return;
        }
        QVERIFY2(r.contrast >= 3.0, qPrintable(seen));
        // Dimmed: a disabled caption never stands out more than the same caption enabled would
        // over the same pixels (unless that one is itself below the legible minimum).
        const double plain = CaptionContrast::lowestAgainst(foreColor, without, r.box);
        // The dimming checks apply only when the undimmed caption would reach 3.3; the disabled
        // contrast may exceed it by no more than 0.05, and its ink must differ from foreColor.
        if (plain >= 3.3) {
            QVERIFY2(r.contrast <= plain + 0.05, qPrintable(seen + QStringLiteral(", enabled %1").arg(plain)));
            QVERIFY2(r.ink != foreColor, qPrintable(seen));
        }
    }

    // `enabled` and QWidget's enabled state are one: whichever way it changes, the look, the
    // notice and the keys follow.
    void enabledIsQWidgetsOwnState_data()
    {
        // The three shared ways of changing enabled, plus a row that calls setEnabled through the
        // FlatButton pointer.
        addEnablingWays();
        QTest::newRow("FlatButton's own") << QStringLiteral("button");
    }
    void enabledIsQWidgetsOwnState()
    {
        QFETCH(QString, how);
        QWidget form;
        form.resize(200, 60);
        // Owned and deleted by form.
        auto* b = new FlatButton(&form);
        b->setGeometry(10, 10, 80, 30);
        b->setBackColor(Qt::white);
        b->setPicture(solid(QSize(10, 10), Qt::black));
        QSignalSpy changed(b, &FlatButton::propertyChanged);
        auto set = [&](bool on) {
            if (how == QLatin1String("button"))
                b->setEnabled(on);
            else
                setEnabledBy(how, b, on);
        };
        int keys = 0;
        connect(b, &FlatButton::KeyDown, [&](short&, short&) { ++keys; });

        set(false);
        QCOMPARE(b->isEnabled(), false);
        QCOMPARE(b->state(), int(FlatButton::Disabled));
        QCOMPARE(b->pictureOpacity(), 50);
        // At opacity 50, black over white gives 205 per channel.
        QVERIFY(near(pixelAt(rendered(b), 3, 3), QColor(205, 205, 205)));
        // propertyChanged carries the property name Enabled as its one argument.
        QVERIFY(changed.contains(QVariantList{QStringLiteral("Enabled")}));
        QTest::keyClick(b, Qt::Key_A);
        QCOMPARE(keys, 0);
        // A disabled button ignores keys and shows the arrow cursor.
        QCOMPARE(b->cursor().shape(), Qt::ArrowCursor);

        set(true);
        QCOMPARE(b->isEnabled(), true);
        QCOMPARE(b->state(), int(FlatButton::Normal));
        QTest::keyClick(b, Qt::Key_A);
        // Enabled again, the button is normal and takes keys.
        QCOMPARE(keys, 1);
    }

    // Clicks reach a disabled button through the window as a user makes them.
    void disabledButtonRaisesClickFromARealClick()
    {
        QWidget form;
        form.resize(200, 60);
        auto* b = new FlatButton(&form);
        b->setGeometry(10, 10, 80, 30);
        form.show();
        // The window must be exposed before a click on its handle reaches the widget.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        int clicks = 0;
        connect(b, &FlatButton::Click, [&] { ++clicks; });
        // Disabling the form disables the button; the click at (40, 25) in the form falls at (30,
        // 15) in the button placed at (10, 10).
        form.setEnabled(false);
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(40, 25));
        QCOMPARE(clicks, 1);
        QCOMPARE(b->state(), int(FlatButton::Disabled));
        form.setEnabled(true);
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(40, 25));
        QCOMPARE(clicks, 2);
    }

    void newButtonDefaults()
    {
        QWidget form;
        QFont f = form.font();
        f.setPointSize(17);
        form.setFont(f);
        // The button takes the form's 17-point font through Qt's font propagation to children.
        FlatButton b(&form);
        // A new button works: enabled and normal (the stored default of Enabled stays false).
        QCOMPARE(b.isEnabled(), true);
        QCOMPARE(b.state(), 0);
        QCOMPARE(b.borderStyle(), short(0));
        QCOMPARE(b.text(), QString());
        QCOMPARE(b.foreColor(), QColor(Qt::white));
        QCOMPARE(b.foreColorNormal(), QColor(Qt::white));
        QCOMPARE(b.fading(), false);
        QCOMPARE(b.font().pointSize(), 17);
        QCOMPARE(b.property("Text").toString(), QString());
    }
};

// QTEST_MAIN builds the application object that the widgets and events need and runs every slot.
QTEST_MAIN(TestFlatButton)
#include "tst_flatbutton.moc"
