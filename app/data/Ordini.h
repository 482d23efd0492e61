#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// Operations on the order database that carry no window: numbering, day-number dates, notes,
// the settings row, compaction.

// Day numbers: whole days since 31/12/1799 as eight digits ("00075057" is 01/07/2005).
QString DataANumero(const QDate& date);
QDate NumeroAData(const QString& dayNumber);
// Whether a date has a day number: from 01/01/1800 (day 1) to the last day eight digits reach. An
// earlier date would be written as a negative number that reads back as no date at all.
bool haNumeroGiorno(const QDate& date);

// The "0"/"#" number patterns of the program, e.g. "000000" for order numbers.
QString formatoZeri(qlonglong value, int digits);

// The order-number proposal. `primoNumero` is the settings panel's first number as typed.
struct PropostaNumero
{
    QString numero;       // six digits
    QString primoNumero;  // what the first-number box shows afterwards ("1" when it was empty)
};
// Order numbers have six digits.
constexpr int kUltimoNumeroOrdine = 999999;
// The first order number as typed: a whole number from 1 to 999999 (blanks around it and leading
// zeros allowed); nothing for anything else.
std::optional<int> leggiPrimoNumero(const QString& testo);

// Why no number was proposed.
enum class EsitoNumero {
    Proposto,
    ModoNonValido,         // neither "NUOVO" nor "DUPLICA"
    PrimoNumeroNonValido,  // the first number is needed, given, and not 1..999999
    NumeriEsauriti,        // the highest stored order is 999999 already
    ErroreDatabase,        // the order database cannot be read
};
// Mode "NUOVO" or "DUPLICA" (any case); any other mode proposes nothing. Nothing either when the
// database cannot be read: the caller then leaves its box as it was. `esito` tells which.
std::optional<PropostaNumero> NuovoNumeroOrdine(const QString& ordiniPath, const QString& mode,
                                                const QString& primoNumero, EsitoNumero* esito = nullptr);

// Notes are stored as pieces of at most 60 UTF-16 units; the last piece of each line ends with CR LF.
// Lines end at CR LF, LF or CR; a piece never ends inside a character.
QStringList DividiNote(const QString& text);
QString UnisciNote(const QStringList& pieces);

// The single settings row.
struct Settaggi
{
    QString ditta;
    QString agente;    // empty when the row holds null
    bool agenteNullo = true;
    QString stagione;
    QString numPrimoOrdine;
    bool compattaAnagrafica = false;
    bool attendiCreazioneAnagrafica = false;
    bool nonCancellaSuServer = false;
    QString tipoAggiornamento;
    QString lingua;    // "IN" or "IT"
};

// Reads the row (none: nullopt). A table without Lingua gets the column, filled with
// `linguaInForza`, which also becomes the row's language; a file without the rankings' index
// gets it (a read-only file is left as it is). Throws DbError.
std::optional<Settaggi> leggiSettaggi(const QString& ordiniPath, const QString& linguaInForza);
// Writes the row, adding it when the table is empty. Throws DbError.
void scriviSettaggi(const QString& ordiniPath, const Settaggi& s);

// The covering index the sales rankings read ORDNETC through: whether the file has it, and its
// creation on an older file (nothing when the file cannot be written). Neither throws for a
// read-only file.
bool haIndiceStatistiche(Database& db);
void aggiungiIndiceStatistiche(Database& db);

// Compacts the order database into "<file>_BU" and puts the copy in place of the file. The original
// is replaced only by a complete, checked copy; on failure it stays as it was and no _BU remains.
bool compattaDatabase(const QString& ordiniPath, QString* error);
