#include "FlatButton.h"

#include "ImageList.h"
#include "Veneer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

FlatButton::FlatButton(QWidget* parent) : VeneerInputControl(parent)
{
    initProperties();
    setObjectName(QStringLiteral("FlatButton"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Veneer::pointerCursor());
}

int FlatButton::pictureOpacity() const
{
    switch (m_state) {
    case Hover:
    case Pressed: return 255;
    case Disabled: return 50;
    default: return 180;
    }
}

void FlatButton::setState(int state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (m_state == Disabled)
        setCursor(Qt::ArrowCursor);
    else
        setCursor(Veneer::pointerCursor());
    update();
}

void FlatButton::setBackColor(const QColor& c)
{
    m_backColor = c;
    notifyChanged("BackColor");
    update();
}

void FlatButton::setEnabled(bool on)
{
    m_enabledNotified = false;
    QWidget::setEnabled(on);
    // Setting true always returns to normal, even from hover or pressed, and is always reported.
    if (!m_enabledNotified) {
        followEnabled();
        notifyChanged("Enabled");
    }
}

void FlatButton::followEnabled()
{
    m_state = -1;
    setState(isEnabled() ? Normal : Disabled);
}

void FlatButton::setBorderStyle(short style)
{
    m_borderStyle = style;
    notifyChanged("BorderStyle");
}

void FlatButton::setText(const QString& text)
{
    m_text = text;
    notifyChanged("Text");
    update();
}

void FlatButton::setPicture(const QPixmap& picture)
{
    m_picHidden = picture;
    notifyChanged("Picture");
    update();
}

void FlatButton::setImageIndex(int index)
{
    m_imageIndex = index;
    // The new picture is only held here; it shows at the next repaint.
    if (m_imageList && index >= 1 && index <= m_imageList->count())
        m_picHidden = m_imageList->picture(index);
    notifyChanged("imageindex");
}

void FlatButton::setForeColorNormal(const QColor& c)
{
    m_foreColorNormal = c;
    notifyChanged("ForeColorNormal");
    update();
}

void FlatButton::setForeColor(const QColor& c)
{
    m_foreColor = c;
    notifyChanged("ForeColor");
    update();
}

void FlatButton::setFading(bool on)
{
    m_fading = on;
    notifyChanged("Fading");
}

void FlatButton::Refresh()
{
    if (m_state == Hover || m_state == Pressed)
        setState(Normal);
}

const VeneerControl::PropertyTable& FlatButton::properties() const
{
    static const PropertyTable table{
        stored("BackColor", Ambient::ButtonFace, &FlatButton::m_backColor),
        enabledProperty(false),
        fontProperty(),
        stored("BorderStyle", short(0), &FlatButton::m_borderStyle),
        stored("Text", QString(), &FlatButton::m_text),
        stored("Picture", QPixmap(), &FlatButton::m_picHidden),
        // The stored index is only remembered: the picture came with the bag.
        stored("imageindex", 0, &FlatButton::m_imageIndex),
        stored("ForeColorNormal", QColor(Qt::white), &FlatButton::m_foreColorNormal),
        stored("ForeColor", QColor(Qt::white), &FlatButton::m_foreColor),
        stored("Fading", false, &FlatButton::m_fading),
    };
    return table;
}

void FlatButton::propertiesRead()
{
    QWidget::setEnabled(true);
    m_state = -1;
    setState(Normal);
}

namespace {
QColor mix(const QColor& a, const QColor& b, double t)
{
    auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()));
}

// The disabled caption: ForeColor moved towards the background so it looks dimmed, or away from
// it when ForeColor itself would be too faint, so that it keeps a 3:1 contrast with every pixel
// under the text.
QColor dimmedCaption(const QColor& fore, const QImage& face, const QRect& area)
{
    const QRect r = area.intersected(face.rect());
    if (r.isEmpty())
        return fore;
    double lo = 1.0;
    double hi = 0.0;
    double sum[3] = {0, 0, 0};
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(face.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = QColor::fromRgb(line[x]);
            const double l = Veneer::luminance(c);
            lo = std::min(lo, l);
            hi = std::max(hi, l);
            sum[0] += c.red();
            sum[1] += c.green();
            sum[2] += c.blue();
        }
    }
    const double n = static_cast<double>(r.width()) * r.height();
    const QColor average(static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n));
    auto worst = [lo, hi](const QColor& c) {
        const double l = Veneer::luminance(c);
        return std::min(Veneer::contrastRatio(l, lo), Veneer::contrastRatio(l, hi));
    };
    // A little above 3:1, so that rounding in the blend never takes it below.
    constexpr double kWanted = 3.3;
    if (worst(fore) >= kWanted) {
        QColor best = fore;
        for (int step = 1; step <= 10; ++step) {
            const QColor c = mix(fore, average, step * 0.05);
            if (worst(c) < kWanted)
                break;
            best = c;
        }
        return best;
    }
    const QColor pole = worst(Qt::black) >= worst(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 20; ++step) {
        const QColor c = mix(fore, pole, step * 0.05);
        if (worst(c) >= kWanted)
            return c;
    }
    return pole;
}
} // namespace

void FlatButton::drawPicture(QPainter& painter) const
{
    if (m_picHidden.isNull())
        return;
    // Constant opacity over the whole picture, stretched to the surface.
    painter.save();
    painter.setOpacity(pictureOpacity() / 255.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picHidden);
    painter.restore();
}

void FlatButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_fading) {
        p.fillRect(rect(), m_backColor);
        return;
    }
    // Only a disabled caption is chosen from the pixels under it; then the face is composed in an
    // image first so that they can be read.
    const bool dimmed = m_state == Disabled && !m_text.isEmpty();
    const qreal dpr = devicePixelRatioF();
    QImage face;
    if (dimmed) {
        face = QImage(size() * dpr, QImage::Format_RGB32);
        face.setDevicePixelRatio(dpr);
        face.fill(m_backColor);
        QPainter fp(&face);
        drawPicture(fp);
        fp.end();
        p.drawImage(0, 0, face);
    } else {
        p.fillRect(rect(), m_backColor);
        drawPicture(p);
    }

    const QFontMetrics fm(font());
    const int tw = fm.horizontalAdvance(m_text);
    const int th = fm.height();
    const QRect textRect((width() - tw) / 2, (height() - th) / 2, tw, th);
    QColor textColor = m_state == Normal ? m_foreColorNormal : m_foreColor;
    if (dimmed) {
        const QRect pixels(QPointF(textRect.topLeft() * dpr).toPoint(), QSizeF(textRect.size() * dpr).toSize());
        textColor = dimmedCaption(textColor, face, pixels);
    }
    p.setPen(textColor);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, m_text);

    if (hasFocus()) {
        QPen pen(textColor, 1, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

void FlatButton::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton && m_state != Hover && m_state != Disabled)
        setState(Hover);
    raiseMouse(&FlatButton::MouseMove, event);
}

void FlatButton::mousePressEvent(QMouseEvent* event)
{
    m_afterDoubleClick = false;
    if (m_state != Pressed && m_state != Disabled)
        setState(Pressed);
    raiseMouse(&FlatButton::MouseDown, event);
}

void FlatButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_state != Disabled)
        raiseMouse(&FlatButton::MouseUp, event);
    // The release that ends a double click raises no second Click.
    const bool afterDouble = m_afterDoubleClick;
    m_afterDoubleClick = false;
    if (!afterDouble && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

void FlatButton::mouseDoubleClickEvent(QMouseEvent*)
{
    m_afterDoubleClick = true;
    emit DblClick();
}

void FlatButton::keyPressEvent(QKeyEvent* event)
{
    if (m_state == Disabled) {
        event->ignore();
        return;
    }
    raiseKeyDown(event);
    // A focused button is pressed with the keyboard too.
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
                                   || event->key() == Qt::Key_Enter))
        emit Click();
}

void FlatButton::keyReleaseEvent(QKeyEvent* event)
{
    if (m_state == Disabled) {
        event->ignore();
        return;
    }
    raiseKeyUp(event);
}

bool FlatButton::event(QEvent* event)
{
    // QWidget drops the mouse of a disabled widget; this button still reports it as its
    // handlers decide (Click and DblClick while disabled, no state change).
    if (!isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: mousePressEvent(static_cast<QMouseEvent*>(event)); return true;
        case QEvent::MouseButtonRelease: mouseReleaseEvent(static_cast<QMouseEvent*>(event)); return true;
        case QEvent::MouseButtonDblClick: mouseDoubleClickEvent(static_cast<QMouseEvent*>(event)); return true;
        case QEvent::MouseMove: mouseMoveEvent(static_cast<QMouseEvent*>(event)); return true;
        default: break;
        }
    }
    // A look of the pointer's goes with the pointer, and a hidden button comes back unused.
    if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
        Refresh();
    return VeneerInputControl::event(event);
}

void FlatButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        m_enabledNotified = true;
        followEnabled();
        notifyChanged("Enabled");
    }
    if (event->type() == QEvent::FontChange) {
        notifyChanged("Font");
        update();
    }
    QWidget::changeEvent(event);
}

void FlatButton::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void FlatButton::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}
