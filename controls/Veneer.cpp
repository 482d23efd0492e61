/*
 * Shared helpers for the Veneer controls: a factory that builds a control from its prog id, SVG
 * assets from the embedded resource rendered to pixmaps, palette and contrast colours, and
 * conversion of Qt mouse and key events into small integer codes. create() and progIds() walk the
 * same registry table, so an entry added there can be created and is also listed.
 */
#include "Veneer.h"

#include "FlatButton.h"
#include "FlatGridControl.h"
#include "FlatTabControl.h"
#include "MenuButtonControl.h"
#include "SplashControl.h"
#include "ToolTipControl.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this file-scope function, which
// assetPixmap calls before each lookup.
static void initVeneerResources()
{
    Q_INIT_RESOURCE(veneer);
}

namespace Veneer {

namespace {
using Maker = std::function<QWidget*(QWidget*)>;
// Each maker takes the parent and returns a new control parented to it; the table order is the
// order progIds() reports.
const std::pair<const char*, Maker> kRegistry[] = {
    {"Veneer.FlatButton", [](QWidget* p) -> QWidget* { return new FlatButton(p); }},
    {"Veneer.SplashControl", [](QWidget* p) -> QWidget* { return new SplashControl(p); }},
    {"Veneer.FlatGridControl", [](QWidget* p) -> QWidget* { return new FlatGridControl(p); }},
    {"Veneer.FlatTabControl", [](QWidget* p) -> QWidget* { return new FlatTabControl(p); }},
    {"Veneer.MenuButtonControl", [](QWidget* p) -> QWidget* { return new MenuButtonControl(p); }},
    {"Veneer.ToolTipControl", [](QWidget* p) -> QWidget* { return new ToolTipControl(p); }},
};
} // namespace

QWidget* create(const QString& progId, QWidget* parent)
{
    for (const auto& [name, make] : kRegistry) {
        // Names match case-insensitively, so veneer.flatbutton builds a FlatButton; an unknown id
        // gives nullptr.
        if (progId.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return make(parent);
    }
    return nullptr;
}

QStringList progIds()
{
    QStringList ids;
    for (const auto& entry : kRegistry)
        ids << QString::fromLatin1(entry.first);
    return ids;
}

QPixmap assetPixmap(const QString& name, const QSize& size, qreal dpr)
{
    initVeneerResources();
    if (dpr <= 0)
        dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QSvgRenderer renderer(QStringLiteral(":/veneer/%1.svg").arg(name));
    // A missing asset or an empty size gives a null pixmap.
    if (!renderer.isValid() || size.isEmpty())
        return {};
    // Rendered at size times the ratio and then tagged with it, so 32x32 at ratio 2 becomes 64x64
    // device pixels that draw as 32x32.
    QPixmap pm(size * dpr);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pm.size())));
    }
    pm.setDevicePixelRatio(dpr);
    return pm;
}

QCursor pointerCursor()
{
    // Rendered at 2x where the screen asks for it; the hot spot is the arrow's tip.
    const QPixmap pm = assetPixmap(QStringLiteral("pointer"), QSize(32, 32));
    if (pm.isNull())
        return QCursor(Qt::PointingHandCursor);
    // If the asset cannot be rendered, the standard pointing hand is used instead.
    return QCursor(pm, 3, 2);
}

QColor buttonFaceColor()
{
    return QApplication::palette().color(QPalette::Button);
}

QColor windowColor()
{
    // Uses the Base role, the background of entry fields, rather than the Window role.
    return QApplication::palette().color(QPalette::Base);
}

double luminance(const QColor& c)
{
    // Relative luminance from the sRGB transfer curve, 0 for black and 1 for white.
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(double la, double lb)
{
    // The order of the arguments does not matter; the result runs from 1 for equal luminances to
    // 21 for black against white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor focusFrameColor(const QColor& surface)
{
    // Surfaces with luminance above 0.18 get a near-black frame and darker ones get white; mid
    // grey 128,128,128 has about 0.22 and so takes the dark frame.
    return luminance(surface) > 0.18 ? QColor(40, 40, 35) : QColor(Qt::white);
}

QFont containerFont(const QWidget* control)
{
    if (control && control->parentWidget())
        return control->parentWidget()->font();
    return QApplication::font();
}

short mouseButtonCode(Qt::MouseButtons buttons)
{
    // Button bits combine: left 1, right 2, middle 4, so left and right held together give 3.
    short code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

short shiftCode(Qt::KeyboardModifiers modifiers)
{
    // Shift 1, Control 2, Alt 4, so Shift with Alt gives 5.
    short code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

MouseArgs mouseArgs(const QMouseEvent* event)
{
    // Move events report every held button; press and release events report only the button that
    // changed.
    const Qt::MouseButtons buttons = event->type() == QEvent::MouseMove ? event->buttons() : event->button();
    return {mouseButtonCode(buttons), shiftCode(event->modifiers()), static_cast<float>(event->position().x()),
            static_cast<float>(event->position().y())};
}

KeyArgs keyArgs(const QKeyEvent* event)
{
    const QString text = event->text();
    // The character is the first UTF-16 unit of the event text, or 0 with a false flag when the
    // key produces no text.
    return {keyCode(event->key()), shiftCode(event->modifiers()), !text.isEmpty(),
            text.isEmpty() ? short(0) : static_cast<short>(text.at(0).unicode())};
}

short keyCode(int key)
{
    // Qt's codes for A to Z and 0 to 9 equal their uppercase ASCII values, so they pass through
    // unchanged.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<short>(key);
    // Function keys count up from 0x70, so F5 gives 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<short>(0x70 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    // Any other key gives 0.
    default: return 0;
    }
}

} // namespace Veneer
