#pragma once

#include "data/Globali.h"

#include <QString>
#include <QVector>

#include <array>
#include <utility>

// One colour repeat (F9): the order row being repeated, filled in by the rows grid, and the
// colours the agent ticks in the lookup.
struct RichiestaColori
{
    QString gArticoloSorgente;
    QString gColoreSorgente;
    QString gDescArticoloSorgente;
    QString gPrezzoSorgente;
    QString gTotaleSorgente;
    std::array<QString, 20> gQuantitaSorgente;
    // Delivery date of the order header ("dd/mm/yyyy"), given to every repeated row.
    QString gDataConsegnaSorgente;
    // Code and description of each colour ticked.
    QVector<std::pair<QString, QString>> gColoriScelti;
};

// Colour repeat: the order row being repeated is added to the working copy `Temp_ordnetc` once for
// every colour of r.gColoriScelti, in one transaction: either every row is there afterwards or
// none is.
struct EsitoRipetiColori
{
    bool ok = true;
    int righe = 0;     // rows added
    QString messaggio; // in the language in force, when ok is false
};

// `copiaQuantita`: the 20 size quantities and the total are copied; otherwise the quantities are
// empty and the total 0. The price is copied either way.
EsitoRipetiColori RipetiColori(const Globali& g, const RichiestaColori& r, bool copiaQuantita);
