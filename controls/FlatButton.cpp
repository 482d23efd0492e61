#include "FlatButton.h"

#include "ImageList.h"
#include "Veneer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

FlatButton::FlatButton(QWidget* parent) : QWidget(parent), m_backColor(Veneer::buttonFaceColor())
{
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
    emit propertyChanged(QStringLiteral("BackColor"));
    update();
}

void FlatButton::setEnabled(bool on)
{
    m_enabled = on;
    // Setting true always returns to normal, even from hover or pressed.
    m_state = -1;
    setState(on ? Normal : Disabled);
    update();
    emit propertyChanged(QStringLiteral("Enabled"));
}

void FlatButton::setBorderStyle(short style)
{
    m_borderStyle = style;
    emit propertyChanged(QStringLiteral("BorderStyle"));
}

void FlatButton::setText(const QString& text)
{
    m_text = text;
    emit propertyChanged(QStringLiteral("Text"));
    update();
}

void FlatButton::setPicture(const QPixmap& picture)
{
    m_picHidden = picture;
    emit propertyChanged(QStringLiteral("Picture"));
    update();
}

void FlatButton::setImageIndex(int index)
{
    m_imageIndex = index;
    // The new picture is only held here; it shows at the next repaint.
    if (m_imageList && index >= 1 && index <= m_imageList->count())
        m_picHidden = m_imageList->picture(index);
    emit propertyChanged(QStringLiteral("imageindex"));
}

void FlatButton::setForeColorNormal(const QColor& c)
{
    m_foreColorNormal = c;
    emit propertyChanged(QStringLiteral("ForeColorNormal"));
    update();
}

void FlatButton::setForeColor(const QColor& c)
{
    m_foreColor = c;
    emit propertyChanged(QStringLiteral("ForeColor"));
    update();
}

void FlatButton::setFading(bool on)
{
    m_fading = on;
    emit propertyChanged(QStringLiteral("Fading"));
}

void FlatButton::Refresh()
{
    if (m_state == Hover || m_state == Pressed)
        setState(Normal);
}

void FlatButton::writeProperties(QVariantMap& bag) const
{
    auto put = [&bag](const char* name, const QVariant& value, const QVariant& def) {
        if (value != def)
            bag.insert(QString::fromLatin1(name), value);
    };
    put("BackColor", m_backColor, Veneer::buttonFaceColor());
    put("Enabled", m_enabled, false);
    put("Font", font(), Veneer::containerFont(this));
    put("BorderStyle", m_borderStyle, short(0));
    put("Text", m_text, QString());
    if (!m_picHidden.isNull())
        bag.insert(QStringLiteral("Picture"), m_picHidden);
    put("imageindex", m_imageIndex, 0);
    put("ForeColorNormal", m_foreColorNormal, QColor(Qt::white));
    put("ForeColor", m_foreColor, QColor(Qt::white));
    put("Fading", m_fading, false);
}

void FlatButton::readProperties(const QVariantMap& bag)
{
    m_backColor = bag.value(QStringLiteral("BackColor"), Veneer::buttonFaceColor()).value<QColor>();
    m_enabled = bag.value(QStringLiteral("Enabled"), false).toBool();
    setFont(bag.value(QStringLiteral("Font"), Veneer::containerFont(this)).value<QFont>());
    m_borderStyle = static_cast<short>(bag.value(QStringLiteral("BorderStyle"), 0).toInt());
    m_text = bag.value(QStringLiteral("Text")).toString();
    m_picHidden = bag.value(QStringLiteral("Picture")).value<QPixmap>();
    // The stored index is only remembered: the picture came with the bag.
    m_imageIndex = bag.value(QStringLiteral("imageindex"), 0).toInt();
    m_foreColorNormal = bag.value(QStringLiteral("ForeColorNormal"), QColor(Qt::white)).value<QColor>();
    m_foreColor = bag.value(QStringLiteral("ForeColor"), QColor(Qt::white)).value<QColor>();
    m_fading = bag.value(QStringLiteral("Fading"), false).toBool();
    m_state = -1;
    setState(Normal);
}

void FlatButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_backColor);
    if (m_fading)
        return;

    const QColor textColor = m_state == Normal ? m_foreColorNormal : m_foreColor;
    if (!m_picHidden.isNull()) {
        // Constant opacity over the whole picture, stretched to the surface.
        p.setOpacity(pictureOpacity() / 255.0);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rect(), m_picHidden);
        p.setOpacity(1.0);
    }
    p.setPen(textColor);
    const QFontMetrics fm(font());
    const int tw = fm.horizontalAdvance(m_text);
    const int th = fm.height();
    const int x = (width() - tw) / 2;
    const int y = (height() - th) / 2;
    p.drawText(QRect(x, y, tw, th), Qt::AlignLeft | Qt::AlignTop, m_text);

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
    Veneer::MouseArgs args = Veneer::mouseArgs(event);
    emit MouseMove(args.button, args.shift, args.x, args.y);
}

void FlatButton::mousePressEvent(QMouseEvent* event)
{
    m_afterDoubleClick = false;
    if (m_state != Pressed && m_state != Disabled)
        setState(Pressed);
    Veneer::MouseArgs args = Veneer::mouseArgs(event);
    emit MouseDown(args.button, args.shift, args.x, args.y);
}

void FlatButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_state != Disabled) {
        Veneer::MouseArgs args = Veneer::mouseArgs(event);
        emit MouseUp(args.button, args.shift, args.x, args.y);
    }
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
    Veneer::KeyArgs args = Veneer::keyArgs(event);
    emit KeyDown(args.code, args.shift);
    if (args.hasChar)
        emit KeyPress(args.ascii);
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
    Veneer::KeyArgs args = Veneer::keyArgs(event);
    emit KeyUp(args.code, args.shift);
}

void FlatButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        emit propertyChanged(QStringLiteral("Font"));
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
