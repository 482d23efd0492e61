/*
 * Two factories for the order panels' labels and fixed-size command buttons, each naming the
 * widget and storing its number as text in the "Tag" property.
 */
#include "orders/Controlli.h"

#include "FlatButton.h"
#include "shell/Aspetto.h"

#include <QLabel>

namespace controlliOrdine {

QLabel* etichetta(QWidget* parent, const char* nome, const QString& testo, int tag)
{
    auto* l = new QLabel(testo, parent);
    l->setObjectName(QString::fromLatin1(nome));
    // A label with tag 0 or less gets no Tag property; a button always gets one.
    if (tag > 0)
        l->setProperty("Tag", QString::number(tag));
    return l;
}

FlatButton* bottone(QWidget* parent, const char* nome, const QString& testo, int tag, QSize dimensione,
                    const QColor& sfondo)
{
    auto* b = new FlatButton(parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(testo);
    b->setProperty("Tag", QString::number(tag));
    // Equal minimum and maximum sizes fix the button's size in any layout.
    b->setMinimumSize(dimensione);
    b->setMaximumSize(dimensione);
    Aspetto::preparaBottone(b, sfondo);
    return b;
}

}
