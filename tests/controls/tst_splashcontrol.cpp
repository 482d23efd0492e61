/*
 * Qt Test cases for SplashControl's fade of a picture over a screen snapshot. wire replaces the
 * clock, the sleep call, the screen grab and a per-frame hook with fakes built on a FakeTime. Each
 * test scripts how much time a frame costs, then reads back the levels, blend flags, sleeps and
 * buffer sizes recorded for each frame. go paces its steps by the time of its first frames, while
 * go2 fades over a duration in milliseconds.
 */
#include "PixelProbe.h"
#include "SplashControl.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

// A fake clock that a test advances: by frame, by sleep, or not at all.
struct FakeTime {
    // Fake time in milliseconds; only the sleeper and the tests' per-frame hooks move it.
    qint64 now = 0;
    // Fade level of each frame, in the order the frames were drawn.
    QList<int> levels;
    QList<bool> blended;
    QList<int> sleeps;
    // Buffer size read at each frame, while the fade is still running.
    QList<QSize> buffers;
};

class TestSplashControl : public QObject {
    Q_OBJECT
private:
    // The lambdas capture t and s by reference, so both must outlive the fade. The sleeper adds
    // its argument to now, so a sleep counts as elapsed time. perFrame runs after a frame is
    // recorded and may advance the clock.
    void wire(SplashControl& s, FakeTime& t, std::function<void(FakeTime&)> perFrame)
    {
        s.setClock([&t] { return t.now; });
        s.setSleeper([&t](int ms) { t.sleeps << ms; t.now += ms; });
        s.setScreenGrabber([](const QRect& r) { return solid(r.size(), Qt::black); });
        s.setFrameObserver([&t, &s, perFrame](int level, bool blended) {
            t.levels << level;
            t.blended << blended;
            t.buffers << s.bufferSize();
            perFrame(t);
        });
    }

private slots:
    // Worked cases: a window one pixel smaller leaves a 0.5 offset, which becomes 0. Five smaller
    // leaves 2.5, which becomes 2. For the splash row, (1920 - 400) / 2 = 760 and (1080 - 300) / 2
    // = 390.
    void captureOriginCentresWithHalvesToEven_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("as large as the screen") << QSize(1024, 768) << QSize(1024, 768) << QPoint(0, 0);
        QTest::newRow("one pixel smaller") << QSize(1024, 768) << QSize(1023, 767) << QPoint(0, 0);
        QTest::newRow("three smaller") << QSize(1024, 768) << QSize(1021, 765) << QPoint(2, 1);
        QTest::newRow("five smaller") << QSize(1024, 768) << QSize(1019, 763) << QPoint(2, 2);
        QTest::newRow("splash") << QSize(1920, 1080) << QSize(400, 300) << QPoint(760, 390);
    }
    void captureOriginCentresWithHalvesToEven()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        QFETCH(QPoint, origin);
        QCOMPARE(SplashControl::captureOrigin(screen, window), origin);
    }

    // A form as large as the screen must ask the grabber for exactly the screen's geometry.
    void windowAsLargeAsTheScreenSnapshotsFromTheCorner()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        QWidget form;
        form.resize(screen->geometry().size());
        SplashControl s(&form);
        QRect asked;
        s.setScreenGrabber([&](const QRect& r) { asked = r; return solid(r.size(), Qt::black); });
        s.go2(solid(form.size(), Qt::white), 0);
        QCOMPARE(asked, screen->geometry());
    }

    // With three 60 ms frames the levels run 0, 1, 2 and then step by 10 from 12 to 252. That is 3
    // + 25 = 28 frames, ending short of 255.
    void goWithSlowFramesStepsByTen()
    {
        QWidget form;
        form.resize(200, 100);
        SplashControl s(&form);
        FakeTime t;
        wire(s, t, [](FakeTime& t) { t.now += 60; }); // 180 ms for three frames
        s.go(solid(form.size(), Qt::white));
        QList<int> expected{0, 1, 2};
        for (int level = 12; level <= 252; level += 10)
            expected << level;
        QCOMPARE(t.levels, expected);
        QVERIFY(form.isVisible());
    }

    // The list holds 2 + 133 levels, and the last one lands at 253 or 254.
    void goWithFastFramesPacesByTheirTime()
    {
        QWidget form;
        form.resize(200, 100);
        SplashControl s(&form);
        FakeTime t;
        wire(s, t, [](FakeTime& t) { t.now += 10; }); // 30 ms: step 1.9125
        s.go(solid(form.size(), Qt::white));
        QCOMPARE(t.levels.mid(0, 5), (QList<int>{0, 1, 2, 3, 5}));
        QCOMPARE(t.levels.size(), 2 + 133);
        QVERIFY(t.levels.last() >= 253 && t.levels.last() <= 254);
    }

    // With no time passing the fade still ends: after 0, 1, 2, 2 it steps by 10 and stops at 252.
    void goWithAFrozenClockStillEnds()
    {
        QWidget form;
        form.resize(200, 100);
        SplashControl s(&form);
        FakeTime t;
        wire(s, t, [](FakeTime&) {});
        s.go(solid(form.size(), Qt::white));
        QCOMPARE(t.levels.mid(0, 5), (QList<int>{0, 1, 2, 2, 12}));
        QCOMPARE(t.levels.last(), 252);
    }

    // With a frozen clock, time moves only through 20 ms sleeps, so they add up to exactly 1000.
    // The levels never fall and every frame is blended.
    void go2RisesWithTheClockAndEndsOpaque()
    {
        QWidget form;
        form.resize(200, 100);
        SplashControl s(&form);
        FakeTime t;
        wire(s, t, [](FakeTime&) {});
        s.go2(solid(form.size(), Qt::white), 1000);
        QCOMPARE(t.levels.first(), 0);
        QCOMPARE(t.levels.last(), 255);
        QVERIFY(std::is_sorted(t.levels.begin(), t.levels.end()));
        QVERIFY(!t.blended.contains(false));
        for (int ms : std::as_const(t.sleeps))
            QCOMPARE(ms, 20);
        QCOMPARE(t.now, 1000);
        // Level 20 ms later is 20 * 255 / 1000 = 5.1.
        QCOMPARE(t.levels.at(2), 5);
    }

    // Only the first frame costs 400 ms. The recorded run shows an unblended background frame at
    // level 0, one sleep for the remaining 1500 - 400 = 1100 ms, and then the picture at 255.
    void go2WithASlowFirstFrameShowsTheBackgroundThenThePicture()
    {
        QWidget form;
        form.resize(200, 100);
        SplashControl s(&form);
        FakeTime t;
        wire(s, t, [](FakeTime& t) {
            if (t.levels.size() == 1)
                t.now += 400;
        });
        s.go2(solid(form.size(), Qt::white), 1500);
        QCOMPARE(t.levels, (QList<int>{0, 0, 255}));
        QCOMPARE(t.blended, (QList<bool>{true, false, true}));
        QCOMPARE(t.sleeps, QList<int>{1100});
    }

    // The snapshot is black and the picture white, so a middle frame's pixel should be a grey
    // equal to that frame's level.
    void framesBlendThePictureOverTheSnapshot()
    {
        QWidget form;
        form.resize(120, 60);
        form.show();
        SplashControl s(&form);
        FakeTime t;
        QList<QColor> seen;
        wire(s, t, [&](FakeTime& t) {
            t.now += 10;
            seen << pixelAt(rendered(&s), 30, 30);
        });
        s.go2(solid(form.size(), Qt::white), 400);
        // First frame: only the snapshot (black); the last: the picture.
        QVERIFY2(near(seen.first(), Qt::black), qPrintable(describe(seen.first())));
        QVERIFY2(near(seen.last(), Qt::white), qPrintable(describe(seen.last())));
        const int mid = static_cast<int>(seen.size()) / 2;
        const int level = t.levels.at(mid);
        QVERIFY2(near(seen.at(mid), QColor(level, level, level)), qPrintable(describe(seen.at(mid))));
    }

    // The buffer is 1 x 1 before and after the fade and matches the 150 x 90 window during it.
    // Afterwards the control is hidden, no longer running, and its buffer not persistent.
    void bufferIsTheWindowWhileFadingAndOnePixelAfter()
    {
        QWidget form;
        form.resize(150, 90);
        SplashControl s(&form);
        FakeTime t;
        wire(s, t, [](FakeTime& t) { t.now += 100; });
        QCOMPARE(s.bufferSize(), QSize(1, 1));
        s.go(solid(form.size(), Qt::white));
        QVERIFY(!t.buffers.isEmpty());
        for (const QSize& b : std::as_const(t.buffers))
            QCOMPARE(b, QSize(150, 90));
        QCOMPARE(s.bufferSize(), QSize(1, 1));
        QVERIFY(!s.bufferPersistent());
        QVERIFY(!s.isVisible());
        QVERIFY(!s.isRunning());
    }

    // A zero duration draws a single frame at 255 and leaves the form visible.
    void go2WithNoDurationShowsThePictureAtOnce()
    {
        QWidget form;
        form.resize(50, 50);
        SplashControl s(&form);
        FakeTime t;
        wire(s, t, [](FakeTime&) {});
        s.go2(solid(form.size(), Qt::white), 0);
        QCOMPARE(t.levels, QList<int>{255});
        QVERIFY(form.isVisible());
    }

    // A control with no parent window draws no frames at all.
    void aControlWithoutWindowDoesNothing()
    {
        SplashControl s;
        FakeTime t;
        wire(s, t, [](FakeTime&) {});
        s.go(solid(QSize(10, 10), Qt::white));
        QVERIFY(t.levels.isEmpty());
    }
};

QTEST_MAIN(TestSplashControl)
#include "tst_splashcontrol.moc"
