#pragma once

#include "data/Globali.h"

#include <QDate>
#include <QString>

#include <functional>

// Checking the rows of the order being entered and storing the order in ORDNETT, ORDNETC and
// ORDNETN. No widgets here: the summary panel and the "Salva" button call these and show what
// comes back.

// The outcome of the row check. On a failing row, `riga` is its position in the working copy
// (0-based, in the grid's order) and `rowid` its bookmark; `messaggio` is what the agent reads.
struct EsitoControllo
{
    bool ok = true;
    int riga = -1;
    qint64 rowid = -1;
    QString messaggio;
    bool erroreDatabase = false; // the check could not run (message says why)
    int corrette = 0;            // rows whose total or price was put right
};

// Checks every row of the working copy in order; the first failing check ends it with its message.
// Rows that pass get their total (sum of the sizes) and unit price (the list's) put right in the
// working copy, silently. Clears g.gTestataConfermata.
EsitoControllo ControllaOrdine(Globali& g);

// What the save takes from the order header and the summary panel.
struct DatiOrdine
{
    QString numero;       // as typed; stored as six digits
    QDate dataOrdine;
    QDate dataConsegna;   // reference date of the delivery period
    QString cliente;      // customer name shown in the header, used when the master data has none
    QString consegna;     // delivery period description
    QString note;         // the note box, CR LF or LF line ends
    // The number (any form) under which this order is stored already: the stored order being
    // changed, or the copy a "Salva" wrote. Empty for an order not stored yet.
    QString numeroSostituito;
};

struct EsitoRegistrazione
{
    bool ok = false;
    QString numero;    // six digits
    int righe = 0;     // ORDNETC rows written
    int pezziNote = 0; // ORDNETN records written
    QString messaggio; // why it failed, in the language in force
    bool numeroInUso = false;  // refused: another stored order has the number
    bool dataNonValida = false; // refused: the order date is no date
};

// Called at the steps of the write with their name; lets a test stop the process right there.
using PuntoScrittura = std::function<void(const char* punto)>;

// Stores the order in one transaction: either the whole order is there afterwards, or what was
// stored before is untouched. The stored order of `dati.numeroSostituito` is replaced (also when the
// order now has another number); any other order already stored under the number refuses the save,
// as does an order date that is no date. The working copy is only read.
EsitoRegistrazione RegistraOrdine(const Globali& g, const DatiOrdine& dati, const PuntoScrittura& punto = {});

