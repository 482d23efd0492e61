/*
 * Lays out, places and shows a text tip over a blended picture of its container, driven by a timer
 * that watches the pointer. Enabling the timer records the pointer's rest position. Each tick
 * either raises Alarm or compares the pointer with that position, calling go() and show() while it
 * is unchanged and Hide() once it moves. go() measures the text in twips through the Veneer
 * conversions, chooses the lines and box size, keeps the box inside the container, builds the
 * window mask and paints into a cached surface that paintEvent only copies. Property changes go
 * through changed(), and the run-time-only setters pass refuseAtDesign() first.
 */
#include "ToolTipControl.h"

#include "Veneer.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>

#include <cmath>

ToolTipControl::ToolTipControl(QWidget* parent) : VeneerControl(parent)
{
    initProperties();
    // A new tip starts unwrapped, though a bag without the value turns wrapping on.
    m_wordwrap = false;
    setObjectName(QStringLiteral("ToolTipControl"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pointer = [] { return QCursor::pos(); };
    connect(&m_timer, &QTimer::timeout, this, &ToolTipControl::onTimer);
    // A tip is out of sight until asked for.
    QWidget::setVisible(false);
}

// Every guarded call clears the last error, so lastError() reports only the most recent one; in
// design mode it sets the error, emits errorRaised and makes the setter leave its value unchanged.
bool ToolTipControl::refuseAtDesign()
{
    m_lastError = 0;
    if (!m_designMode)
        return false;
    m_lastError = Veneer::kErrSetNotPermitted;
    emit errorRaised(Veneer::kErrSetNotPermitted, QStringLiteral("Set not permitted"));
    return true;
}

void ToolTipControl::setSrcX(int x) { if (refuseAtDesign()) return; m_srcX = x; changed("srcX"); }
void ToolTipControl::setSrcY(int y) { if (refuseAtDesign()) return; m_srcY = y; changed("srcY"); }
void ToolTipControl::setText(const QString& text) { if (refuseAtDesign()) return; m_text = text; changed("Text"); }
void ToolTipControl::setSrcHdc(const QPixmap& picture) { if (refuseAtDesign()) return; m_src = picture; changed("srcHdc"); }
// These setters have no design-mode guard and are accepted at any time.
void ToolTipControl::setBackColor(const QColor& c) { m_backColor = c; changed("BackColor"); }
void ToolTipControl::setAppearance(int a) { m_appearance = a; changed("Appearance"); }
void ToolTipControl::setOpacity(int o) { m_opacity = o; changed("opacity"); }
void ToolTipControl::setTooltipLeft(int x) { m_tooltipLeft = x; changed("tooltipLeft"); }
void ToolTipControl::setTooltipTop(int y) { m_tooltipTop = y; changed("tooltipTop"); }
void ToolTipControl::setWithAlarm(bool on) { m_withAlarm = on; changed("withAlarm"); }
void ToolTipControl::setWordwrap(bool on) { m_wordwrap = on; changed("wordwrap"); }

void ToolTipControl::setInterval(int ms)
{
    // The shown tip watches the pointer at its own pace.
    if (m_shown)
        return;
    m_interval = ms;
    applyTimer();
    changed("Interval");
}

void ToolTipControl::setTimerEnabled(bool on)
{
    m_timerEnabled = on;
    // The rest position is taken once, here; a tick shows the tip only if the pointer is still
    // exactly at this point.
    if (on)
        m_restPosition = m_pointer();
    applyTimer();
    changed("TimerEnabled");
}

void ToolTipControl::applyTimer()
{
    // An interval of 0 keeps the timer idle.
    if (m_timerEnabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

void ToolTipControl::Hide()
{
    QWidget::setVisible(false);
    // Moved off by its own size so the hidden tip sits outside the container; the timer is
    // switched off too, so the tip comes back only after TimerEnabled is set again.
    move(-width(), -height());
    m_shown = false;
    m_timerEnabled = false;
    applyTimer();
}

void ToolTipControl::show()
{
    QWidget::setVisible(true);
    raise();
    m_shown = true;
}

void ToolTipControl::onTimer()
{
    if (m_withAlarm) {
        // In alarm mode the pointer is ignored, and no Alarm is raised while a tip is shown.
        if (!m_shown)
            emit Alarm();
        return;
    }
    const QPoint here = m_pointer();
    if (m_shown) {
        if (here != m_restPosition)
            Hide();
        return;
    }
    if (here == m_restPosition) {
        go();
        show();
        // Movement is checked every 50 ms while shown. m_interval is set directly because
        // setInterval refuses while shown, and it stays at 50 after Hide until setInterval changes
        // it.
        m_interval = 50;
        applyTimer();
    }
}

void ToolTipControl::go()
{
    move(1, 1);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    QSize container;
    // Without a parent the primary screen's size bounds the tip.
    if (parentWidget())
        container = parentWidget()->size();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        container = s->geometry().size();
    const int Wc = container.width();
    const int Hc = container.height();

    const QFontMetrics fm(font());
    auto twipsWide = [&fm](const QString& s) { return Veneer::pixelsToTwips(fm.horizontalAdvance(s)); };
    const double lineTwips = Veneer::pixelsToTwips(fm.height());
    auto dropLeadingBlanks = [](QString s) {
        int i = 0;
        while (i < s.size() && s.at(i) == QLatin1Char(' '))
            ++i;
        return s.mid(i);
    };

    // Default box of 3000 by 1050 twips; only the long wrapped branch keeps this width, and its
    // height never drops below 1050.
    double w = 3000;
    double h = 1050;
    m_lines.clear();
    // Wrapping starts at 2700 twips of text, the box width less 300 twips of margin, which is also
    // the line limit in the loop below.
    if (m_wordwrap && twipsWide(m_text) >= 2700) {
        // Greedy fill of a box of fixed width.
        QString current;
        for (const QString& word : m_text.split(QLatin1Char(' '))) {
            const QString candidate = dropLeadingBlanks(current + QLatin1Char(' ') + word);
            // A word starts a new line only if the line so far is non-empty, so a word wider than
            // 2700 twips stays whole on a line of its own.
            if (twipsWide(candidate) > w - 300 && !current.isEmpty()) {
                m_lines << dropLeadingBlanks(current);
                current = word;
            } else {
                current = candidate;
            }
        }
        m_lines << dropLeadingBlanks(current);
        // The box keeps its width and grows with the lines, so none is cut off.
        h = std::max(h, m_lines.size() * lineTwips + 600);
    } else if (m_wordwrap) {
        m_lines << m_text;
        w = twipsWide(m_text) + 300;
        h = lineTwips + 600;
    } else {
        // Only the unwrapped layout breaks at line ends, on CRLF or LF; the wrapped branches leave
        // them inside their words.
        m_lines = m_text.split(QRegularExpression(QStringLiteral("\r\n|\n")));
        double widest = 0;
        for (const QString& line : std::as_const(m_lines))
            widest = std::max(widest, twipsWide(line));
        h = m_lines.size() * lineTwips + 600;
        w = widest + 300;
    }
    m_boxTwips = QSize(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));

    const int wp = static_cast<int>(std::lround(Veneer::twipsToPixels(w)));
    const int hp = static_cast<int>(std::lround(Veneer::twipsToPixels(h)));
    int left = m_tooltipLeft;
    int top = m_tooltipTop;
    m_openedLeft = false;
    // A box that would pass the container's right edge opens to the left of tooltipLeft, and srcX
    // is lowered by the same width so the blended picture stays lined up; m_srcX is changed in
    // place, so the stored property carries the shift.
    if (wp + m_tooltipLeft > Wc) {
        left = m_tooltipLeft - wp;
        m_srcX -= wp;
        m_openedLeft = true;
    }
    // A box that would pass the bottom is pinned to it: with Hc 400, hp 70 and tooltipTop 360, top
    // becomes 330 and srcY moves by -30.
    if (hp + m_tooltipTop > Hc) {
        top = Hc - hp;
        m_srcY += Hc - (hp + m_tooltipTop);
    }
    move(left, top);

    QPainterPath shape;
    // The body starts 20 px down, leaving a strip for the balloon's pointer, which sits at the
    // top-left corner, or at the top-right when the box opened left and tooltipLeft is its right
    // edge.
    shape.addRoundedRect(QRectF(0, 20, wp, hp - 20), 10, 10);
    if (m_appearance == baloon) {
        QPolygonF tri;
        if (m_openedLeft)
            tri << QPointF(wp, 0) << QPointF(wp - 10, 20) << QPointF(wp - 30, 20);
        else
            tri << QPointF(0, 0) << QPointF(10, 20) << QPointF(30, 20);
        QPainterPath pointer;
        pointer.addPolygon(tri);
        pointer.closeSubpath();
        shape = shape.united(pointer);
    }
    resize(wp, hp);
    // The mask clips the widget to the body and any pointer, so the corners and the strip above a
    // rounded box show the container.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));

    const qreal dpr = devicePixelRatioF();
    // The surface is built at the device pixel ratio so text and picture stay sharp; paintEvent
    // copies it unchanged.
    m_surface = QPixmap(QSize(wp, hp) * dpr);
    m_surface.setDevicePixelRatio(dpr);
    m_surface.fill(m_backColor);
    QPainter p(&m_surface);
    if (!m_src.isNull()) {
        const qreal sdpr = m_src.devicePixelRatio();
        // The picture is blended at opacity / 255 over the back colour, so the default 64 gives
        // about 25%; its source rectangle starts at srcX, srcY in the picture's device pixels.
        p.setOpacity(m_opacity / 255.0);
        p.drawPixmap(QRectF(0, 0, wp, hp), m_src, QRectF(m_srcX * sdpr, m_srcY * sdpr, wp * sdpr, hp * sdpr));
        p.setOpacity(1.0);
    }
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < m_lines.size(); ++i)
        p.drawText(QPoint(10, i * fm.height() + 30 + fm.ascent()), m_lines.at(i));
    p.end();
    update();
}

void ToolTipControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Before the first go() there is no surface, so only the back colour is shown.
    if (m_surface.isNull())
        p.fillRect(rect(), m_backColor);
    else
        p.drawPixmap(0, 0, m_surface);
}

const VeneerControl::PropertyTable& ToolTipControl::properties() const
{
    // Built once for all instances; the wordwrap default of true here is overridden to false by
    // the constructor.
    static const PropertyTable table{
        stored("srcX", 0, &ToolTipControl::m_srcX),
        stored("srcY", 0, &ToolTipControl::m_srcY),
        stored("Text", QString(), &ToolTipControl::m_text),
        stored("srcHdc", QPixmap(), &ToolTipControl::m_src),
        stored("BackColor", Ambient::ButtonFace, &ToolTipControl::m_backColor),
        stored("Appearance", int(baloon), &ToolTipControl::m_appearance),
        stored("opacity", 64, &ToolTipControl::m_opacity),
        stored("tooltipLeft", 0, &ToolTipControl::m_tooltipLeft),
        stored("tooltipTop", 0, &ToolTipControl::m_tooltipTop),
        stored("withAlarm", false, &ToolTipControl::m_withAlarm),
        stored("wordwrap", true, &ToolTipControl::m_wordwrap),
    };
    return table;
}
