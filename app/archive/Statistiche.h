#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

struct Globali;

// The sales statistics of the agent's own orders, without a window: the count of matching orders
// and the ranking of products or customers. Codes are bound as parameters, never pasted.

enum class ModoStatistica { Articolo, Clienti };

struct FiltriStatistica
{
    QString stagione;
    QDate inizio;
    QDate fine;
    bool daInviare = false;
    bool inviati = true;
    bool sospesi = false;
    bool perPrezzo = false;          // rank by value instead of quantity
    std::optional<QString> articolo; // none: every product
    std::optional<QString> cliente;  // none: every customer
    std::optional<QString> colore;   // none: every colour
};

struct RigaStatistica
{
    QString codice;       // article in upper case, or customer code
    QString descrizione;  // from the master data (the order's own text when it has none)
    double quantita = 0;
    double valore = 0;
    // What the orders compare by, kept so that the loaded rows can be re-sorted without a query:
    // the code as stored, the orders' own description, the price of a product entry.
    QString codiceOrdine;
    QString descrizioneOrdine;
    double prezzo = 0;
    bool senzaPrezzo = false;
};

struct RisultatoStatistica
{
    int ordini = 0;               // distinct orders with at least one matching row
    QVector<RigaStatistica> righe;
    long long totaleQuantita = 0; // over every row, whatever the Top choice
    double totaleValore = 0;
};

// `colonna` is the grid column clicked ("1", "2", "4", "5"; "" for the default ranking order);
// `discendente` applies to a clicked column. Throws DbError.
RisultatoStatistica CaricaStatistiche(const Globali& g, ModoStatistica modo, const FiltriStatistica& f,
                                      const QString& colonna = QString(), bool discendente = false);

// Puts loaded rows in the order CaricaStatistiche gives for `colonna` and `discendente` (with
// `perPrezzo` for the default order) and sums the totals in that order: the same result as the
// query, without reading the file again.
void OrdinaStatistica(RisultatoStatistica& r, bool perPrezzo, const QString& colonna, bool discendente);

// The ranking as the sales manager's spreadsheet reads it: UTF-8, ";" between fields, decimal
// comma, one heading line. `righe` limits the rows written (the Top choice). Throws nothing:
// false with `errore` when the file cannot be written; the old file then stays.
bool EsportaCsv(const QString& path, const QStringList& intestazioni, const RisultatoStatistica& r, int righe,
                QString* errore);
