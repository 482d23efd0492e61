/*
 * Asks for a save path either through a test responder or through Qt's save-file dialog. The
 * responder is held in one process-wide function object.
 */
#include "ui/SceltaFile.h"

#include <QFileDialog>

namespace {
std::function<QString(const QString&)>& risponditore()
{
    static std::function<QString(const QString&)> r;
    return r;
}
}

namespace SceltaFile {

QString salva(QWidget* parent, const QString& titolo, const QString& proposta, const QString& filtro)
{
    // A responder receives only the proposed path: the title and the filter are not passed to it.
    if (risponditore())
        return risponditore()(proposta);
    return QFileDialog::getSaveFileName(parent, titolo, proposta, filtro);
}

void setRisponditore(std::function<QString(const QString&)> r)
{
    risponditore() = std::move(r);
}

}
