#pragma once

#include <QList>
#include <QString>

class Database;

// The order file holds the tables, columns and indexes of the schema the program delivers, its
// own rankings' summary and nothing else: no trigger or view another program left in it runs
// inside the program's own writes, no table of another program rides along in a backup.
namespace SchemaOrdini {

// One object dropped, or one that could not be.
struct Oggetto
{
    QString tipo; // "table", "view", "trigger", "index", "column"
    QString nome; // a column as TABLE.COLUMN
    // "il trigger X" / "trigger X".
    QString descrizione(bool inglese) const;
};

struct Esito
{
    QList<Oggetto> tolti;
    QList<Oggetto> rimasti; // what SQLite refused to drop
};

// Drops from `db`, in one transaction, everything outside the delivered schema. The summary's
// objects stay when `tieniRiepilogo` and they are exactly the program's own; otherwise they go too,
// to be rebuilt when the file is next opened. The summary's own objects are not listed as dropped.
// Throws DbError when the file cannot be written and something had to go.
Esito riduci(Database& db, bool tieniRiepilogo);

}
