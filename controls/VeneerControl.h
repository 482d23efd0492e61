#pragma once
#include "VeneerGlobal.h"

#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <vector>

class QKeyEvent;
class QMouseEvent;

// Base of the controls a form stores: the property-changed notice and the property bag, read and
// written from one table per control. Each entry names a stored property and gives its default,
// the one place that default is written: a new control starts from it, a bag without the entry
// reads it, and a value equal to it is not written.
class VENEER_EXPORT VeneerControl : public QWidget {
    Q_OBJECT
public:
    // Defaults that the control's surroundings decide, looked up when needed.
    enum class Ambient { ButtonFace, Window, ContainerFont };

    struct Default {
        template <typename T>
        Default(const T& v) : value(QVariant::fromValue(v)) {}
        Default(Ambient a) : ambient(a), isAmbient(true) {}
        QVariant value;
        Ambient ambient = Ambient::ButtonFace;
        bool isAmbient = false;
    };

    // One stored property. `put` stores a value without notice or repaint, as loading a form
    // does; an entry without it is written but never read back. An entry `fromContainer` holds
    // the widget's own state (enabled, font): a new control takes it from its container like any
    // widget, only a bag sets it.
    struct Property {
        const char* name;
        Default fallback;
        std::function<QVariant(const VeneerControl&)> get;
        std::function<void(VeneerControl&, const QVariant&)> put;
        bool fromContainer = false;
    };
    using PropertyTable = std::vector<Property>;

    explicit VeneerControl(QWidget* parent = nullptr) : QWidget(parent) {}

    // Property bag of a form: values equal to their default are not written.
    void writeProperties(QVariantMap& bag) const;
    // Every entry is read (its default when absent), then the control settles (propertiesRead).
    void readProperties(const QVariantMap& bag);

signals:
    void propertyChanged(const QString& name);

protected:
    virtual const PropertyTable& properties() const = 0;
    // After a bag has been read: rebuild what depends on the stored values.
    virtual void propertiesRead() {}
    // Gives a new control the defaults of its table; its constructor calls it first.
    void initProperties();
    void notifyChanged(const char* name) { emit propertyChanged(QString::fromLatin1(name)); }

    // An entry kept in a data member of control class C, converted to the member's type on reading.
    template <typename C, typename T>
    static Property stored(const char* name, Default fallback, T C::*member)
    {
        return {name, std::move(fallback),
                [member](const VeneerControl& c) { return QVariant::fromValue(static_cast<const C&>(c).*member); },
                [member](VeneerControl& c, const QVariant& v) { static_cast<C&>(c).*member = v.value<T>(); }};
    }
    // The widget's enabled state; `readBack` false for a control that decides it itself on loading.
    static Property enabledProperty(bool readBack);
    static Property fontProperty();

private:
    QVariant valueOf(const Default& d) const;
};

// A stored control that raises the container's usual mouse and key events. Button, Shift and
// KeyCode are 16-bit, X and Y single-precision floats, all by reference as receivers may change
// them.
class VENEER_EXPORT VeneerInputControl : public VeneerControl {
    Q_OBJECT
public:
    using VeneerControl::VeneerControl;

signals:
    void DblClick();
    void KeyDown(short& KeyCode, short& Shift);
    void KeyPress(short& KeyAscii);
    void KeyUp(short& KeyCode, short& Shift);
    void MouseDown(short& Button, short& Shift, float& X, float& Y);
    void MouseMove(short& Button, short& Shift, float& X, float& Y);
    void MouseUp(short& Button, short& Shift, float& X, float& Y);

protected:
    using MouseSignal = void (VeneerInputControl::*)(short&, short&, float&, float&);
    void raiseMouse(MouseSignal signal, const QMouseEvent* event);
    // KeyDown, then KeyPress when the key typed a character; gives the key code as the handlers
    // left it (0 when they took the key).
    short raiseKeyDown(const QKeyEvent* event);
    void raiseKeyUp(const QKeyEvent* event);
};
