#pragma once

#include "data/SchemaOrdini.h"

#include <QString>

// What start-up checks before any window or command-line mode reads the two databases: each file
// opens, passes SQLite's quick integrity check and has, as tables, every table and column the
// program reads. Messages name the file and what the agent can do, in both languages at once:
// when the order file cannot be read there is no language setting to go by.
namespace VerificaDati {

struct Esito
{
    // Data that cannot be read: nothing may go on.
    QString errore;
    // Data that can be read but not written (a read-only Ordini.mdb): consulting goes on.
    QString avviso;
    bool ok() const { return errore.isEmpty(); }
};

// `scrittura`: also find out whether Ordini.mdb can be written (a write transaction that is
// rolled back at once), for the modes that write.
Esito verifica(const QString& dataDir, bool scrittura);

// One order file, wherever it lies (a copy about to be restored): true when the program can read
// it; otherwise false with the reason in English.
bool ordiniLeggibili(const QString& path, QString* motivo = nullptr);

// A copy of the order file about to replace the live one: readable as above, then reduced to the
// delivered schema (SchemaOrdini::riduci, the summary dropped to be rebuilt).
struct Ripristino
{
    QList<SchemaOrdini::Oggetto> tolti;
    QString motivoIt, motivoEn; // why the copy is refused; empty when it may replace the live file
    bool ok() const { return motivoEn.isEmpty(); }
};
Ripristino preparaRipristino(const QString& path);

}
