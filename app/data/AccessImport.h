#pragma once

#include "data/SchemaAnagrafica.h"

#include <QString>

// The head office may send the master data as an Access file (Jet 3/4 or ACE). The program reads
// SQLite only, so such a file is converted on arrival: every table under its own name, every column
// under its own name in its own order, every row, nulls kept.
enum class TipoFile { Sqlite, Access, Sconosciuto };

// Recognised by the file's own header, never by its name.
TipoFile riconosciFile(const QString& path);

// Writes `sqliteOut` from `accessFile`. The database is built in a temporary file beside the target
// and renamed over it only when complete; on any failure the target is left as it was and `error`
// says why. A file that is not an Access database is refused without writing anything.
bool convertiAccessInSqlite(const QString& accessFile, const QString& sqliteOut, QString* error = nullptr);

// The tables of an Access file and their columns, read without converting anything, so a file that
// lacks what the program needs is refused before a byte is written.
bool leggiStrutturaAccess(const QString& accessFile, SchemaAnagrafica::Struttura& out, QString* error = nullptr);
