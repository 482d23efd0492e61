#pragma once
#include "VeneerGlobal.h"

#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QCursor>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QWidget;

// Veneer, the owner-drawn control library.
//
// The program creates the controls by name:
//   "Veneer.FlatButton"        -> FlatButton        (FlatButton.h)
//   "Veneer.SplashControl"     -> SplashControl     (SplashControl.h)
//   "Veneer.FlatGridControl"   -> FlatGridControl   (FlatGridControl.h)
//   "Veneer.FlatTabControl"    -> FlatTabControl    (FlatTabControl.h)
//   "Veneer.MenuButtonControl" -> MenuButtonControl (MenuButtonControl.h)
//   "Veneer.ToolTipControl"    -> ToolTipControl    (ToolTipControl.h)
// In Qt Designer forms place a QWidget and promote it: class name as above, header file as
// above (global include), the include directory being controls/.
//
// All geometry of the public interface is in device-independent pixels; lengths the controls
// keep in twips are converted by twipsToPixels() at the edge.
namespace Veneer {

// Creates the control registered under progId (case-insensitive, as the names of a registry are);
// nullptr for an unknown name.
VENEER_EXPORT QWidget* create(const QString& progId, QWidget* parent = nullptr);
VENEER_EXPORT QStringList progIds();

constexpr double kTwipsPerPixel = 15.0;
constexpr double twipsToPixels(double twips) { return twips / kTwipsPerPixel; }
constexpr double pixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }

// Error raised when a run-time-only property is set while a form is being designed.
constexpr int kErrSetNotPermitted = 387;

// A picture of the library rendered sharp for the given device pixel ratio (0: the application's).
// Names: "button", "tab", "tabborder", "shirt", "trousers", "jacket", "dress",
// "menu-normal", "menu-selected", "menu-disabled".
VENEER_EXPORT QPixmap assetPixmap(const QString& name, const QSize& size, qreal dpr = 0);

// The controls' own 32 x 32 mouse pointer.
VENEER_EXPORT QCursor pointerCursor();

// System colours the controls take as defaults.
VENEER_EXPORT QColor buttonFaceColor();
VENEER_EXPORT QColor windowColor();

// Relative luminance (0 black .. 1 white) and the contrast ratio of two luminances (1 .. 21), as
// legibility guidelines measure them.
VENEER_EXPORT double luminance(const QColor& c);
VENEER_EXPORT double contrastRatio(double la, double lb);

// Colour of a keyboard focus frame drawn over a surface of the given colour: dark on light
// surfaces, white on dark ones.
VENEER_EXPORT QColor focusFrameColor(const QColor& surface);

// The container's font: the parent's when there is one, else the application's.
VENEER_EXPORT QFont containerFont(const QWidget* control);

// Event argument codes as the controls' containers expect them: mouse button 1 left, 2 right,
// 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; key codes are the classic virtual-key numbers.
VENEER_EXPORT short mouseButtonCode(Qt::MouseButtons buttons);
VENEER_EXPORT short shiftCode(Qt::KeyboardModifiers modifiers);
VENEER_EXPORT short keyCode(int qtKey);

// A mouse or key event in the argument form of the controls' events. The members are variables so
// the events can pass them by reference, as their receivers may change them.
struct MouseArgs
{
    short button;
    short shift;
    float x;
    float y;
};
// A move reports the buttons held; a press or release the button that changed.
VENEER_EXPORT MouseArgs mouseArgs(const QMouseEvent* event);

struct KeyArgs
{
    short code;
    short shift;
    bool hasChar; // the key typed a character, which KeyPress reports
    short ascii;
};
VENEER_EXPORT KeyArgs keyArgs(const QKeyEvent* event);

} // namespace Veneer
