#pragma once

#include <QString>
#include <QStringList>

// What an update run killed half-way leaves in the data folder: partial downloads, unpacking
// folders, the master data being made ready, the package being built. Removed at the next start
// and at the start of every run, while the folder is ours alone; nothing else is touched.
namespace AvanziAggiornamento {

// Removes the leftovers of `dataDir`. `ditta` names the enterprise whose package files
// (code + "mmddhhmm" + ".mdb"/".cab") are ours; empty, it is read from the settings, and without
// settings package files are left alone. Returns the names removed.
QStringList rimuovi(const QString& dataDir, const QString& ditta = {});

}
