#pragma once

#include <QString>

// The master data received from the head office, made ready for installation: an Access file is
// converted, a SQLite file copied; either is checked (readable, whole, with every table and column
// the program reads) before it may take the place of "Anagrafica.mdb".
namespace InstallaAnagrafica {

// Writes `pronto` from `ricevuto`. False with the reason in the language asked for; nothing is
// left at `pronto` then.
bool prepara(const QString& ricevuto, const QString& pronto, bool inglese, QString* errore);

}
