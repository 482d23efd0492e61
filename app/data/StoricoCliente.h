#pragma once

#include "data/Globali.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <array>

// What a customer bought before, read from the stored orders of `Ordini.mdb`: the orders newest
// first, and the articles of the current season beside those of the season before. Pieces are the
// rows' TOTALEQTA, values pieces × NETC_PREZZO, as the sales statistics count them.

enum class StatoStorico { DaInviare, Sospeso, Inviato };
// The state as the archive names it, in the language in force.
QString testoStato(const Globali& g, StatoStorico stato);

struct OrdineStorico
{
    QString numero;      // six digits
    QDate data;          // invalid when the stored day number is not a date
    QString stagione;
    StatoStorico stato = StatoStorico::DaInviare;
    qlonglong pezzi = 0;
    double valore = 0;
    int righe = 0;
};

struct ArticoloStorico
{
    QString articolo;
    QString descrizione;
    // [0] the current season, [1] the season before.
    std::array<qlonglong, 2> pezzi{};
    std::array<double, 2> valore{};
    qlonglong variazionePezzi() const { return pezzi[0] - pezzi[1]; }
    double variazioneValore() const { return valore[0] - valore[1]; }
};

struct StoricoCliente
{
    QString cliente;
    QVector<OrdineStorico> ordini;       // newest first (date, then number)
    QString stagioneCorrente;            // g.gStagione
    // The season of the customer's most recent order in a season other than the current one;
    // empty when every order is of the current season.
    QString stagionePrecedente;
    // Articles bought in either season: this season's value first, then last season's, then code.
    QVector<ArticoloStorico> articoli;

    bool primoOrdine() const { return ordini.isEmpty(); }
};

// The history of customer `cliente` of enterprise g.gDitta. Throws DbError.
StoricoCliente leggiStoricoCliente(const Globali& g, const QString& cliente);

// One stored row of a past order, as the copy into the order being typed takes it.
struct RigaStorica
{
    qint64 rowid = 0;
    QString numero;        // the order's number
    QString progressivo;
    QString articolo;
    QString colore;
    QString descArticolo;
    QString descColore;
    std::array<QString, 20> quantita; // size k in entry k-1, empty when none
    QString totale;
    double prezzo = 0;     // the price it was sold at (NETC_PREZZO)
};

// The rows of stored order `numero`, in their stored order. Throws DbError.
QVector<RigaStorica> righeOrdineStorico(const Globali& g, const QString& numero);
