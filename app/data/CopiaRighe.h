#pragma once

#include "data/Globali.h"
#include "data/StoricoCliente.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

// A past order's rows copied into the order being typed (the working copy `Temp_ordnetc`). Each row
// meets the checks a typed row meets: the article must be of the current season, the colour one
// the article has in the season, the quantities under sizes the article has; the price is the
// current price list's, the total the sum of the quantities kept. What cannot be copied is left
// out and said, row by row, in the language in force.

enum class MotivoEsclusione {
    ArticoloFuoriStagione, // the article is not in the current season
    ArticoloSenzaTaglie,   // the article has no size to order
    ColoreMancante,        // the article no longer has the colour this season
    TaglieMancanti,        // some quantities were under sizes the article no longer has (row copied)
    NessunaQuantita,       // no quantity left to copy (row not copied)
};

struct Esclusione
{
    MotivoEsclusione motivo;
    QString articolo;
    QString colore;
    QString progressivo;  // the row's position in the past order
    QStringList taglie;   // the sizes left out, by name (or "n° k" when the size has no name)
    QString testo;        // what the agent reads
};

// A row ready for the working copy.
struct RigaCopiata
{
    QString articolo, colore, descArticolo, descColore;
    std::array<QString, 20> quantita;
    qlonglong totale = 0;
    double prezzo = 0; // the current list's
};

struct PianoCopia
{
    QVector<RigaCopiata> righe;
    QVector<Esclusione> esclusioni;
};

// The checks alone, nothing written. Throws DbError when the master data cannot be read.
PianoCopia pianificaCopia(Globali& g, const QVector<RigaStorica>& righe);

struct EsitoCopiaRighe
{
    bool ok = true;
    QString messaggio;            // why nothing was copied, when ok is false
    int lette = 0;                // rows asked for
    QVector<qint64> aggiunte;     // bookmarks (rowid) of the rows written, in order
    QVector<Esclusione> esclusioni;
};

// Checks the rows and appends those that pass to the working copy, after the rows already there,
// in one transaction: all of them or none. `dataConsegna` ("dd/mm/yyyy") is the header's delivery
// date, given to every row as a typed row gets it.
EsitoCopiaRighe CopiaRighe(Globali& g, const QVector<RigaStorica>& righe, const QString& dataConsegna);

// Takes back the rows a copy wrote, all or none. False, with the message, when it could not.
bool AnnullaCopiaRighe(const Globali& g, const QVector<qint64>& aggiunte, QString* messaggio = nullptr);
