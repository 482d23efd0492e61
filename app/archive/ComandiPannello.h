#pragma once

#include "FlatButton.h"
#include "ui/Lingua.h"

#include <QCoreApplication>
#include <QObject>
#include <QRegularExpressionValidator>

#include <initializer_list>
#include <utility>

// What the archive window and its panels share: the click of a command, the pause for pending
// events, the boxes that take only some characters, and the controls' names on the original screen.
namespace comandiPannello {

inline void attendi()
{
    QCoreApplication::processEvents();
}

// A command does nothing while its button is disabled.
template <typename Azione>
void alClic(FlatButton* bottone, QObject* contesto, Azione azione)
{
    QObject::connect(bottone, &FlatButton::Click, contesto, [bottone, azione] {
        if (bottone->isEnabled())
            azione();
    });
}

// A database error: nothing was changed, and the agent reads why.
inline void avvisaErrore(const Globali& g, QWidget* parent, const QString& dettaglio)
{
    avvisa(g, parent, QStringLiteral("Operazione non riuscita, nessun dato è stato modificato.\n") + dettaglio,
           QStringLiteral("The operation failed; no data was changed.\n") + dettaglio, MessageBox::Critical);
}

inline QValidator* soloCaratteri(QObject* parent, const char* espressione)
{
    return new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(espressione)), parent);
}

// The forms name a control for what it holds; the object keeps the name it had on the original
// screen ("Check7", "Text3"), the one the screen-text list and the tests know it by.
inline void nomiOriginali(std::initializer_list<std::pair<QObject*, const char*>> nomi)
{
    for (const auto& [oggetto, nome] : nomi)
        oggetto->setObjectName(QString::fromLatin1(nome));
}

}
