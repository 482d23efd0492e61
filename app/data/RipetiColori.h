#pragma once

#include "data/Globali.h"

#include <QString>

// Colour repeat: the order row being repeated (g.gArticoloSorgente, g.gDescArticoloSorgente,
// g.gPrezzoSorgente, g.gTotaleSorgente, g.gQuantitaSorgente, g.gDataConsegnaSorgente) is added to
// the working copy `Temp_ordnetc` once for every colour of g.gColoriScelti, in one transaction:
// either every row is there afterwards or none is.
struct EsitoRipetiColori
{
    bool ok = true;
    int righe = 0;     // rows added
    QString messaggio; // in the language in force, when ok is false
};

// `copiaQuantita`: the 20 size quantities and the total are copied; otherwise the quantities are
// empty and the total 0. The price is copied either way.
EsitoRipetiColori RipetiColori(const Globali& g, bool copiaQuantita);
