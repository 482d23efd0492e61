#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

class Database;

// A summary of ORDNETC for the sales rankings, kept in the order file: one record per order (per
// season, date, enterprise and customer its rows carry) holding the figures of its rows packed in
// a blob, with the texts they name in a dictionary. A season of hundreds of thousands of rows is
// then read in a few thousand steps.
//
// Triggers on ORDNETC, in the file itself, mark an order whenever one of its rows is written,
// changed or deleted, by any program, and drop its record. Readers take marked orders from ORDNETC
// itself, so the summary is never stale, only slower until it is brought up to date.
namespace RiepilogoStatistiche {

// The file has the summary and every trigger that keeps it true, each exactly as this program
// writes it, and no other trigger on ORDNETC or on the summary's tables.
bool presente(Database& db);

// One object of the file's schema (sqlite_master's type, name, tbl_name, sql) is one of the
// summary's, exactly as this program writes it.
bool proprio(const QString& tipo, const QString& nome, const QString& tabella, const QString& sql);

// The dictionary's ids run from 1 to no more than the entries it holds (what readers size by).
bool testiSani(Database& db);

// Rebuilds the summary from nothing in a file where it is missing, altered or not sound, else brings
// the marked orders up to date. Where ORDNETC is not as this program writes it, the summary is
// dropped instead, triggers included. A read-only or busy file is left as it is: the rankings then
// read the rows.
void prepara(Database& db);

// Rewrites the records of the marked orders, in one transaction; none marked, nothing is written.
// Throws DbError.
void aggiorna(Database& db);

// The same after a committed change, when the file has the summary: a failure only leaves the
// orders marked, which the rankings read from their rows.
void aggiornaSeSiPuo(Database& db) noexcept;

// A stored quantity as Val reads it: plain digits directly, anything else through valOf.
double quantita(std::string_view testo);

// The record's format, the first byte of every blob; a reader that meets another reads the rows.
constexpr unsigned char kVersione = 1;

// One row of a record. Texts are ids in the dictionary (STAT_TESTI), 0 for a missing value.
struct Voce
{
    std::uint32_t articolo = 0;
    std::uint32_t colore = 0;
    std::uint32_t descrizione = 0;
    bool senzaPrezzo = false;
    double prezzo = 0;
    double quantita = 0;
    std::int64_t riga = 0; // ORDNETC's rowid
};

// Unpacks a record's rows in turn; `integra()` tells a record read to its end from a damaged one.
class Voci
{
public:
    explicit Voci(std::string_view blob);
    bool prossima(Voce& v);
    bool integra() const { return m_integra; }

private:
    bool varint(std::uint64_t& v);
    bool doppio(double& v);

    const unsigned char* m_p = nullptr;
    const unsigned char* m_fine = nullptr;
    std::int64_t m_riga = 0;
    bool m_integra = true;
};

} // namespace RiepilogoStatistiche
