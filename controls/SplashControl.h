#pragma once
#include "VeneerGlobal.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

// Fades its parent window in over the desktop: the screen area the centred window will cover is
// snapshotted, then each frame paints the snapshot and blends the picture over it with a rising
// constant opacity. The control sits on the window it fades; between calls it is hidden and
// its background buffer is one pixel.
class VENEER_EXPORT SplashControl : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;                 // monotonic milliseconds
    using Sleeper = std::function<void(int ms)>;
    using ScreenGrabber = std::function<QPixmap(const QRect& screenArea)>;
    using FrameObserver = std::function<void(int level, bool pictureBlended)>;

    explicit SplashControl(QWidget* parent = nullptr);

    // Fade paced by the speed of the first frames, about 4/3 s on a fast display.
    Q_INVOKABLE void go(const QPixmap& picture);
    // Fade paced by the clock over timems milliseconds, ending fully opaque.
    Q_INVOKABLE void go2(const QPixmap& picture, int timems = 1500);

    // Replaceable pieces of the environment, so that the pacing can be driven by a test.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setSleeper(Sleeper sleeper) { m_sleep = std::move(sleeper); }
    void setScreenGrabber(ScreenGrabber grabber) { m_grab = std::move(grabber); }
    void setFrameObserver(FrameObserver observer) { m_observer = std::move(observer); }

    // The background buffer: the parent's size while fading, one pixel otherwise.
    QSize bufferSize() const { return m_bufferSize; }
    bool bufferPersistent() const { return m_persistent; }
    bool isRunning() const { return m_running; }

    // Top-left corner on the screen of a window of the given size centred on it, rounded to
    // the nearest pixel with halves to even (the vertical centre sits half a pixel higher).
    static QPoint captureOrigin(const QSize& screen, const QSize& window);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool prepare(const QPixmap& picture);
    void drawFrame(double level);
    void drawBackgroundOnly();
    void finish();

    Clock m_clock;
    Sleeper m_sleep;
    ScreenGrabber m_grab;
    FrameObserver m_observer;

    QPixmap m_buffer;
    QPixmap m_picture;
    QSize m_bufferSize{1, 1};
    bool m_persistent = false;
    bool m_running = false;
    bool m_blend = false;
    int m_level = 0;
};
