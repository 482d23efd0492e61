#pragma once

#include "data/Globali.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class ControlloDati;

// The working copy of the order being edited (`Temp_ordnetc`) and the questions the rows grid asks
// while an order is typed. No widgets: the order panels call these and show what comes back.

// Field of each column of the rows grid: 0 article, 1 colour, 2…21 sizes 1…20, 22 total,
// 23 article description, 24 colour description, 25 unit price.
const QStringList& campiGriglia();
constexpr int colArticolo = 0;
constexpr int colColore = 1;
constexpr int colPrimaTaglia = 2;
constexpr int colUltimaTaglia = 21;
constexpr int colTotale = 22;
constexpr int colDescArticolo = 23;
constexpr int colDescColore = 24;
constexpr int colPrezzo = 25;
constexpr int colonneGriglia = 26;

struct EsitoCopia
{
    bool ok = true;
    int righe = 0;
    QString messaggio; // in the language in force, when ok is false
};

// Empties the working copy. Throws DbError.
void svuotaCopiaLavoro(const Globali& g);

// Copies the stored rows of order `numero` into the working copy, numbered 0001… in their stored
// order, with the header values given (dates "dd/mm/yyyy"). All or nothing: on failure the
// previous working copy stays whole and the message says so.
EsitoCopia CaricaOrdine(const Globali& g, const QString& numero, const QString& dataOrdine,
                        const QString& dataConsegna);

// True when a stored order has this number (compared as six digits). Throws DbError.
bool numeroOrdineInUso(const Globali& g, const QString& numero);

// The description of a colour that the article has in the season; nullopt when it has not.
// Throws DbError when the master data cannot be read.
std::optional<QString> descrizioneColore(const Globali& g, const QString& articolo, const QString& colore);

// A colour code as the rows store it: trimmed, upper-cased, a numeric code padded to six digits.
QString normalizzaColore(const QString& colore);

// The total of the size quantities of a row: the sum of the non-blank cells.
qlonglong totaleTaglie(const QStringList& quantita);

// The summary of the rows, as the summary panel shows it.
struct RigaRiepilogo
{
    QString articolo, descArticolo, colore, descColore, quantita, prezzo;
    QString importo; // "###,##0.#0"
};
struct Riepilogo
{
    QVector<RigaRiepilogo> righe;
    qlonglong totaleQuantita = 0;
    double totaleImporto = 0; // the sum of the row amounts as shown (each rounded to cents)
};
Riepilogo calcolaRiepilogo(const ControlloDati& dati);

// The header of a stored order, as the main window shows it when the order is opened from the archive.
struct TestataArchiviata
{
    QString numero;        // six digits
    QString dataOrdine;    // "dd/mm/yyyy", empty when unreadable
    QString cliente, stagione, listino, descCliente, consegna;
    bool inviato = false;  // sent orders can be viewed and printed, not changed
    QString note;          // the note pieces joined, without the final line break
};
// nullopt when there is no such order. Throws DbError.
std::optional<TestataArchiviata> leggiTestataOrdine(const Globali& g, const QString& numero);
