#pragma once

#include "data/Globali.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <map>
#include <optional>

// The shared questions every screen asks the master data ("Anagrafica.mdb"). No widgets here: each
// operation opens its own connection, answers, and closes it; the caller shows what comes back.
// Where a failure has a message, it comes back already in the language in force (g.gLingua) in
// `messaggio`, and the caller shows it.

// The fixed layout of a lookup kind: headings in the chosen language, widths in percent, fields.
struct ZoomLayout
{
    QStringList titoli;
    QVector<int> larghezze;
    QStringList campi;
    bool filtro = false;      // the kind accepts a prefix filter
    bool ordinamento = false; // the kind accepts an ordering column
};
// Kind compared lower-cased; an unknown kind gives an empty layout.
ZoomLayout layoutZoom(const QString& kind, bool inglese);

// Builds and runs the lookup of a kind into g.gRsZoom and sets g.gZoomTitoli, g.gZoomLarghezze and
// g.gZoomCampi. `column` -1 means no ordering; ordering flips g.gOrdineAsc. For the colour kinds
// `articolo` is the article whose colours are listed (the caller chooses where it comes from); it is
// also kept in g.gValoreZoom. False, with the message, when the database cannot be opened (g.gRsZoom
// is then left as it was); a statement that fails gives an empty list.
// `limite` > 0 reads only the first rows of the list (the rest is asked for again without it).
bool CaricaZoom(Globali& g, const QString& kind, int column, const QString& filter,
                const QString& articolo = QString(), QString* messaggio = nullptr, int limite = 0);
inline bool ApriZoom(Globali& g, const QString& kind, const QString& articolo = QString(),
                     QString* messaggio = nullptr)
{
    return CaricaZoom(g, kind, -1, QString(), articolo, messaggio);
}

// Many questions on one connection, for work that asks them row after row (the order check asks
// four per row). Throws DbError when the master data cannot be opened or a statement fails.
class ConsultaAnagrafica
{
public:
    explicit ConsultaAnagrafica(const Globali& g);
    // As LeggiDescrizione and LeggiPrezzo below.
    QString descrizione(const QString& code, const QString& kind);
    double prezzo(const QString& ditta, const QString& articolo, const QString& listino, const QString& stagione,
                  double quantita);

private:
    // The first field of the first row; each statement is prepared once per connection.
    QVariant primo(const QString& sql, const QVariantList& params);

    const Globali& g;
    Database m_db;
    std::map<QString, Statement> m_istruzioni; // after m_db: finalized before it closes
};

// The description of a code by kind ("articolo", "cliente(i)", "stagione", "listino", "consegna",
// "colore(i)", "varianti"); "" when there is none. For colours and variants the code is
// "article,colour".
QString LeggiDescrizione(const Globali& g, const QString& code, const QString& kind,
                         QString* messaggio = nullptr);

// Price of the article in the list times the quantity; 0 when the list has no price for it.
double LeggiPrezzo(const Globali& g, const QString& ditta, const QString& articolo, const QString& listino,
                   const QString& stagione, double quantita, QString* messaggio = nullptr);

// The customer record shown in the order header (nulls read as empty texts).
struct DatiCliente
{
    QString indirizzo, localita, cap, zona, provincia, nazione, descPagamento, piva, descPorto,
        descSpedizioniere, banca, telefono, fax, abi, cab, codiceFiscale, codPagamento, ragioneSociale;
};
// nullopt when there is no such customer of the enterprise, or with `messaggio` set when the
// database cannot be opened.
std::optional<DatiCliente> CaricaDatiCliente(const Globali& g, const QString& conto, QString* messaggio = nullptr);

// The sizes of an article, for the size strips of the order grids.
struct TaglieArticolo
{
    bool esito = false;   // the article has at least one available size
    QString messaggio;    // to show when set (no size type, no available size, no database)
    std::array<QString, 20> nomi;        // size k-1: its name, empty when the size does not exist
                                         // (a named size the article is not made in keeps its name;
                                         // its cell shows empty because disponibile is false)
    std::array<bool, 20> disponibile{};  // size k-1 can be ordered
    bool conArticoliTaglie = false;      // the article limits its sizes
};
// Also sets g.gPrimaTaglia to the grid column (2..21) of the first available size, or 1.
TaglieArticolo CaricaTaglie(Globali& g, const QString& articolo);
// The sizes an article can be ordered in, g.gPrimaTaglia left as it was. An article without sizes,
// or unknown, bars none: the row checks report it in their own words.
std::array<bool, 20> taglieOrdinabili(Globali& g, const QString& articolo);

// Size names for one printed order, over one connection kept open for all its rows (the print
// asks row by row). A print starts with none cached, so its first row starts a size group.
class TaglieStampa
{
public:
    explicit TaglieStampa(const Globali& g);
    ~TaglieStampa();
    // Loads the size names of the article's size type (13 of them, in gTaglieStampa, 16 entries).
    // True only when that type differs from the cached gTipoTaglia.
    bool CaricaTaglieStampa(const Globali& g, const QString& articolo, QString* messaggio = nullptr);

    QString gTipoTaglia;
    QStringList gTaglieStampa;

private:
    std::optional<Database> m_db;
};

// The text the colour consultation appends to its caption: "  Taglie: S M L" / " Nessuna taglia".
QString MostraTaglie(const Globali& g, const QString& articolo);

// The settings panel's descriptions: kind "ditta" (ragSociale), "agente" (RagioneSociale) or
// "stagione" (descrizione), for g.gDitta / g.gAgente / g.gStagione.
struct DescrizioneSettaggio
{
    bool trovata = false;
    QString testo;
    QString messaggio; // "Errore caricamento <kind> !" or the connection message, when set
};
DescrizioneSettaggio CaricaDescrizioneSettaggio(const Globali& g, const QString& kind);

// The first-run confirmation: keeps in `agenti` only the rows of the chosen agent (code compared
// trimmed, without regard to case), all or nothing. When the agent is not in the table nothing is
// deleted and the function answers false with the message.
bool RiduciAgenti(const Globali& g, const QString& agente, QString* messaggio = nullptr);

template <typename T>
T Massimo(const T& a, const T& b)
{
    return b < a ? a : b;
}
