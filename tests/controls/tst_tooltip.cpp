/*
 * Qt Test cases for ToolTipControl. make parents a tip to a test form, reads the pointer through
 * the pointer member, and sets text, wrap and a white background. Tests call onTimer directly to
 * stand in for ticks, and call go to lay out and place the tip. They then check its lines, twip
 * box, position, mask and rendered pixels, and design-mode refusals through errorRaised and
 * lastError.
 */
#include "PixelProbe.h"
#include "ToolTipControl.h"

#include <QSignalSpy>
#include <QTest>

class TestToolTip : public QObject {
    Q_OBJECT
private:
    // Pointer position the tips read; tests move it between ticks to stand in for the mouse.
    QPoint pointer{100, 100};

    ToolTipControl* make(QWidget& form, const QString& text, bool wrap)
    {
        auto* t = new ToolTipControl(&form);
        // The lambda captures this, so each tick reads the pointer's value at that moment.
        t->setPointerSource([this] { return pointer; });
        t->setText(text);
        t->setWordwrap(wrap);
        t->setBackColor(Qt::white);
        return t;
    }

private slots:
    // Runs before every test, so no test inherits a pointer moved by another.
    void init() { pointer = QPoint(100, 100); }

    // A tick with the pointer still shows the tip, and the interval then reads 50 whatever was
    // set. A one-pixel move on the next tick hides the tip, stops the timer and parks it at minus
    // its own size, off the form.
    void timerEnabledReadsBackAndTheTipFollowsThePointer()
    {
        QWidget form;
        form.resize(400, 300);
        form.show();
        auto* t = make(form, QStringLiteral("Ciao"), true);
        t->setInterval(500);
        t->setTimerEnabled(true);
        QCOMPARE(t->timerEnabled(), true);
        t->onTimer();
        QVERIFY(t->isShown());
        QVERIFY(t->isVisible());
        QCOMPARE(t->interval(), 50);
        // Interval cannot be changed while shown.
        t->setInterval(900);
        QCOMPARE(t->interval(), 50);
        pointer += QPoint(1, 0);
        t->onTimer();
        QVERIFY(!t->isShown());
        QVERIFY(!t->isVisible());
        QCOMPARE(t->timerEnabled(), false);
        QCOMPARE(t->pos(), QPoint(-t->width(), -t->height()));
    }

    // A tick after the pointer moved away shows nothing; once the pointer is back at (100, 100)
    // the next tick shows the tip.
    void pointerMovedBeforeTheTickShowsNothingUntilItReturns()
    {
        QWidget form;
        form.resize(400, 300);
        auto* t = make(form, QStringLiteral("Ciao"), true);
        t->setInterval(500);
        t->setTimerEnabled(true);
        pointer = QPoint(5, 5);
        t->onTimer();
        QVERIFY(!t->isShown());
        pointer = QPoint(100, 100);
        t->onTimer();
        QVERIFY(t->isShown());
    }

    // In alarm mode each tick emits Alarm and never shows the tip; with a 10 ms interval the real
    // timer emits it too.
    void alarmModeNeverShows()
    {
        QWidget form;
        auto* t = make(form, QStringLiteral("x"), false);
        t->setWithAlarm(true);
        t->setInterval(10);
        t->setTimerEnabled(true);
        QSignalSpy alarms(t, &ToolTipControl::Alarm);
        t->onTimer();
        t->onTimer();
        QCOMPARE(alarms.count(), 2);
        QVERIFY(!t->isShown());
        QVERIFY(alarms.wait(500)); // the real timer raises it too
    }

    // A wrapped tip keeps its width and is at least 3000 x 1050 twips; it grows with the lines,
    // so the last line is inside the box.
    void wrappedTextGrowsTheBoxWithItsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("two lines") << QStringLiteral("uno due tre quattro cinque sei sette otto nove dieci undici");
        QTest::newRow("many lines")
            << QStringLiteral("uno due tre quattro cinque sei sette otto nove dieci undici dodici tredici "
                              "quattordici quindici sedici diciassette diciotto diciannove venti ventuno "
                              "ventidue ventitre ventiquattro venticinque ventisei ventisette ventotto");
    }
    // The box width is 3000 twips, and at 15 twips per pixel that is 200 px; each line must fit in
    // 2700 twips, or 180 px. For example, with 16 px lines and n = 2 the height is max(1050, 2 *
    // 16 * 15 + 600) = 1080.
    void wrappedTextGrowsTheBoxWithItsLines()
    {
        QFETCH(QString, text);
        QWidget form;
        form.resize(600, 400);
        auto* t = make(form, QString(), true);
        t->setBackColor(Qt::white);
        t->setText(text);
        t->go();
        const QFontMetrics fm(t->font());
        const int n = static_cast<int>(t->lines().size());
        QVERIFY(n >= 2);
        for (const QString& line : t->lines())
            QVERIFY(fm.horizontalAdvance(line) * 15 <= 2700);
        QCOMPARE(t->boxTwips().width(), 3000);
        QCOMPARE(t->boxTwips().height(), std::max(1050, n * fm.height() * 15 + 600));
        QCOMPARE(t->width(), 200);
        // Lines are printed from 30 px down, one line height apart: the last ends inside the box.
        QVERIFY(30 + n * fm.height() <= t->height());
        const QImage img = rendered(t);
        const QRect lastLine(10, 30 + (n - 1) * fm.height(), 180, fm.height());
        QVERIFY(countColour(img, Qt::black, lastLine, 60) > 5);
    }

    // Without wrap the text splits only at its CRLF. The width is the widest line times 15 plus
    // 300, and the height is two line heights times 15 plus 600.
    void unwrappedTextSplitsAtLineBreaks()
    {
        QWidget form;
        form.resize(600, 400);
        auto* t = make(form, QStringLiteral("Consegna: marzo\r\nListino: Primavera 2024"), false);
        t->go();
        const QFontMetrics fm(t->font());
        QCOMPARE(t->lines(), (QStringList{QStringLiteral("Consegna: marzo"), QStringLiteral("Listino: Primavera 2024")}));
        QCOMPARE(t->boxTwips().height(), 2 * fm.height() * 15 + 600);
        QCOMPARE(t->boxTwips().width(), fm.horizontalAdvance(QStringLiteral("Listino: Primavera 2024")) * 15 + 300);
    }

    // With the balloon at x 280 in a 300 px form it opens leftwards, and srcX moves with it. The
    // mask keeps the pointer corner at the top right and drops the top left.
    void nearTheRightEdgeItOpensLeftwardsWithThePointerOnTheRight()
    {
        QWidget form;
        form.resize(300, 200);
        auto* t = make(form, QStringLiteral("Testo"), true);
        t->setAppearance(ToolTipControl::baloon);
        t->setTooltipLeft(280);
        t->setTooltipTop(10);
        t->setSrcX(280);
        t->go();
        const int w = t->width();
        QVERIFY(t->openedLeft());
        QCOMPARE(t->pos(), QPoint(280 - w, 10));
        QCOMPARE(t->srcX(), 280 - w);
        QVERIFY(t->mask().contains(QPoint(w - 15, 15)));
        QVERIFY(!t->mask().contains(QPoint(15, 15)));
        QVERIFY(t->mask().contains(QPoint(w / 2, 40)));
    }

    // A tip set at y 190 is pushed up so its bottom sits at 200, and srcY moves by the same
    // amount. For example, with h = 70 both pos().y and srcY become 130.
    void nearTheBottomItIsPushedUp()
    {
        QWidget form;
        form.resize(300, 200);
        auto* t = make(form, QStringLiteral("Testo"), true);
        t->setAppearance(ToolTipControl::roundedbox);
        t->setTooltipLeft(20);
        t->setTooltipTop(190);
        t->setSrcY(190);
        t->go();
        const int h = t->height();
        QCOMPARE(t->pos(), QPoint(20, 200 - h));
        QCOMPARE(t->srcY(), 190 + 200 - (h + 190));
        QVERIFY(!t->openedLeft());
        // The rounded box cuts its top-left corner out of the mask.
        QVERIFY(!t->mask().contains(QPoint(15, 15)));
    }

    // With the default appearance the pointer corner is top left, and the top-right corner is
    // outside the mask.
    void balloonPointsUpLeftByDefault()
    {
        QWidget form;
        form.resize(300, 200);
        auto* t = make(form, QStringLiteral("Testo"), true);
        t->go();
        QVERIFY(t->mask().contains(QPoint(15, 15)));
        QVERIFY(!t->mask().contains(QPoint(t->width() - 15, 15)));
    }

    // A black picture at opacity 64 over white gives 255 * (255 - 64) / 255 = 191 in each channel.
    void pictureIsBlendedAtTheOpacity()
    {
        QWidget form;
        form.resize(300, 200);
        auto* t = make(form, QString(), true);
        t->setSrcHdc(solid(QSize(300, 200), Qt::black));
        t->setOpacity(64);
        t->go();
        const QColor c = pixelAt(rendered(t), t->width() - 6, t->height() - 12);
        QVERIFY2(near(c, QColor(191, 191, 191)), qPrintable(describe(c)));
    }

    // At design time, text and srcX are refused with error 387 each and keep their old values,
    // while opacity is accepted.
    void runTimeOnlyPropertiesAreRefusedAtDesignTime()
    {
        ToolTipControl t;
        t.setDesignMode(true);
        QSignalSpy errors(&t, &ToolTipControl::errorRaised);
        t.setText(QStringLiteral("x"));
        t.setSrcX(4);
        QCOMPARE(errors.count(), 2);
        QCOMPARE(errors.first().at(0).toInt(), 387);
        QCOMPARE(t.lastError(), 387);
        QCOMPARE(t.text(), QString());
        QCOMPARE(t.srcX(), 0);
        t.setOpacity(10); // design-time properties are fine
        QCOMPARE(t.opacity(), 10);
        // A set that succeeds clears the error of the one before.
        t.setDesignMode(false);
        t.setText(QStringLiteral("x"));
        QCOMPARE(t.lastError(), 0);
    }
};

QTEST_MAIN(TestToolTip)
#include "tst_tooltip.moc"
