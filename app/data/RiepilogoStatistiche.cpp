#include "data/RiepilogoStatistiche.h"

#include "data/Database.h"
#include "data/Lettura.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace RiepilogoStatistiche {

namespace {

// Records are read by season and date, in the order of the rankings' index on ORDNETC, and found by
// order number when an order changes. Marks carry no uniqueness constraint: a conflict policy of the
// statement that writes ORDNETC would otherwise reach the triggers' own inserts.
const char* const kTabelle = R"(
CREATE TABLE STAT_RIEPILOGO (NETT_STAGIONE TEXT, NETT_DATARIFORDINE TEXT, NETT_RIFORDINE TEXT,
                             Ditta TEXT, NETT_CLIENTE TEXT, RIGHE BLOB);
CREATE INDEX STAT_RIEPILOGO_lettura ON STAT_RIEPILOGO (NETT_STAGIONE, NETT_DATARIFORDINE, NETT_RIFORDINE,
                                                       Ditta, NETT_CLIENTE);
CREATE INDEX STAT_RIEPILOGO_ordine ON STAT_RIEPILOGO (NETT_RIFORDINE);
CREATE TABLE STAT_DA_RIFARE (NETT_RIFORDINE TEXT);
CREATE INDEX STAT_DA_RIFARE_ordine ON STAT_DA_RIFARE (NETT_RIFORDINE);
CREATE TABLE STAT_TESTI (id INTEGER PRIMARY KEY, valore);
)";

// Everything of the summary, whatever another program left under its names: dropping the tables
// drops whatever indexes and triggers hang on them too.
const char* const kTogli = R"(
DROP TRIGGER IF EXISTS STAT_ORDNETC_inserita;
DROP TRIGGER IF EXISTS STAT_ORDNETC_cambiata;
DROP TRIGGER IF EXISTS STAT_ORDNETC_tolta;
DROP TABLE IF EXISTS STAT_RIEPILOGO;
DROP TABLE IF EXISTS STAT_DA_RIFARE;
DROP TABLE IF EXISTS STAT_TESTI;
DROP INDEX IF EXISTS STAT_RIEPILOGO_lettura;
DROP INDEX IF EXISTS STAT_RIEPILOGO_ordine;
DROP INDEX IF EXISTS STAT_DA_RIFARE_ordine;
)";

// The statements that mark the order of the row `riga` (NEW or OLD) and drop its record. `IS`
// rather than `=`, so that a row without a number still marks its order.
QString segna(const char* riga)
{
    return QStringLiteral("INSERT INTO STAT_DA_RIFARE (NETT_RIFORDINE) SELECT %1.NETT_RIFORDINE WHERE NOT EXISTS "
                          "(SELECT 1 FROM STAT_DA_RIFARE WHERE NETT_RIFORDINE IS %1.NETT_RIFORDINE); "
                          "DELETE FROM STAT_RIEPILOGO WHERE NETT_RIFORDINE IS %1.NETT_RIFORDINE; ")
        .arg(QLatin1String(riga));
}

QString trigger()
{
    return QStringLiteral("CREATE TRIGGER STAT_ORDNETC_inserita AFTER INSERT ON ORDNETC BEGIN %1END; "
                          "CREATE TRIGGER STAT_ORDNETC_cambiata AFTER UPDATE ON ORDNETC BEGIN %2%1END; "
                          "CREATE TRIGGER STAT_ORDNETC_tolta AFTER DELETE ON ORDNETC BEGIN %2END;")
        .arg(segna("NEW"), segna("OLD"));
}

// What a record is made of, in the order of the rankings' index: rows with the same first five
// fields in a row form one record.
const char* const kCampiRighe = "NETT_STAGIONE, NETT_DATARIFORDINE, NETT_RIFORDINE, Ditta, NETT_CLIENTE, NETC_ARTICOLO, "
                                "NETC_COLORE, NETC_PREZZO, TOTALEQTA, DESC_ART, rowid";
enum Campo { Stagione, Data, Numero, Ditta, Cliente, Articolo, Colore, Prezzo, Quantita, Descrizione, Riga };
constexpr int kCampiChiave = 5;

// A field's type and bytes, as the dictionary tells one stored value from another.
std::string impronta(const Lettura& l, int i)
{
    std::string k(1, static_cast<char>(l.tipo(i)));
    switch (l.tipo(i)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = l.intero(i);
        k.append(reinterpret_cast<const char*>(&v), sizeof v);
        break;
    }
    case SQLITE_FLOAT: {
        const double v = l.numero(i);
        k.append(reinterpret_cast<const char*>(&v), sizeof v);
        break;
    }
    case SQLITE_BLOB: k.append(l.dati(i)); break;
    default: k.append(l.testo(i)); break;
    }
    return k;
}

// The texts records name, each once; the dictionary only grows.
class Dizionario
{
public:
    explicit Dizionario(Database& db) : m_aggiungi(db, QStringLiteral("INSERT INTO STAT_TESTI (id, valore) VALUES (?1, ?2)"))
    {
        Lettura l(db, QStringLiteral("SELECT id, valore FROM STAT_TESTI"));
        while (l.passo()) {
            const auto id = static_cast<std::uint32_t>(l.intero(0));
            m_ids.emplace(impronta(l, 1), id);
            m_prossimo = std::max(m_prossimo, id + 1);
        }
    }
    // The id of field `i` of the row `r` is on, 0 for a missing value.
    std::uint32_t id(const Lettura& r, int i)
    {
        if (r.nullo(i))
            return 0;
        auto [it, nuovo] = m_ids.try_emplace(impronta(r, i), m_prossimo);
        if (nuovo) {
            m_aggiungi.lega(1, static_cast<sqlite3_int64>(m_prossimo++));
            m_aggiungi.lega(2, r.valore(i));
            m_aggiungi.esegui();
        }
        return it->second;
    }

private:
    Lettura m_aggiungi;
    std::unordered_map<std::string, std::uint32_t> m_ids;
    std::uint32_t m_prossimo = 1;
};

void varint(std::string& b, std::uint64_t v)
{
    while (v >= 0x80) {
        b.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    b.push_back(static_cast<char>(v));
}

void doppio(std::string& b, double d)
{
    const auto v = std::bit_cast<std::uint64_t>(d);
    for (int s = 0; s < 64; s += 8)
        b.push_back(static_cast<char>((v >> s) & 0xFF));
}

// Whole quantities, the usual case, take a byte or two.
bool quantitaIntera(double q)
{
    return q >= 0 && q < 9007199254740992.0 && std::floor(q) == q && !std::signbit(q);
}

enum Segni : unsigned char { kSenzaPrezzo = 1, kQuantitaIntera = 2 };

// Writes one record per run of rows with the same key, the rows read sorted by key.
class Compositore
{
public:
    explicit Compositore(Database& db)
        : m_testi(db),
          m_scrivi(db, QStringLiteral("INSERT INTO STAT_RIEPILOGO (NETT_STAGIONE, NETT_DATARIFORDINE, NETT_RIFORDINE, Ditta, "
                                      "NETT_CLIENTE, RIGHE) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"))
    {
    }
    ~Compositore() { libera(); }
    Compositore(const Compositore&) = delete;
    Compositore& operator=(const Compositore&) = delete;

    void riempi(Lettura& r)
    {
        while (r.passo()) {
            // Rows without a season or a date are never in a ranking.
            if (r.nullo(Stagione) || r.nullo(Data))
                continue;
            if (!stessaChiave(r)) {
                scrivi();
                for (int i = 0; i < kCampiChiave; ++i)
                    m_chiave[i] = sqlite3_value_dup(r.valore(i));
                m_righe.assign(1, static_cast<char>(kVersione));
                m_riga = 0;
            }
            const bool senzaPrezzo = r.nullo(Prezzo);
            const double q = quantita(r.testo(Quantita));
            varint(m_righe, m_testi.id(r, Articolo));
            varint(m_righe, m_testi.id(r, Colore));
            varint(m_righe, m_testi.id(r, Descrizione));
            m_righe.push_back(static_cast<char>((senzaPrezzo ? kSenzaPrezzo : 0) | (quantitaIntera(q) ? kQuantitaIntera : 0)));
            if (!senzaPrezzo)
                doppio(m_righe, r.numero(Prezzo));
            if (quantitaIntera(q))
                varint(m_righe, static_cast<std::uint64_t>(q));
            else
                doppio(m_righe, q);
            const std::int64_t riga = r.intero(Riga);
            const std::int64_t d = riga - m_riga;
            varint(m_righe, (static_cast<std::uint64_t>(d) << 1) ^ static_cast<std::uint64_t>(d >> 63));
            m_riga = riga;
        }
        scrivi();
    }

private:
    // The row continues the record: its key fields hold the same types and bytes.
    bool stessaChiave(const Lettura& r) const
    {
        if (!m_chiave[0])
            return false;
        for (int i = 0; i < kCampiChiave; ++i) {
            sqlite3_value* v = m_chiave[i];
            const int tipo = sqlite3_value_type(v);
            if (r.tipo(i) != tipo)
                return false;
            switch (tipo) {
            case SQLITE_NULL: break;
            case SQLITE_INTEGER:
                if (r.intero(i) != sqlite3_value_int64(v))
                    return false;
                break;
            case SQLITE_FLOAT:
                if (std::bit_cast<std::uint64_t>(r.numero(i)) != std::bit_cast<std::uint64_t>(sqlite3_value_double(v)))
                    return false;
                break;
            case SQLITE_BLOB: {
                const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
                const std::string_view b(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
                if (r.dati(i) != b)
                    return false;
                break;
            }
            default: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                const std::string_view t(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
                if (r.testo(i) != t)
                    return false;
                break;
            }
            }
        }
        return true;
    }

    void scrivi()
    {
        if (!m_chiave[0])
            return;
        for (int i = 0; i < kCampiChiave; ++i)
            m_scrivi.lega(i + 1, m_chiave[i]);
        m_scrivi.legaDati(kCampiChiave + 1, m_righe);
        m_scrivi.esegui();
        libera();
    }

    void libera()
    {
        for (sqlite3_value*& v : m_chiave) {
            sqlite3_value_free(v);
            v = nullptr;
        }
    }

    Dizionario m_testi;
    Lettura m_scrivi;
    sqlite3_value* m_chiave[kCampiChiave] = {};
    std::string m_righe;
    std::int64_t m_riga = 0;
};

QString righe(const char* dove)
{
    return QStringLiteral("SELECT %1 FROM ORDNETC %2 ORDER BY %1").arg(QLatin1String(kCampiRighe), QLatin1String(dove));
}

// ORDNETC as this program writes it: plain text fields compared byte by byte, which the summary's
// own fields and filters repeat. A table converted with other types or collations keeps being read
// row by row.
bool comeScritto(Database& db)
{
    if (db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'ORDNETC' AND "
                                 "sql NOT LIKE '%COLLATE%'"))
            .toInt()
        != 1)
        return false;
    Recordset rs = db.query(QStringLiteral("SELECT name, upper(type) FROM pragma_table_info('ORDNETC')"));
    int testi = 0;
    for (const QVector<QVariant>& r : rs.rows()) {
        const QString nome = r[0].toString(), tipo = r[1].toString();
        if (nome.compare(QLatin1String("NETC_PREZZO"), Qt::CaseInsensitive) == 0) {
            if (tipo != QLatin1String("REAL"))
                return false;
        } else if (QStringList{QStringLiteral("NETT_STAGIONE"), QStringLiteral("NETT_DATARIFORDINE"),
                               QStringLiteral("NETT_RIFORDINE"), QStringLiteral("Ditta"), QStringLiteral("NETT_CLIENTE"),
                               QStringLiteral("NETC_ARTICOLO"), QStringLiteral("NETC_COLORE"), QStringLiteral("TOTALEQTA"),
                               QStringLiteral("DESC_ART")}
                       .contains(nome, Qt::CaseInsensitive)) {
            if (tipo != QLatin1String("TEXT"))
                return false;
            ++testi;
        }
    }
    return testi == 9;
}

bool ciSonoSegnati(Database& db)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM STAT_DA_RIFARE LIMIT 1")).isNull();
}

struct Oggetto
{
    QString tipo, nome, tabella, sql;
    bool operator==(const Oggetto&) const = default;
};

// The summary's objects exactly as this program creates them, read back from a scratch database:
// SQLite keeps each statement's text as written, so a file's copy compares byte for byte.
const QVector<Oggetto>& propri()
{
    static const QVector<Oggetto> oggetti = [] {
        Database prova(QStringLiteral(":memory:"), Database::Mode::Create);
        prova.executeScript(QStringLiteral("CREATE TABLE ORDNETC (NETT_RIFORDINE TEXT)"));
        prova.executeScript(QString::fromLatin1(kTabelle));
        prova.executeScript(trigger());
        QVector<Oggetto> v;
        const Recordset rs = prova.query(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name <> 'ORDNETC'"));
        for (const QVector<QVariant>& r : rs.rows())
            v.push_back({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()});
        return v;
    }();
    return oggetti;
}

} // namespace

bool presente(Database& db)
{
    // Names alone would trust a same-named object with another body: every object under the
    // summary's names, and every trigger on the tables it watches, must be the program's own.
    const Recordset rs = db.query(QStringLiteral(
        "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name LIKE 'STAT\\_%' ESCAPE '\\' "
        "OR (type = 'trigger' AND (tbl_name LIKE 'ORDNETC' OR tbl_name LIKE 'STAT\\_%' ESCAPE '\\'))"));
    const QVector<Oggetto>& attesi = propri();
    if (rs.recordCount() != attesi.size())
        return false;
    for (const QVector<QVariant>& r : rs.rows()) {
        const Oggetto o{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()};
        if (!attesi.contains(o))
            return false;
    }
    return true;
}

void prepara(Database& db)
{
    try {
        if (presente(db) && testiSani(db)) {
            aggiorna(db);
            return;
        }
        // Rebuilt from nothing. A table this program did not write keeps no summary, and no
        // trigger of it is left behind to fail another program's writes.
        Database::Transaction tx(db);
        db.executeScript(QString::fromLatin1(kTogli));
        if (comeScritto(db)) {
            db.executeScript(QString::fromLatin1(kTabelle));
            db.executeScript(trigger());
            Compositore c(db);
            Lettura l(db, righe(""));
            c.riempi(l);
        }
        tx.commit();
    } catch (const DbError&) {
        // Read-only, busy or damaged: the rankings read the rows themselves.
    }
}

bool proprio(const QString& tipo, const QString& nome, const QString& tabella, const QString& sql)
{
    return propri().contains(Oggetto{tipo, nome, tabella, sql});
}

bool testiSani(Database& db)
{
    // Ids are handed out from 1 without gaps; the readers size their tables by the largest.
    return db.scalar(QStringLiteral("SELECT coalesce(min(id), 1) >= 1 AND coalesce(max(id), 0) <= count(*) FROM STAT_TESTI"))
               .toInt()
        == 1;
}

void aggiorna(Database& db)
{
    // Most calls find nothing to do: they take no write lock then.
    if (!ciSonoSegnati(db))
        return;
    Database::Transaction tx(db);
    std::vector<sqlite3_value*> numeri;
    struct Libera
    {
        std::vector<sqlite3_value*>& v;
        ~Libera()
        {
            for (sqlite3_value* x : v)
                sqlite3_value_free(x);
        }
    } libera{numeri};
    {
        Lettura l(db, QStringLiteral("SELECT DISTINCT NETT_RIFORDINE FROM STAT_DA_RIFARE"));
        while (l.passo())
            numeri.push_back(sqlite3_value_dup(l.valore(0)));
    }
    if (numeri.empty())
        return;
    {
        Compositore c(db);
        Lettura togli(db, QStringLiteral("DELETE FROM STAT_RIEPILOGO WHERE NETT_RIFORDINE IS ?1"));
        Lettura l(db, righe("WHERE NETT_RIFORDINE IS ?1"));
        for (sqlite3_value* n : numeri) {
            togli.lega(1, n);
            togli.esegui();
            l.lega(1, n);
            c.riempi(l);
            l.riparti();
        }
    }
    db.execute(QStringLiteral("DELETE FROM STAT_DA_RIFARE"));
    tx.commit();
}

void aggiornaSeSiPuo(Database& db) noexcept
{
    try {
        if (presente(db))
            aggiorna(db);
    } catch (...) {
        // The orders stay marked; the rankings read them from their rows.
    }
}

double quantita(std::string_view t)
{
    if (!t.empty() && t.size() <= 9) {
        long v = 0;
        bool cifre = true;
        for (char c : t) {
            if (c < '0' || c > '9') {
                cifre = false;
                break;
            }
            v = v * 10 + (c - '0');
        }
        if (cifre)
            return static_cast<double>(v);
    }
    return valOf(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
}

Voci::Voci(std::string_view blob)
    : m_p(reinterpret_cast<const unsigned char*>(blob.data())), m_fine(m_p + blob.size())
{
    m_integra = !blob.empty() && *m_p == kVersione;
    if (m_integra)
        ++m_p;
}

bool Voci::varint(std::uint64_t& v)
{
    v = 0;
    for (int s = 0; s < 64; s += 7) {
        if (m_p == m_fine)
            return false;
        const unsigned char b = *m_p++;
        v |= static_cast<std::uint64_t>(b & 0x7F) << s;
        if (!(b & 0x80))
            return true;
    }
    return false;
}

bool Voci::doppio(double& v)
{
    if (m_fine - m_p < 8)
        return false;
    std::uint64_t x = 0;
    for (int s = 0; s < 64; s += 8)
        x |= static_cast<std::uint64_t>(*m_p++) << s;
    v = std::bit_cast<double>(x);
    return true;
}

bool Voci::prossima(Voce& v)
{
    if (!m_integra || m_p == m_fine)
        return false;
    std::uint64_t a = 0, c = 0, d = 0, q = 0, r = 0;
    bool ok = varint(a) && varint(c) && varint(d) && m_p != m_fine;
    if (ok) {
        const unsigned char segni = *m_p++;
        v.senzaPrezzo = segni & kSenzaPrezzo;
        v.prezzo = 0;
        ok = (v.senzaPrezzo || doppio(v.prezzo));
        if (ok && (segni & kQuantitaIntera)) {
            ok = varint(q);
            v.quantita = static_cast<double>(q);
        } else if (ok) {
            ok = doppio(v.quantita);
        }
        ok = ok && varint(r) && a <= UINT32_MAX && c <= UINT32_MAX && d <= UINT32_MAX;
    }
    if (!ok) {
        m_integra = false;
        return false;
    }
    v.articolo = static_cast<std::uint32_t>(a);
    v.colore = static_cast<std::uint32_t>(c);
    v.descrizione = static_cast<std::uint32_t>(d);
    m_riga += static_cast<std::int64_t>((r >> 1) ^ (~(r & 1) + 1));
    v.riga = m_riga;
    return true;
}

} // namespace RiepilogoStatistiche
