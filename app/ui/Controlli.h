#pragma once

#include <QColor>
#include <QSize>
#include <QString>

class FlatButton;
class QLabel;
class QWidget;

// The controls the order panels are built from, each with its name and, for the English texts,
// the entry number in its Tag.
namespace controlliOrdine {

// A tag of 0 or less leaves the label without an English text.
QLabel* etichetta(QWidget* parent, const char* nome, const QString& testo, int tag);
// The line that says, without a dialog, what an action has just done ("Order 000012 saved."):
// hidden until there is something to say.
QLabel* esito(QWidget* parent, const char* nome);
FlatButton* bottone(QWidget* parent, const char* nome, const QString& testo, int tag, QSize dimensione,
                    const QColor& sfondo = QColor(Qt::white));

}
