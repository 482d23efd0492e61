#pragma once

#include <QString>

#include <functional>

class QWidget;

// The "save as" question of the program. A test sets the answer instead of a person.
namespace SceltaFile {

// The chosen path, or empty when the agent cancels.
QString salva(QWidget* parent, const QString& titolo, const QString& proposta, const QString& filtro);

// With a responder set no dialog is shown: it gets the proposed path and returns the answer.
void setRisponditore(std::function<QString(const QString& proposta)> risponditore);

}
