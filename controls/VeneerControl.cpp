/*
 * Reads and writes a control's property bag from the table that properties() returns, and raises
 * the mouse and key signals of input controls. Defaults are resolved through valueOf, so ambient
 * defaults follow the current system colours and container font. writeProperties, readProperties
 * and initProperties all walk the same table in table order, which keeps writing, reading and
 * first set-up in step.
 */
#include "VeneerControl.h"

#include "Veneer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

namespace {
// Pictures have no equality: one is at its default (none) only when it is empty.
bool atDefault(const QVariant& value, const QVariant& fallback)
{
    if (value.metaType() == QMetaType::fromType<QPixmap>())
        return value.value<QPixmap>().isNull();
    return value == fallback;
}
} // namespace

QVariant VeneerControl::valueOf(const Default& d) const
{
    // Plain defaults come back as stored; ambient ones are looked up on every call, so comparison
    // and reading use the surroundings at that moment.
    if (!d.isAmbient)
        return d.value;
    switch (d.ambient) {
    case Ambient::ButtonFace: return Veneer::buttonFaceColor();
    case Ambient::Window: return Veneer::windowColor();
    case Ambient::ContainerFont: return Veneer::containerFont(this);
    }
    // Reached by no enumerator of Ambient; the result is an invalid QVariant.
    return {};
}

void VeneerControl::writeProperties(QVariantMap& bag) const
{
    for (const Property& p : properties()) {
        const QVariant value = p.get(*this);
        // A value equal to its default leaves its key out, and readProperties puts the default
        // back for a missing key, so a write then read gives the same value.
        if (!atDefault(value, valueOf(p.fallback)))
            bag.insert(QString::fromLatin1(p.name), value);
    }
}

void VeneerControl::readProperties(const QVariantMap& bag)
{
    // In table order: a control may react to one value (enabled, font) before the next is read.
    for (const Property& p : properties()) {
        // Entries without put, such as Enabled built with readBack false, are written but skipped
        // here.
        if (p.put)
            p.put(*this, bag.value(QString::fromLatin1(p.name), valueOf(p.fallback)));
    }
    propertiesRead();
}

void VeneerControl::initProperties()
{
    for (const Property& p : properties()) {
        // fromContainer entries are skipped so a new control keeps the enabled state and font it
        // has from its parent.
        if (p.put && !p.fromContainer)
            p.put(*this, valueOf(p.fallback));
    }
}

VeneerControl::Property VeneerControl::enabledProperty(bool readBack)
{
    Property p{"Enabled", false, [](const VeneerControl& c) { return QVariant(c.isEnabled()); }, nullptr, true};
    if (readBack)
        p.put = [](VeneerControl& c, const QVariant& v) { c.QWidget::setEnabled(v.toBool()); };
    return p;
}

VeneerControl::Property VeneerControl::fontProperty()
{
    return {"Font", Ambient::ContainerFont, [](const VeneerControl& c) { return QVariant(c.font()); },
            [](VeneerControl& c, const QVariant& v) { c.setFont(v.value<QFont>()); }, true};
}

void VeneerInputControl::raiseMouse(MouseSignal signal, const QMouseEvent* event)
{
    Veneer::MouseArgs args = Veneer::mouseArgs(event);
    // The handlers receive references to the locals in args; whatever they change is dropped once
    // this returns.
    emit(this->*signal)(args.button, args.shift, args.x, args.y);
}

short VeneerInputControl::raiseKeyDown(const QKeyEvent* event)
{
    Veneer::KeyArgs args = Veneer::keyArgs(event);
    emit KeyDown(args.code, args.shift);
    if (args.hasChar)
        emit KeyPress(args.ascii);
    return args.code;
}

void VeneerInputControl::raiseKeyUp(const QKeyEvent* event)
{
    Veneer::KeyArgs args = Veneer::keyArgs(event);
    emit KeyUp(args.code, args.shift);
}
