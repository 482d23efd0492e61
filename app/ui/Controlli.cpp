/*
 * Builds the labels, outcome lines and flat buttons of the order panels. Each control gets an
 * object name for lookup and, where given, its English text's entry number as a string property
 * called Tag.
 */
#include "ui/Controlli.h"

#include "FlatButton.h"
#include "ui/Aspetto.h"

#include <QLabel>

namespace controlliOrdine {

QLabel* etichetta(QWidget* parent, const char* nome, const QString& testo, int tag)
{
    auto* l = new QLabel(testo, parent);
    l->setObjectName(QString::fromLatin1(nome));
    if (tag > 0)
        l->setProperty("Tag", QString::number(tag));
    return l;
}

QLabel* esito(QWidget* parent, const char* nome)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(nome));
    // Dark green on the white panels: well above 4.5:1, and the text itself says what happened.
    l->setStyleSheet(QStringLiteral("color: rgb(28,94,40); font-weight: 600;"));
    // Plain text, so a message containing markup characters shows exactly as written.
    l->setTextFormat(Qt::PlainText);
    l->hide();
    return l;
}

FlatButton* bottone(QWidget* parent, const char* nome, const QString& testo, int tag, QSize dimensione,
                    const QColor& sfondo)
{
    auto* b = new FlatButton(parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(testo);
    b->setProperty("Tag", QString::number(tag));
    // Equal minimum and maximum fix the button's size. That also gives preparaBottone a real size
    // to draw its picture for before any layout runs.
    b->setMinimumSize(dimensione);
    b->setMaximumSize(dimensione);
    Aspetto::preparaBottone(b, sfondo);
    return b;
}

}
