/*
 * Reads the master-data SQLite file for the order screens: lookup lists, single descriptions,
 * prices, customer details and size names, plus the one write, which trims the agents table down
 * to one agent. Each connection opened here gets a replacement like() function, so the LIKE in the
 * lookup filter folds case beyond ASCII and still honours ESCAPE; when the column is text, the
 * filter adds a NOCASE range beside it. Lookup kinds are strings mapped to Zoom. layoutZoom,
 * colonneSql and the SELECT built in CaricaZoom must list the same columns in the same order,
 * because one column index picks the filter column, the sort position and the layout field.
 * Results and some state go through Globali: the lookup stores its headings, widths, fields,
 * recordset and sort direction there, and the size loaders set gPrimaTaglia. DbError is caught
 * here and becomes a message, through an optional out string or a result field.
 */
#include "data/Anagrafica.h"

#include "data/Database.h"
#include "data/Ordini.h"

#include <sqlite3.h>

#include <QDate>
#include <QRegularExpression>

#include <optional>

namespace {

// ---- Prefix search --------------------------------------------------------------------------
//
// The lookup's search is a LIKE on the ordering column. SQLite's own LIKE folds case for ASCII only,
// the head office's engine for every letter: a search for "è" must find "ÈRRE". So the master-data
// connections get a LIKE that folds case fully, with the ESCAPE clause honoured so that a typed '%'
// or '_' is taken literally.

constexpr char16_t kEscape = u'\\';

// Matches s against the LIKE pattern p in one pass with backtracking. On a mismatch it returns to
// just after the last '%' seen and lets that '%' take one more character of s. fold is applied to
// both sides of every literal comparison, and '_' takes any one character. Example: "ab%" against
// "ABc" matches a and b under fold. The '%' records starP=3 and starS=2, the pattern then runs
// out, so it backtracks with si=3, and the loop ends with the pattern fully consumed.
template <typename C, typename Fold>
bool likeMatch(const C* p, qsizetype pn, const C* s, qsizetype sn, bool hasEsc, C esc, Fold fold)
{
    // starP < 0 means no '%' has been seen yet, so a mismatch fails outright; starS is how far
    // into s the last '%' has reached.
    qsizetype pi = 0, si = 0, starP = -1, starS = 0;
    while (si < sn) {
        if (pi < pn) {
            const C pc = p[pi];
            // An escape followed by a character compares that character literally, even '%' or
            // '_'. An escape as the pattern's last character fails this test and is compared as an
            // ordinary character. A literal that does not match falls through to the backtracking
            // below.
            if (hasEsc && pc == esc && pi + 1 < pn) {
                if (fold(p[pi + 1]) == fold(s[si])) {
                    pi += 2;
                    ++si;
                    continue;
                }
            } else if (pc == C('%')) {
                starP = ++pi;
                starS = si;
                continue;
            } else if (pc == C('_') || fold(pc) == fold(s[si])) {
                ++pi;
                ++si;
                continue;
            }
        }
        // Reached on a mismatch, or when the pattern ended before the value did.
        if (starP < 0)
            return false;
        pi = starP;
        si = ++starS;
    }
    // The value is used up and only trailing '%' may remain, so "abc%%" matches "abc" but "abc_"
    // does not.
    while (pi < pn && p[pi] == C('%'))
        ++pi;
    return pi == pn;
}

// n is a byte count; no byte with the high bit set means, in UTF-8, that every character is ASCII.
bool isAscii(const unsigned char* t, int n)
{
    for (int i = 0; i < n; ++i)
        if (t[i] & 0x80)
            return false;
    return true;
}

// The pattern folded once per statement, kept as SQLite auxiliary data of the pattern argument.
struct PatternCache
{
    QByteArray ascii; // set when the pattern is plain ASCII
    // Chooses the byte path in sqlLike; ascii stays empty when this is false.
    bool isAscii = false;
    // The whole pattern case-folded as UTF-16. It is always filled, and is used whenever the value
    // or the escape leaves the ASCII path.
    QString folded;
};

// Replacement for SQLite's like(). The LIKE operator calls it with the pattern first, the tested
// value second, and the ESCAPE character third when that clause is present. The result is 1 or 0,
// or NULL when any argument is NULL.
void sqlLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // like(pattern, value [, escape])
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL
        || (argc == 3 && sqlite3_value_type(argv[2]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    bool hasEsc = false;
    char16_t esc = 0;
    if (argc == 3) {
        const QString e = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])),
                                            sqlite3_value_bytes(argv[2]));
        // The escape is read as UTF-8 and must come out as exactly one UTF-16 unit. An empty text,
        // two characters, or a character outside the Basic Multilingual Plane is reported as an
        // SQL error.
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        hasEsc = true;
        esc = e.at(0).unicode();
    }

    // Slot 0 belongs to the pattern argument. Within one statement the pattern is folded on the
    // first row and reused for later rows as long as SQLite keeps the data.
    auto* cache = static_cast<PatternCache*>(sqlite3_get_auxdata(ctx, 0));
    if (!cache) {
        cache = new PatternCache;
        const auto* pt = sqlite3_value_text(argv[0]);
        const int pn = sqlite3_value_bytes(argv[0]);
        cache->isAscii = isAscii(pt, pn);
        if (cache->isAscii)
            cache->ascii = QByteArray(reinterpret_cast<const char*>(pt), pn).toLower();
        cache->folded = QString::fromUtf8(reinterpret_cast<const char*>(pt), pn).toCaseFolded();
        // SQLite takes ownership here and may free the object at once through the deleter. So the
        // pointer is fetched again rather than used, and a null on re-fetch is reported as out of
        // memory.
        sqlite3_set_auxdata(ctx, 0, cache, [](void* p) { delete static_cast<PatternCache*>(p); });
        cache = static_cast<PatternCache*>(sqlite3_get_auxdata(ctx, 0));
        if (!cache) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }

    const auto* vt = sqlite3_value_text(argv[1]);
    const int vn = sqlite3_value_bytes(argv[1]);
    bool match;
    // The byte path needs the pattern, the value and the escape all to be ASCII; only then is
    // folding A-Z to a-z full case folding. Any non-ASCII input goes through QString.
    if (cache->isAscii && isAscii(vt, vn) && (!hasEsc || esc < 0x80)) {
        // Only the value needs this fold, since the cached pattern bytes were already lowered.
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
        match = likeMatch<char>(cache->ascii.constData(), cache->ascii.size(),
                                reinterpret_cast<const char*>(vt), vn, hasEsc, char(esc), fold);
    } else {
        // The value is folded again for every row; the pattern side reuses the cached fold.
        const QString value = QString::fromUtf8(reinterpret_cast<const char*>(vt), vn).toCaseFolded();
        // Both sides are already folded, so the matcher compares units as they are. The escape is
        // folded too, so it still equals its folded copy inside the pattern.
        auto same = [](char16_t c) { return c; };
        match = likeMatch<char16_t>(reinterpret_cast<const char16_t*>(cache->folded.constData()),
                                    cache->folded.size(),
                                    reinterpret_cast<const char16_t*>(value.constData()), value.size(),
                                    hasEsc, QChar(esc).toCaseFolded().unicode(), same);
    }
    sqlite3_result_int(ctx, match ? 1 : 0);
}

// Registers like() for two and three arguments on this connection, replacing SQLite's built-in
// there; without it the lookup filter's LIKE would fold ASCII only.
void registerLike(Database& db)
{
    // SQLITE_DETERMINISTIC promises that equal arguments give equal results, which holds because
    // sqlLike reads nothing but its arguments.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function(db.handle(), "like", 2, flags, nullptr, sqlLike, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db.handle(), "like", 3, flags, nullptr, sqlLike, nullptr, nullptr);
    // A failed registration throws, so callers that catch DbError treat it like a failure to open.
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db.handle())), rc);
}

// The typed text as a literal prefix: its own wildcards and the escape character are escaped.
QString prefissoLike(const QString& text)
{
    // Example: "10%_a" becomes "10\%\_a%". Each '%', '_' or backslash gets a backslash in front,
    // and a final '%' makes the text a prefix. kEscape must stay the character named in
    // CaricaZoom's ESCAPE clause.
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QChar(kEscape))
            out += QChar(kEscape);
        out += c;
    }
    out += QLatin1Char('%');
    return out;
}

// ---- Connections ----------------------------------------------------------------------------

// The master data, opened for reading; nothing when the file is missing or is no database.
std::optional<Database> apriAnagrafica(const Globali& g, Database::Mode mode = Database::Mode::ReadOnly)
{
    // Both the Database constructor and registerLike throw DbError, and either gives nullopt, so
    // every connection returned has like() registered.
    try {
        std::optional<Database> db;
        db.emplace(g.fileAnagrafica(), mode);
        registerLike(*db);
        return db;
    } catch (const DbError&) {
        return std::nullopt;
    }
}

// Writes the message only when the caller passed a non-null pointer.
void imposta(QString* out, const QString& text)
{
    if (out)
        *out = text;
}

// Boolean columns arrive as 0/1 from our files, and as texts from some conversions.
bool vero(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        // Text counts as true when, trimmed and lowercased, it is "true" or "vero", or when valOf
        // gives a non-zero number for it.
        return t == QLatin1String("true") || t == QLatin1String("vero") || (valOf(t) != 0.0);
    }
    // Numbers and any other non-null type are true when non-zero.
    return v.toDouble() != 0.0;
}

// A size exists when its name is neither null nor blank (a blank heading would be a column the
// agent could fill without knowing which size it is).
bool nomeTaglia(const Recordset& rs, int ordinal, QString* nome)
{
    // An ordinal past the last column is a size the row lacks, not an error.
    if (ordinal >= rs.fieldCount())
        return false;
    const QVariant v = rs.value(ordinal);
    // The name is kept untrimmed; callers that print it trim it themselves.
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return false;
    *nome = v.toString();
    return true;
}

// The reference date of a delivery period, as the header shows dates: "dd/mm/yyyy". Files written by
// SQLite hold ISO dates, a converted head-office file date and time, some files a day number.
QString dataVisibile(const QString& stored)
{
    // Matches yyyy-mm-dd, optionally followed by a space or 'T' and a time with or without
    // seconds; the time is dropped.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})([ T]\\d{2}:\\d{2}(:\\d{2})?)?$"));
    static const QRegularExpression giorni(QStringLiteral("^\\d{8}$"));
    // The eight-digit test runs first, so eight digits in a row are always read as a day number
    // through NumeroAData, never as a compact ISO date.
    if (giorni.match(stored.trimmed()).hasMatch()) {
        // A day number, as the order tables keep dates.
        const QDate d = NumeroAData(stored.trimmed());
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : stored;
    }
    const auto m = iso.match(stored.trimmed());
    // Any other form is shown as stored, and so is a string whose parts make no valid date.
    if (!m.hasMatch())
        return stored;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : stored;
}

// ---- Lookup kinds ---------------------------------------------------------------------------

enum class Zoom { Nessuno, Ditta, Agente, Stagione, Clienti, Listino, Articolo, Consegna, Colori };

// Case-insensitive. Some kinds accept both singular and plural, and an unknown kind gives Nessuno,
// which loads no rows.
Zoom tipoZoom(const QString& kind)
{
    const QString k = kind.toLower();
    if (k == QLatin1String("ditta"))
        return Zoom::Ditta;
    if (k == QLatin1String("agente") || k == QLatin1String("agenti"))
        return Zoom::Agente;
    if (k == QLatin1String("stagione"))
        return Zoom::Stagione;
    if (k == QLatin1String("clienti"))
        return Zoom::Clienti;
    if (k == QLatin1String("listino"))
        return Zoom::Listino;
    if (k == QLatin1String("articolo") || k == QLatin1String("articoli"))
        return Zoom::Articolo;
    if (k == QLatin1String("consegna"))
        return Zoom::Consegna;
    if (k == QLatin1String("colori") || k == QLatin1String("colore"))
        return Zoom::Colori;
    return Zoom::Nessuno;
}

// The selected columns as SQL, in the order of the layout's fields (used by the prefix filter).
QStringList colonneSql(Zoom z)
{
    // Each list must match, position for position, both the SELECT of the same kind in CaricaZoom
    // and the campi of layoutZoom. One column index picks the filter column here, the ORDER BY
    // position and the field checked by colonnaDiTesto. Names are qualified where the query joins
    // tables.
    switch (z) {
    case Zoom::Ditta: return {QStringLiteral("ditta"), QStringLiteral("ragsociale")};
    case Zoom::Agente: return {QStringLiteral("agente"), QStringLiteral("ragionesociale")};
    case Zoom::Stagione: return {QStringLiteral("Stagione.CodStag"), QStringLiteral("Stagione.Descrizione")};
    case Zoom::Clienti:
        return {QStringLiteral("conto"), QStringLiteral("ragionesociale"), QStringLiteral("indirizzo"),
                QStringLiteral("\"località\""), QStringLiteral("provincia"), QStringLiteral("nazione")};
    case Zoom::Listino: return {QStringLiteral("Listini.Listino"), QStringLiteral("Listini.Descrizione")};
    case Zoom::Articolo:
        return {QStringLiteral("articolo"), QStringLiteral("descrizione"), QStringLiteral("famiglia")};
    case Zoom::Colori: return {QStringLiteral("Colori.colore"), QStringLiteral("Colori.\"desc\"")};
    // Consegna has neither filter nor sort in its layout, so it needs no column names.
    case Zoom::Consegna:
    case Zoom::Nessuno: break;
    }
    return {};
}

// The agent's price lists from the slots of `utenti` (positions 19 to 38). Nothing when the agent has
// no row, and nothing too when every slot is empty: such a row names no list, so it restricts
// nothing, and the agent sees every list of the season as without a row.
QStringList listiniAgente(Database& db, const Globali& g)
{
    // When the agent has several rows, only the first is read.
    QStringList codici;
    const Recordset rs = db.query(QStringLiteral("SELECT * FROM utenti WHERE ditta = ?1 AND agente = ?2"),
                                  {g.gDitta, g.gAgente});
    if (rs.isEmpty())
        return codici;
    // Ordinals 19 to 38 give twenty slots. A table with fewer columns is read as far as it goes,
    // and blank slots are skipped.
    for (int ordinal = 19; ordinal <= 38 && ordinal < rs.fieldCount(); ++ordinal) {
        const QString codice = rs.text(ordinal).trimmed();
        if (!codice.isEmpty())
            codici << codice;
    }
    return codici;
}

// The single table a kind lists, when it lists one.
QString tabellaZoom(Zoom z)
{
    // Only kinds whose query reads a single table are named. The joined kinds get an empty name,
    // so colonnaDiTesto says no and their filter uses LIKE alone.
    switch (z) {
    case Zoom::Clienti: return QStringLiteral("clienti");
    case Zoom::Articolo: return QStringLiteral("articoli");
    case Zoom::Listino: return QStringLiteral("Listini");
    default: return QString();
    }
}

// True when the column holds text: only then does a text range select the same rows as LIKE (a
// number column of a converted file would fall outside any text range).
bool colonnaDiTesto(Database& db, const QString& table, const QString& column)
{
    // The declared type is judged by SQLite's rule for text affinity: it must contain CHAR, TEXT
    // or CLOB. A missing table or column gives false, which drops only the range, never the LIKE.
    if (table.isEmpty())
        return false;
    const Recordset rs = db.query(QStringLiteral("SELECT type FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE"),
                                  {table, column});
    if (rs.isEmpty())
        return false;
    const QString type = rs.at(0, 0).toString().toUpper();
    return type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("CLOB"));
}

// Every text starting with `prefix` (ASCII, case aside) lies in [da, a) under NOCASE. Only plain
// ASCII qualifies: NOCASE folds nothing else.
bool intervalloPrefisso(const QString& prefix, QString* da, QString* a)
{
    // The prefix must not be empty, because its last character is changed. Example: "Ro" gives da
    // "ro" and a "rp", and under NOCASE any value starting with "ro", in any case, sorts at or
    // above "ro" and below "rp". Control characters, and codes from 0x7e up, return false.
    for (const QChar c : prefix)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7e)
            return false;
    *da = prefix.toLower();
    *a = *da;
    (*a)[a->size() - 1] = QChar(a->at(a->size() - 1).unicode() + 1);
    // The range is only ever added beside the LIKE, which still decides each row.
    return true;
}

// Numbered placeholders starting at first: segnaposti(3, 2) gives "?3, ?4".
QString segnaposti(int first, int count)
{
    QStringList p;
    for (int i = 0; i < count; ++i)
        p << QStringLiteral("?%1").arg(first + i);
    return p.join(QStringLiteral(", "));
}

} // namespace

// Headings (English or Italian), widths and field names for a lookup kind. filtro turns on the
// prefix filter and ordinamento the sort by a chosen column; an unknown kind gives an empty layout
// with both off.
ZoomLayout layoutZoom(const QString& kind, bool inglese)
{
    ZoomLayout l;
    const QStringList codDesc = inglese ? QStringList{QStringLiteral("Code"), QStringLiteral("Description")}
                                        : QStringList{QStringLiteral("Codice"), QStringLiteral("Descrizione")};
    const QStringList codRag = inglese ? QStringList{QStringLiteral("Code"), QStringLiteral("Description")}
                                       : QStringList{QStringLiteral("Codice"), QStringLiteral("Ragione Sociale")};
    switch (tipoZoom(kind)) {
    case Zoom::Ditta:
        l.titoli = codRag;
        l.larghezze = {25, 75};
        l.campi = {QStringLiteral("Ditta"), QStringLiteral("ragSociale")};
        // Ditta, Agente and Stagione can be sorted but not filtered.
        l.ordinamento = true;
        break;
    case Zoom::Agente:
        l.titoli = codRag;
        l.larghezze = {25, 75};
        l.campi = {QStringLiteral("Agente"), QStringLiteral("ragioneSociale")};
        l.ordinamento = true;
        break;
    case Zoom::Stagione:
        l.titoli = codDesc;
        l.larghezze = {25, 75};
        l.campi = {QStringLiteral("CodStag"), QStringLiteral("Descrizione")};
        l.ordinamento = true;
        break;
    case Zoom::Clienti:
        l.titoli = inglese ? QStringList{QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Address"),
                                         QStringLiteral("Loc"), QStringLiteral("Region"), QStringLiteral("Nation")}
                           : QStringList{QStringLiteral("Codice"), QStringLiteral("Ragione Sociale"),
                                         QStringLiteral("Indirizzo"), QStringLiteral("Località"),
                                         QStringLiteral("Prov"), QStringLiteral("Stato")};
        l.larghezze = {8, 35, 30, 15, 5, 5};
        l.campi = {QStringLiteral("Conto"), QStringLiteral("RagioneSociale"), QStringLiteral("Indirizzo"),
                   QStringLiteral("Località"), QStringLiteral("Provincia"), QStringLiteral("Nazione")};
        l.filtro = l.ordinamento = true;
        break;
    case Zoom::Listino:
        l.titoli = codDesc;
        l.larghezze = {25, 75};
        l.campi = {QStringLiteral("Listino"), QStringLiteral("Descrizione")};
        l.filtro = l.ordinamento = true;
        break;
    case Zoom::Articolo:
        l.titoli = inglese ? QStringList{QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Family")}
                           : QStringList{QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("Famiglia")};
        l.larghezze = {15, 45, 40};
        l.campi = {QStringLiteral("Articolo"), QStringLiteral("Descrizione"), QStringLiteral("Famiglia")};
        l.filtro = l.ordinamento = true;
        break;
    // Consegna sets neither flag: its query is SELECT *, so it has no column list to filter or
    // sort by.
    case Zoom::Consegna:
        l.titoli = codDesc;
        l.larghezze = {25, 75};
        l.campi = {QStringLiteral("codConsegna"), QStringLiteral("Descrizione")};
        break;
    case Zoom::Colori:
        l.titoli = codDesc;
        l.larghezze = {25, 75};
        l.campi = {QStringLiteral("Colore"), QStringLiteral("Desc")};
        l.filtro = l.ordinamento = true;
        break;
    case Zoom::Nessuno:
        break;
    }
    return l;
}

// Fills the lookup state in g: headings, widths and fields from layoutZoom, then the recordset in
// gRsZoom, placed on its first row. It returns false only when the file cannot be opened; a
// failing query or an unknown kind still returns true with no rows. column picks both the filter
// column and the sort column, filter is the typed text, and a limite above zero caps the rows.
bool CaricaZoom(Globali& g, const QString& kind, int column, const QString& filter, const QString& articolo,
                QString* messaggio, int limite)
{
    const QString lower = kind.toLower();
    std::optional<Database> db = apriAnagrafica(g);
    if (!db) {
        imposta(messaggio, g.testo(QStringLiteral("Errore connessione database nel recupero informazioni ") + lower
                                       + QStringLiteral(" !"),
                                   QStringLiteral("Error in connecting database to retrieve data ") + lower
                                       + QStringLiteral(" !")));
        return false;
    }

    const Zoom z = tipoZoom(kind);
    const ZoomLayout layout = layoutZoom(kind, g.inglese());
    // The layout is stored before any query runs, so the headings show even when the query fails.
    g.gZoomTitoli = layout.titoli;
    g.gZoomLarghezze = layout.larghezze;
    g.gZoomCampi = layout.campi;

    QString sql;
    QVariantList params;
    switch (z) {
    case Zoom::Ditta:
        sql = QStringLiteral("SELECT ditta, ragsociale FROM ditte");
        break;
    case Zoom::Agente:
        sql = QStringLiteral("SELECT agente, ragionesociale FROM agenti WHERE ditta = ?1");
        params = {g.gDitta};
        break;
    case Zoom::Stagione:
        sql = QStringLiteral("SELECT Stagione.CodStag, Stagione.Descrizione FROM AgentiStagioni INNER JOIN Stagione"
                             " ON (AgentiStagioni.CodStag = Stagione.CodStag) AND (AgentiStagioni.Ditta = Stagione.CodDitta)"
                             " WHERE AgentiStagioni.Agente = ?1 AND AgentiStagioni.Ditta = ?2");
        params = {g.gAgente, g.gDitta};
        break;
    case Zoom::Clienti:
        sql = QStringLiteral("SELECT conto, ragionesociale, indirizzo, \"località\", provincia, nazione FROM clienti"
                             " WHERE ditta = ?1 AND agente = ?2");
        params = {g.gDitta, g.gAgente};
        break;
    case Zoom::Listino:
        sql = QStringLiteral("SELECT DISTINCT Listini.Listino, Listini.Descrizione FROM Listini"
                             " WHERE stagione = ?1 AND ditta = ?2");
        params = {g.gStagione, g.gDitta};
        break;
    case Zoom::Articolo:
        sql = QStringLiteral("SELECT articolo, descrizione, famiglia FROM articoli WHERE ditta = ?1 AND stagione = ?2");
        params = {g.gDitta, g.gStagione};
        break;
    case Zoom::Consegna:
        sql = QStringLiteral("SELECT * FROM consegna");
        break;
    case Zoom::Colori:
        // The article is stored trimmed in gValoreZoom, and that trimmed value is the one bound.
        g.gValoreZoom = articolo.trimmed();
        sql = QStringLiteral("SELECT Colori.colore, Colori.\"desc\" FROM VariantiTessuti INNER JOIN Colori"
                             " ON (VariantiTessuti.IdVariante = Colori.Colore) AND (VariantiTessuti.IdArticolo = Colori.Articolo)"
                             " AND (VariantiTessuti.IdDitta = Colori.Ditta)"
                             " WHERE VariantiTessuti.IdArticolo = ?1 AND VariantiTessuti.IdStagione = ?2");
        params = {g.gValoreZoom, g.gStagione};
        break;
    case Zoom::Nessuno:
        break;
    }

    Recordset rs;
    if (!sql.isEmpty()) {
        try {
            // The agent's list codes extend the WHERE with IN. Their placeholders continue after
            // those already bound: ?3 onward, after stagione and ditta.
            if (z == Zoom::Listino) {
                const QStringList listini = listiniAgente(*db, g);
                if (!listini.isEmpty()) {
                    sql += QStringLiteral(" AND Listini.Listino IN (") + segnaposti(params.size() + 1, listini.size())
                           + QStringLiteral(")");
                    for (const QString& l : listini)
                        params << l;
                }
            }
            const QStringList colonne = colonneSql(z);
            // Each kind with filtro set already has a WHERE, so the filter joins it with AND, and
            // a column out of range falls back to the first. The LIKE placeholder number is the
            // parameter count after the pattern is appended. The SQL ESCAPE '\' is the same
            // backslash that prefissoLike uses.
            if (layout.filtro && !filter.isEmpty()) {
                const int c = (column >= 0 && column < colonne.size()) ? column : 0;
                params << prefissoLike(filter);
                sql += QStringLiteral(" AND (") + colonne[c] + QStringLiteral(" LIKE ?") + QString::number(params.size())
                       + QStringLiteral(" ESCAPE '\\')");
                // LIKE reads every row of the list; a range on the same column lets an index hand it
                // only the rows that can start with the text.
                QString da, a;
                // The range applies only to a plain-ASCII filter on a text column of a
                // single-table kind. Its two placeholders follow the LIKE one: for Clienti, ditta
                // and agente are ?1 and ?2, the pattern ?3, da ?4 and a ?5.
                if (intervalloPrefisso(filter, &da, &a) && colonnaDiTesto(*db, tabellaZoom(z), layout.campi.at(c))) {
                    params << da << a;
                    sql += QStringLiteral(" AND ") + colonne[c] + QStringLiteral(" >= ?") + QString::number(params.size() - 1)
                           + QStringLiteral(" COLLATE NOCASE AND ") + colonne[c] + QStringLiteral(" < ?")
                           + QString::number(params.size()) + QStringLiteral(" COLLATE NOCASE");
                }
            }
            // Unlike the filter, a column out of range falls back to nothing here: there is no
            // sort, and -1 means unsorted.
            if (layout.ordinamento && column >= 0 && column < colonne.size()) {
                // By position: the select list is the layout's fields in order, and a bare name
                // could be ambiguous in the joins. Case is ignored, as the head office's engine does.
                sql += QStringLiteral(" ORDER BY ") + QString::number(column + 1) + QStringLiteral(" COLLATE NOCASE")
                       + (g.gOrdineAsc ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
                // The direction flips after every sorted load, whatever the column, so loading the
                // same sort twice alternates ascending and descending.
                g.gOrdineAsc = !g.gOrdineAsc;
            }
            // LIMIT comes last, after ORDER BY, as SQL requires.
            if (limite > 0)
                sql += QStringLiteral(" LIMIT ") + QString::number(limite);
            rs = db->query(sql, params);
        } catch (const DbError&) {
            // A lookup that cannot run shows its headings and no rows.
            rs = Recordset();
        }
    }
    // When no query ran or it failed, gRsZoom receives the empty recordset.
    g.gRsZoom = std::move(rs);
    g.gRsZoom.moveFirst();
    return true;
}

// Opens the master data read-only and registers like(). Both steps throw DbError, which the
// one-call wrappers below catch.
ConsultaAnagrafica::ConsultaAnagrafica(const Globali& g)
    : g(g)
    , m_db(g.fileAnagrafica(), Database::Mode::ReadOnly)
{
    registerLike(m_db);
}

// Returns the first column of the first row, or a null QVariant when there is none. Prepared
// statements are kept in m_istruzioni keyed by their SQL text, so a question repeated on the same
// object is prepared once.
QVariant ConsultaAnagrafica::primo(const QString& sql, const QVariantList& params)
{
    auto it = m_istruzioni.find(sql);
    if (it == m_istruzioni.end())
        it = m_istruzioni.emplace(sql, m_db.prepare(sql)).first;
    Statement& st = it->second;
    // Reset before binding, since a cached statement may still hold the previous call's position.
    st.reset();
    st.bindAll(params);
    const QVariant v = st.step() ? st.column(0) : QVariant();
    st.reset(); // no read left open between questions
    return v;
}

// Looks up the one text shown beside a code of a kind. An unknown kind, or a colour kind given no
// comma, returns an empty string without querying.
QString ConsultaAnagrafica::descrizione(const QString& code, const QString& kind)
{
    const QString lower = kind.toLower();
    // "article,colour" for the colour kinds.
    const qsizetype comma = code.indexOf(QLatin1Char(','));
    const QString art = comma < 0 ? code : code.left(comma);
    const QString col = comma < 0 ? QString() : code.mid(comma + 1);

    QString sql;
    QVariantList params;
    // Articles use the whole code, any comma included.
    if (lower == QLatin1String("articolo")) {
        sql = QStringLiteral("SELECT descrizione FROM articoli WHERE ditta = ?1 AND stagione = ?2 AND articolo = ?3");
        params = {g.gDitta, g.gStagione, code};
    } else if (lower == QLatin1String("cliente") || lower == QLatin1String("clienti")) {
        sql = QStringLiteral("SELECT ragionesociale FROM clienti WHERE ditta = ?1 AND agente = ?2");
        params = {g.gDitta, g.gAgente};
        // An empty code drops the conto test, so the first customer of the agent is returned;
        // Listino works the same way.
        if (!code.isEmpty()) {
            sql += QStringLiteral(" AND conto = ?3");
            params << code;
        }
    } else if (lower == QLatin1String("stagione")) {
        // A season code may exist in more than one enterprise: the current one's comes first.
        sql = QStringLiteral("SELECT Stagione.Descrizione FROM Stagione WHERE CodStag = ?1 ORDER BY (CodDitta = ?2) DESC");
        params = {code, g.gDitta};
    } else if (lower == QLatin1String("listino")) {
        sql = QStringLiteral("SELECT Listini.Descrizione FROM Listini WHERE stagione = ?1 AND ditta = ?2");
        params = {g.gStagione, g.gDitta};
        if (!code.isEmpty()) {
            sql += QStringLiteral(" AND listino = ?3");
            params << code;
        }
    } else if (lower == QLatin1String("consegna")) {
        // Delivery periods are found by description, and the stored reference date is returned
        // through dataVisibile.
        sql = QStringLiteral("SELECT dataRif FROM consegna WHERE Descrizione = ?1");
        params = {code};
    } else if (lower == QLatin1String("colore") || lower == QLatin1String("colori")) {
        if (comma < 0)
            return QString();
        sql = QStringLiteral("SELECT Colori.\"desc\" FROM VariantiTessuti INNER JOIN Colori"
                             " ON (VariantiTessuti.IdVariante = Colori.Colore) AND (VariantiTessuti.IdArticolo = Colori.Articolo)"
                             " AND (VariantiTessuti.IdDitta = Colori.Ditta)"
                             " WHERE VariantiTessuti.IdArticolo = ?1 AND VariantiTessuti.IdStagione = ?2"
                             " AND VariantiTessuti.IdVariante = ?3");
        params = {art, g.gStagione, col};
    } else if (lower == QLatin1String("varianti")) {
        if (comma < 0)
            return QString();
        // The season of a variant, found by colour and article alone.
        sql = QStringLiteral("SELECT IdStagione FROM VariantiTessuti WHERE IdVariante = ?1 AND IdArticolo = ?2");
        params = {col, art};
    } else {
        return QString();
    }

    // LIMIT 1 is added here so every branch reads at most one row; each distinct SQL text gets its
    // own cached statement.
    const QVariant v = primo(sql + QStringLiteral(" LIMIT 1"), params);
    const QString text = v.isNull() ? QString() : v.toString();
    return lower == QLatin1String("consegna") ? dataVisibile(text) : text;
}

// The list's unit price times quantita: a PrezzoEuro of 12.5 with quantita 4 gives 50.
double ConsultaAnagrafica::prezzo(const QString& ditta, const QString& articolo, const QString& listino,
                                  const QString& stagione, double quantita)
{
    const QVariant prezzo = primo(QStringLiteral("SELECT PrezzoEuro FROM Listini WHERE ditta = ?1 AND listino = ?2"
                                                 " AND articolo = ?3 AND stagione = ?4"),
                                  {ditta, listino, articolo, stagione});
    // No row, or a listed article without a price costs nothing rather than stopping the order.
    if (prezzo.isNull())
        return 0.0;
    // A price stored as text is parsed with valOf; any other type is read as a number.
    const double unitario = prezzo.typeId() == QMetaType::QString ? valOf(prezzo.toString()) : prezzo.toDouble();
    return unitario * quantita;
}

// Opens a fresh connection on every call, so nothing is cached between calls. A DbError from
// opening or querying gives an empty string and a message.
QString LeggiDescrizione(const Globali& g, const QString& code, const QString& kind, QString* messaggio)
{
    try {
        ConsultaAnagrafica consulta(g);
        return consulta.descrizione(code, kind);
    } catch (const DbError&) {
        const QString lower = kind.toLower();
        imposta(messaggio, g.testo(QStringLiteral("Errore connessione database nel recupero informazioni ") + lower
                                       + QStringLiteral(" !"),
                                   QStringLiteral("Database connection error in retrieving data ") + lower
                                       + QStringLiteral(" !")));
        return QString();
    }
}

// An error gives 0.0, like a missing price; only the message tells the two apart.
double LeggiPrezzo(const Globali& g, const QString& ditta, const QString& articolo, const QString& listino,
                   const QString& stagione, double quantita, QString* messaggio)
{
    try {
        ConsultaAnagrafica consulta(g);
        return consulta.prezzo(ditta, articolo, listino, stagione, quantita);
    } catch (const DbError&) {
        imposta(messaggio, g.testo(
            QStringLiteral("Errore connessione database Anagrafica (Operazione: lettura dati prezzo articolo)"),
            QStringLiteral("Database connection error (Operation: product price reading from database Anagrafica)")));
        return 0.0;
    }
}

// nullopt with a message means the file or the query failed; nullopt with the message untouched
// means no customer of the current enterprise has that account. The query filters by enterprise
// and account only, not by agent.
std::optional<DatiCliente> CaricaDatiCliente(const Globali& g, const QString& conto, QString* messaggio)
{
    const QString errore = g.testo(
        QStringLiteral("Errore connessione database Settaggi (Operazione: lettura dati anagrafica cliente)"),
        QStringLiteral("Database connection error (Operation: customer data reading)"));
    std::optional<Database> db = apriAnagrafica(g);
    if (!db) {
        imposta(messaggio, errore);
        return std::nullopt;
    }
    Recordset rs;
    try {
        rs = db->query(QStringLiteral("SELECT * FROM clienti WHERE ditta = ?1 AND conto = ?2 LIMIT 1"), {g.gDitta, conto});
    } catch (const DbError&) {
        imposta(messaggio, errore);
        return std::nullopt;
    }
    if (rs.isEmpty())
        return std::nullopt;
    // A head-office file may lack a column; its box then stays empty.
    auto campo = [&rs](const char* name) {
        const int i = rs.fieldIndex(QString::fromUtf8(name));
        return i < 0 ? QString() : rs.text(i);
    };
    // Each field is taken by column name, so the order of the table's columns does not matter
    // here.
    DatiCliente d;
    d.indirizzo = campo("indirizzo");
    d.localita = campo("località");
    d.cap = campo("cap");
    d.zona = campo("zona");
    d.provincia = campo("provincia");
    d.nazione = campo("nazione");
    d.descPagamento = campo("DescPagamento");
    d.piva = campo("piva");
    d.descPorto = campo("DescPorto");
    d.descSpedizioniere = campo("DescSpedizioniere");
    d.banca = campo("banca");
    d.telefono = campo("telefono");
    d.fax = campo("fax");
    d.abi = campo("abi");
    d.cab = campo("cab");
    d.codiceFiscale = campo("CodiceFiscale");
    d.codPagamento = campo("CodPagamento");
    d.ragioneSociale = campo("ragionesociale");
    return d;
}

namespace {

// The size type of an article joined with its names. An article code may exist in several
// enterprises or seasons: the row of the current ones is taken first.
Recordset rigaTaglie(Database& db, const Globali& g, const QString& articolo)
{
    // SELECT * puts Taglie's columns first, so Taglie.DITTA is at ordinal 0 and size k's name at
    // ordinal k+2. Each ORDER BY term is 1 or 0, sorted descending: a row of the current
    // enterprise comes before others, and within it one of the current season.
    return db.query(QStringLiteral("SELECT * FROM Taglie INNER JOIN Articoli"
                                   " ON (Taglie.TIPOTAG = Articoli.TipoTaglia) AND (Taglie.DITTA = Articoli.Ditta)"
                                   " WHERE Articoli.Articolo = ?1"
                                   " ORDER BY (Articoli.Ditta = ?2) DESC, (Articoli.Stagione = ?3) DESC LIMIT 1"),
                    {articolo, g.gDitta, g.gStagione});
}

// The per-article availability flags, with size k's flag at ordinal k+2 as in Taglie; the row of
// ditta, the enterprise of the size row, is preferred.
Recordset rigaArticoliTaglie(Database& db, const QString& articolo, const QString& ditta)
{
    return db.query(QStringLiteral("SELECT * FROM ArticoliTaglie INNER JOIN Articoli"
                                   " ON (ArticoliTaglie.ARTICOLO = Articoli.Articolo) AND (ArticoliTaglie.DITTA = Articoli.Ditta)"
                                   " WHERE Articoli.Articolo = ?1 ORDER BY (ArticoliTaglie.DITTA = ?2) DESC LIMIT 1"),
                    {articolo, ditta});
}

QString dittaRiga(const Recordset& rs)
{
    return rs.text(0); // Taglie.DITTA comes first
}

} // namespace

// Which of the twenty sizes can be ordered. Every size stays true when CaricaTaglie fails.
// gPrimaTaglia is saved and put back because CaricaTaglie rewrites it.
std::array<bool, 20> taglieOrdinabili(Globali& g, const QString& articolo)
{
    std::array<bool, 20> disponibile;
    disponibile.fill(true);
    const int primaTaglia = g.gPrimaTaglia;
    const TaglieArticolo t = CaricaTaglie(g, articolo);
    g.gPrimaTaglia = primaTaglia;
    if (t.esito)
        disponibile = t.disponibile;
    return disponibile;
}

// Names and availability of up to twenty sizes; esito is true on success, and on failure messaggio
// says why. With an ArticoliTaglie row, a named size is available only when vero accepts its flag;
// without one, every named size is available. Unnamed sizes leave their entries in nomi and
// disponibile unchanged.
TaglieArticolo CaricaTaglie(Globali& g, const QString& articolo)
{
    TaglieArticolo t;
    // gPrimaTaglia stays 1 unless an available size is found, and so on every failure path.
    g.gPrimaTaglia = 1;
    const QString errore = g.testo(QStringLiteral("Errore connessione database "), QStringLiteral("Connection database error "));
    std::optional<Database> db = apriAnagrafica(g);
    if (!db) {
        t.messaggio = errore;
        return t;
    }
    Recordset taglie, limiti;
    try {
        taglie = rigaTaglie(*db, g, articolo);
        if (taglie.isEmpty()) {
            t.messaggio = g.testo(QStringLiteral("Nessuna taglia per l'articolo o articolo non valido (Cod. ") + articolo
                                      + QStringLiteral(") !"),
                                  QStringLiteral("No size for the product or invalid product (Code ") + articolo
                                      + QStringLiteral(") !"));
            return t;
        }
        // The limits row is looked up for the enterprise of the size row found, so both rows
        // belong to one enterprise.
        limiti = rigaArticoliTaglie(*db, articolo, dittaRiga(taglie));
    } catch (const DbError&) {
        t.messaggio = errore;
        return t;
    }

    t.conArticoliTaglie = !limiti.isEmpty();
    bool qualcuna = false;
    for (int k = 1; k <= 20; ++k) {
        QString nome;
        if (!nomeTaglia(taglie, k + 2, &nome))
            continue;
        t.nomi[k - 1] = nome;
        // A limits row too short to hold a size's flag counts that size as unavailable.
        const bool disponibile = !t.conArticoliTaglie || (k + 2 < limiti.fieldCount() && vero(limiti.value(k + 2)));
        t.disponibile[k - 1] = disponibile;
        if (disponibile && !qualcuna) {
            // Set once, from the first available size: when sizes 1 and 2 are blank or unavailable
            // and size 3 is available, gPrimaTaglia becomes 4.
            g.gPrimaTaglia = k + 1;
            qualcuna = true;
        }
    }
    // A limits row that allows no named size is a failure. Without a limits row, even an article
    // with no named size succeeds.
    if (t.conArticoliTaglie && !qualcuna) {
        t.messaggio = g.testo(QStringLiteral("Nessuna taglia per l'articolo selezionato!"),
                              QStringLiteral("No size for the selected product!"));
        return t;
    }
    t.esito = true;
    return t;
}

// The connection is opened once and kept for the object's life; when opening fails, every call
// reports a connection error.
TaglieStampa::TaglieStampa(const Globali& g) : m_db(apriAnagrafica(g)) {}
TaglieStampa::~TaglieStampa() = default;

// Loads up to thirteen size names for printing. false covers three cases: an error and a missing
// size row, each with a message, and a size type equal to the one already loaded, with the message
// untouched and gTaglieStampa kept.
bool TaglieStampa::CaricaTaglieStampa(const Globali& g, const QString& articolo, QString* messaggio)
{
    Database* db = m_db ? &*m_db : nullptr;
    if (!db) {
        imposta(messaggio, g.testo(QStringLiteral("Errore connessione database "), QStringLiteral("Connection database error ")));
        return false;
    }
    Recordset taglie;
    try {
        taglie = rigaTaglie(*db, g, articolo);
    } catch (const DbError&) {
        imposta(messaggio, g.testo(QStringLiteral("Errore connessione database "), QStringLiteral("Connection database error ")));
        return false;
    }
    if (taglie.isEmpty()) {
        imposta(messaggio, g.testo(QStringLiteral("Nessuna taglia per l'articolo selezionato!"),
                                   QStringLiteral("No size for the selected product!")));
        return false;
    }
    const QString tipo = taglie.text(QStringLiteral("tipotag"));
    if (tipo == gTipoTaglia)
        return false; // the names already loaded are this size type's
    // The type is recorded before the names are read, so a later call for an article of this type
    // skips the reload.
    gTipoTaglia = tipo;
    gTaglieStampa = QStringList();
    // The list always has sixteen entries. Only the first thirteen are filled, trimmed, from
    // ordinals 3 to 15; the rest stay empty.
    for (int i = 0; i < 16; ++i)
        gTaglieStampa << QString();
    for (int k = 1; k <= 13; ++k) {
        const int ordinal = k + 2;
        if (ordinal < taglie.fieldCount())
            gTaglieStampa[k - 1] = taglie.text(ordinal).trimmed();
    }
    return true;
}

// Text listing an article's sizes, e.g. "  Sizes:  S L" when S and L are the only named sizes the
// limits row flags. A failed open or query gives an empty string, and a missing size row gives
// just the no-size text.
QString MostraTaglie(const Globali& g, const QString& articolo)
{
    const QString nessuna = g.testo(QStringLiteral(" Nessuna taglia"), QStringLiteral(" No size"));
    std::optional<Database> db = apriAnagrafica(g);
    if (!db)
        return QString();
    Recordset taglie, limiti;
    try {
        taglie = rigaTaglie(*db, g, articolo);
        if (taglie.isEmpty())
            return nessuna;
        limiti = rigaArticoliTaglie(*db, articolo, dittaRiga(taglie));
    } catch (const DbError&) {
        return QString();
    }
    QString testo = g.testo(QStringLiteral("  Taglie: "), QStringLiteral("  Sizes: "));
    bool qualcuna = false;
    for (int k = 1; k <= 20; ++k) {
        QString nome;
        if (!nomeTaglia(taglie, k + 2, &nome))
            continue;
        // Without a limits row every named size is shown untrimmed; with one, only flagged sizes
        // are shown, trimmed.
        if (limiti.isEmpty()) {
            testo += QLatin1Char(' ') + nome;
        } else if (k + 2 < limiti.fieldCount() && vero(limiti.value(k + 2))) {
            testo += QLatin1Char(' ') + nome.trimmed();
            qualcuna = true;
        }
    }
    // The no-size text is added only when a limits row exists and flags nothing. With no limits
    // row and no named size, only the heading remains.
    if (!limiti.isEmpty() && !qualcuna)
        testo += nessuna;
    return testo;
}

// Reads the description of the current enterprise, agent or season. The kind is checked before the
// file is opened, so an unknown kind costs no connection. trovata is set whenever a row exists,
// even if its value is null, in which case testo is empty.
DescrizioneSettaggio CaricaDescrizioneSettaggio(const Globali& g, const QString& kind)
{
    DescrizioneSettaggio d;
    const QString lower = kind.toLower();
    const QString errore = g.testo(QStringLiteral("Errore connessione database (Operazione: lettura settaggi) "),
                                   QStringLiteral("Database Connection Error  (Operation: settings read) "));
    const QString nonTrovata = g.testo(QStringLiteral("Errore caricamento ") + kind + QStringLiteral(" !"),
                                       QStringLiteral("Loading Error ") + kind + QStringLiteral("!"));
    QString sql;
    QVariantList params;
    if (lower == QLatin1String("ditta")) {
        sql = QStringLiteral("SELECT ragSociale FROM ditte WHERE Ditta = ?1");
        params = {g.gDitta};
    } else if (lower == QLatin1String("agente")) {
        sql = QStringLiteral("SELECT Agenti.RagioneSociale FROM Agenti WHERE Agenti.Ditta = ?1 AND Agenti.Agente = ?2");
        params = {g.gDitta, g.gAgente};
    } else if (lower == QLatin1String("stagione")) {
        sql = QStringLiteral("SELECT descrizione FROM stagione WHERE codDitta = ?1 AND codstag = ?2");
        params = {g.gDitta, g.gStagione};
    } else {
        d.messaggio = nonTrovata;
        return d;
    }
    std::optional<Database> db = apriAnagrafica(g);
    if (!db) {
        d.messaggio = errore;
        return d;
    }
    try {
        // A one-off statement, not cached, since each call opens its own connection.
        Statement st = db->prepare(sql);
        st.bindAll(params);
        if (!st.step()) {
            d.messaggio = nonTrovata;
            return d;
        }
        const QVariant v = st.column(0);
        d.trovata = true;
        d.testo = v.isNull() ? QString() : v.toString();
    } catch (const DbError&) {
        d.messaggio = errore;
    }
    return d;
}

// Keeps in agenti only the rows whose trimmed, lowercased code equals agente's and deletes every
// other row, in one transaction that is committed only after all deletes have run.
bool RiduciAgenti(const Globali& g, const QString& agente, QString* messaggio)
{
    const QString nonTrovato = g.testo(QStringLiteral("Errore nella ricerca dei dati agente (Fase di install)!"),
                                       QStringLiteral("Error in looking for the agent data (Install fase)!"));
    std::optional<Database> db = apriAnagrafica(g, Database::Mode::ReadWrite);
    if (!db) {
        imposta(messaggio, g.testo(QStringLiteral("Errore connessione database nel recupero informazioni agenti !"),
                                   QStringLiteral("Error in connecting database to retrieve data agenti !")));
        return false;
    }
    // Codes are compared trimmed and without case, so " ab01 " keeps a row holding "AB01".
    const QString scelto = agente.trimmed().toLower();
    try {
        Database::Transaction tr(*db);
        const Recordset rs = db->query(QStringLiteral("SELECT rowid, agente FROM agenti ORDER BY agente"));
        QVector<qlonglong> altri;
        bool trovato = false;
        // A row with a null code can never match, so it is among those deleted; several rows
        // matching the chosen code are all kept.
        for (int r = 0; r < rs.recordCount(); ++r) {
            const QVariant codice = rs.at(r, 1);
            if (!codice.isNull() && codice.toString().trimmed().toLower() == scelto)
                trovato = true;
            else
                altri << rs.at(r, 0).toLongLong();
        }
        // Check before deleting: an agent missing from the table must not cost the others.
        if (!trovato) {
            imposta(messaggio, nonTrovato);
            return false;
        }
        // Rows are deleted by the rowids collected in the scan, so the comparison above decides
        // exactly which rows go.
        Statement del = db->prepare(QStringLiteral("DELETE FROM agenti WHERE rowid = ?1"));
        for (const qlonglong id : altri)
            del.execute({id});
        // The commit is reached only after every delete succeeded. A DbError skips it and is
        // reported with the not-found message.
        tr.commit();
        return true;
    } catch (const DbError&) {
        imposta(messaggio, nonTrovato);
        return false;
    }
}
