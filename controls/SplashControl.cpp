/*
 * Fades the parent window in over a snapshot of the desktop area it will cover. prepare() sizes
 * the control to the host, raises it and grabs the screen rectangle where a centred window of that
 * size would sit. Each frame then paints that snapshot and blends the picture over it at the
 * current level through a synchronous repaint, and finish() drops both pixmaps and hides the
 * control. go() paces the fade by how fast the first three frames are drawn, go2() by the clock
 * over a fixed time. The clock, sleeper, screen grabber and frame observer are replaceable
 * function objects, so pacing can run without real time or a real screen.
 */
#include "SplashControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {
// Let the windows repaint between frames.
void processPending()
{
    QCoreApplication::processEvents();
}
} // namespace

SplashControl::SplashControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SplashControl"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(1, 1);
    setVisible(false);

    // The timer is held by a shared pointer so the lambda that copies it keeps it alive; the
    // default clock counts milliseconds from construction.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer] { return timer->elapsed(); };
    m_sleep = [](int ms) {
        if (ms > 0)
            QThread::msleep(static_cast<unsigned long>(ms));
    };
    // Grabbing from window 0 reads the whole desktop, so the rectangle is in global screen
    // coordinates; with no screen the result is an empty pixmap.
    m_grab = [this](const QRect& area) -> QPixmap {
        QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return {};
        return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    };
}

QPoint SplashControl::captureOrigin(const QSize& screen, const QSize& window)
{
    // nearbyint rounds halves to even in the default rounding mode.
    const double x = (screen.width() - window.width()) / 2.0;
    // Example: a 1920x1080 screen and an 801x600 window give x = 559.5 and y = 240 - 0.5 = 239.5,
    // which round to the even 560 and 240.
    const double y = (screen.height() - window.height()) / 2.0 - 0.5;
    return {static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(y))};
}

bool SplashControl::prepare(const QPixmap& picture)
{
    QWidget* host = parentWidget();
    // Refusing while running keeps a nested call, which processEvents can reach during a fade,
    // from replacing the buffer mid-fade; without a parent there is nothing to fade.
    if (!host || m_running)
        return false;
    m_running = true;
    m_picture = picture;

    m_bufferSize = host->size();
    m_persistent = true;
    setGeometry(QRect(QPoint(0, 0), m_bufferSize));
    raise();
    setVisible(true);

    QScreen* screen = host->screen() ? host->screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(QPoint(0, 0), m_bufferSize);
    // The centred position is offset by the screen's top-left so the grab lands on the host's own
    // monitor on a multi-screen desktop.
    const QPoint origin = captureOrigin(screenRect.size(), m_bufferSize) + screenRect.topLeft();
    m_buffer = m_grab ? m_grab(QRect(origin, m_bufferSize)) : QPixmap();
    if (m_buffer.isNull()) {
        // Nothing to snapshot (no screen to read): fade in from the window's own colour.
        m_buffer = QPixmap(m_bufferSize);
        m_buffer.fill(host->palette().color(QPalette::Window));
    }
    processPending();
    return true;
}

void SplashControl::drawFrame(double level)
{
    m_blend = true;
    // The level is truncated toward zero and clamped to 0..255, so 254.9 paints as 254 and 300 as
    // 255.
    m_level = std::clamp(static_cast<int>(level), 0, 255);
    if (m_observer)
        m_observer(m_level, true);
    // repaint() paints at once rather than queueing, so the frame is drawn before the pacing loop
    // reads the clock again.
    repaint();
}

void SplashControl::drawBackgroundOnly()
{
    m_blend = false;
    if (m_observer)
        m_observer(0, false);
    repaint();
}

void SplashControl::finish()
{
    m_persistent = false;
    m_bufferSize = QSize(1, 1);
    m_buffer = QPixmap();
    m_picture = QPixmap();
    setVisible(false);
    resize(1, 1);
    // Cleared last, so a new prepare() is accepted only once the buffers have been released.
    m_running = false;
}

void SplashControl::go(const QPixmap& picture)
{
    if (!prepare(picture))
        return;
    QWidget* host = parentWidget();
    double level = 0;
    double step = 1;
    bool measuredNothing = false;
    const qint64 start = m_clock();
    for (;;) {
        drawFrame(level);
        host->setVisible(true);
        processPending();
        // Example: three frames in 30 ms give step = 30 / 1000 * 255 / 4 ≈ 1.91, about 133 frames
        // of 10 ms, so 1.33 s; three frames taking 157 ms or more hit the cap of 10.
        if (level == 2) {
            // Three frames drawn: their time sets the pace, 255 levels in about 4/3 s.
            if (measuredNothing) {
                step = 10;
            } else {
                const double elapsed = static_cast<double>(m_clock() - start);
                step = std::min(elapsed / 1000.0 * 255.0 / 4.0, 10.0);
                // A clock too coarse to have moved would leave the fade at 2 for ever.
                measuredNothing = step <= 0;
                if (measuredNothing)
                    step = 0;
            }
        }
        level += step;
        if (level >= 255)
            break;
    }
    finish();
}

void SplashControl::go2(const QPixmap& picture, int timems)
{
    if (!prepare(picture))
        return;
    QWidget* host = parentWidget();
    const qint64 start = m_clock();
    double level = 0;
    host->setVisible(true);
    // A duration of zero or less has nothing to pace: show the picture at once.
    if (timems > 0) {
        do {
            drawFrame(level);
            processPending();
            const qint64 elapsed = m_clock() - start;
            int pause = 20;
            // Only the first pass has level 0, and a first frame of 301 ms or more abandons the
            // fade. Otherwise the level follows elapsed time, e.g. 750 ms of 1500 gives 127.5,
            // drawn as 127.
            if (level != 0 || elapsed < 301) {
                level = std::min(static_cast<double>(elapsed) * 255.0 / timems, 255.0);
                processPending();
            } else {
                // The very first frame was too slow for a fade: background now, picture at the end.
                level = 255;
                drawBackgroundOnly();
                pause = static_cast<int>(std::max<qint64>(0, timems - elapsed));
            }
            // The sleeper ignores a pause of zero or less, so a clock already past the end leaves
            // the loop at once.
            m_sleep(pause);
        } while (m_clock() < start + timems);
    }
    // Drawn in every case so the fade ends on the full picture, whatever level the last pass
    // reached.
    drawFrame(255);
    host->setVisible(true);
    processPending();
    finish();
}

void SplashControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_running) {
        // With WA_OpaquePaintEvent the whole rectangle must be covered, so an idle control fills
        // it with the window colour.
        p.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    p.drawPixmap(QPoint(0, 0), m_buffer);
    if (m_blend && !m_picture.isNull() && m_level > 0) {
        const qreal dpr = m_picture.devicePixelRatio();
        // The picture is cut in device pixels to the buffer's logical size: a 400x300 buffer and a
        // 600x800 picture at ratio 2 give a source of 800x600, clipped to 600x600 and drawn into a
        // 300x300 target.
        const QRectF source(0, 0, m_bufferSize.width() * dpr, m_bufferSize.height() * dpr);
        const QRectF clipped = source.intersected(QRectF(m_picture.rect()));
        const QRectF target(0, 0, clipped.width() / dpr, clipped.height() / dpr);
        p.setOpacity(m_level / 255.0);
        p.drawPixmap(target, m_picture, clipped);
    }
}
