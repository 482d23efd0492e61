/*
 * Links windows to the registry they belong to by storing the registry's address in a dynamic
 * property on the window. A lookup walks up the parent chain to find it.
 */
#include "ui/RegistroFinestre.h"

#include <QVariant>
#include <QWidget>

namespace {
const char* const kProprieta = "ordivoRegistroFinestre";
}

RegistroFinestre* RegistroFinestre::di(const QWidget* w)
{
    // The search starts at the widget itself and stops at the first ancestor that carries the
    // property. With no such ancestor, the result is null.
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProprieta);
        if (v.isValid())
            return reinterpret_cast<RegistroFinestre*>(v.value<quintptr>());
    }
    return nullptr;
}

void RegistroFinestre::appartiene(QWidget* finestra)
{
    if (finestra)
        finestra->setProperty(kProprieta, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
}
