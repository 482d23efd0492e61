#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// What the program reads from the master data: the tables and the columns its lookups, prices and
// sizes name. A file from the head office that lacks any of them is never installed.
namespace SchemaAnagrafica {

// Table name -> its column names, as a file holds them (any case).
using Struttura = QMap<QString, QStringList>;

// The missing pieces, "table" for a missing table or "table.column" for a missing column; empty
// when the structure has everything the program reads. Names compare without regard to case.
QStringList mancanze(const Struttura& trovata);

// Tables a reader needs, each with the columns it names.
using Richieste = QList<QPair<QString, QStringList>>;
// The same check against any list of tables, such as the order file's.
QStringList mancanze(const Struttura& trovata, const Richieste& richieste);

// The structure of a SQLite file, its plain tables only (views and virtual tables are left out);
// false with a reason when it cannot be read.
bool leggiSqlite(const QString& path, Struttura& out, QString* error);

// The message shown when something is missing, in the two languages.
QString descriviMancanze(const QStringList& mancanti, bool inglese);

}
