#include "PixelProbe.h"
#include "ToolTipControl.h"

#include <QSignalSpy>
#include <QTest>

class TestToolTip : public QObject {
    Q_OBJECT
private:
    QPoint pointer{100, 100};

    ToolTipControl* make(QWidget& form, const QString& text, bool wrap)
    {
        auto* t = new ToolTipControl(&form);
        t->setPointerSource([this] { return pointer; });
        t->setText(text);
        t->setWordwrap(wrap);
        t->setBackColor(Qt::white);
        return t;
    }

private slots:
    void init() { pointer = QPoint(100, 100); }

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

    void longTextWrapsIntoAFixedBox()
    {
        QWidget form;
        form.resize(600, 400);
        auto* t = make(form, QString(), true);
        t->setText(QStringLiteral("uno due tre quattro cinque sei sette otto nove dieci undici dodici tredici "
                                  "quattordici quindici sedici diciassette diciotto diciannove venti ventuno"));
        t->go();
        QCOMPARE(t->boxTwips(), QSize(3000, 1050));
        QCOMPARE(t->size(), QSize(200, 70));
        QVERIFY(t->lines().size() >= 4);
        const QFontMetrics fm(t->font());
        for (const QString& line : t->lines())
            QVERIFY(fm.horizontalAdvance(line) * 15 <= 2700);
        // The fourth line starts below the box.
        QVERIFY(3 * fm.height() + 30 >= 70 - fm.height());
    }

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
        QVERIFY(!t->mask().contains(QPoint(15, 15)));
    }

    void balloonPointsUpLeftByDefault()
    {
        QWidget form;
        form.resize(300, 200);
        auto* t = make(form, QStringLiteral("Testo"), true);
        t->go();
        QVERIFY(t->mask().contains(QPoint(15, 15)));
        QVERIFY(!t->mask().contains(QPoint(t->width() - 15, 15)));
    }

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
    }
};

QTEST_MAIN(TestToolTip)
#include "tst_tooltip.moc"
