#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QVector>

// The order archive without its window: the list with each order's state, the state operations
// and the duplication. Every operation opens its own connection to the order database and runs in
// one transaction; DbError reaches the caller, who tells the agent.

// The sending state of an order, from the pair (InviaAVelmar, FlagParziale).
enum class StatoOrdine { DaInviare, Sospeso, Inviato, Anomalo };
StatoOrdine statoDa(bool inviaAVelmar, bool flagParziale);
// "Da Inviare", "Sospeso", "Inviato"; the pair never written (true, true) reads "?".
QString testoStato(StatoOrdine stato);
QColor coloreStato(StatoOrdine stato);
inline const QColor coloreSelezione{214, 214, 188};

// Which states the list shows (the three boxes "Sospesi", "Inviati", "Da inviare").
struct StatiMostrati
{
    bool sospesi = true;
    bool inviati = true;
    bool daInviare = true;
    bool nessuno() const { return !sospesi && !inviati && !daInviare; }
};
// The list query for the checked states; empty when none is checked.
QString queryArchivio(const StatiMostrati& stati);

struct RigaArchivio
{
    QString data;     // dd/mm/yyyy
    QString numero;   // as stored
    QString cliente;  // customer code
    QString ragioneSociale;
    StatoOrdine stato = StatoOrdine::DaInviare;
};
// Runs a list query on the order database. Throws DbError.
QVector<RigaArchivio> CaricaOrdini(const QString& ordiniPath, const QString& query);

// "cancella", "sospendi", "invia", "libera" on the order of that number. An unknown code or a
// missing order changes nothing. Throws DbError; on failure nothing is changed.
void EseguiOperazioneOrdine(const QString& ordiniPath, const QString& operazione, const QString& numero);

// The copy of an order under a new number and date: header, every row and one note line.
struct RichiestaDuplica
{
    QString origine;   // number of the order to copy
    QString nuovo;     // number of the copy
    QDate data;        // order and insertion date of the copy
    QString note;      // the copy's only note line
};
struct EsitoDuplica
{
    enum Tipo { Fatto, NumeroOccupato, OrigineMancante, DataNonValida } tipo = Fatto;
    QString numeroLibero; // with NumeroOccupato: the next free number
    int righe = 0;        // rows copied
};
// Throws DbError; on any failure no part of the copy remains.
EsitoDuplica DuplicaOrdine(const QString& ordiniPath, const RichiestaDuplica& richiesta);
