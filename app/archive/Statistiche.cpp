#include "archive/Statistiche.h"

#include "data/Database.h"
#include "data/FileUtil.h"
#include "data/Globali.h"
#include "data/Lettura.h"
#include "data/Ordini.h"
#include "data/RiepilogoStatistiche.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <cmath>

namespace {

namespace Riep = RiepilogoStatistiche;

// The states asked for, as a condition on ORDNETT.
QString condizioneStati(const FiltriStatistica& f)
{
    QStringList stati;
    if (f.sospesi)
        stati << QStringLiteral("( InviaAVelmar=false and flagparziale=true)");
    if (f.inviati)
        stati << QStringLiteral("( InviaAVelmar=false and flagparziale=false )");
    if (f.daInviare)
        stati << QStringLiteral("( InviaAVelmar=true and flagparziale=false )");
    return stati.isEmpty() ? QStringLiteral("0") : stati.join(QStringLiteral(" or "));
}

// Beyond this many orders changed since the summary was last brought up to date, one straight read
// of the season's rows is cheaper than reading each changed order on its own.
constexpr int kMassimoSegnati = 2000;

// An order header the rows are joined to: number, enterprise, season and customer must all match.
struct Testata
{
    std::string ditta;
    std::string cliente;
    QString descCliente;
};

// The headers of the season in the states asked for, by number: plain six-digit numbers through a
// table of positions, any other in a map.
class Testate
{
public:
    Testate(Database& db, const FiltriStatistica& f, bool conNomi) : m_perNumero(1000000, -1)
    {
        Lettura st(db,
                   QStringLiteral("SELECT NETT_RIFORDINE, Ditta, NETT_CLIENTE, Desc_Cliente FROM ORDNETT "
                                  "WHERE NETT_STAGIONE = ?1 AND (")
                       + condizioneStati(f) + QLatin1Char(')'),
                   {f.stagione});
        while (st.passo()) {
            const std::string_view n = st.testo(0);
            const int i = indice(n);
            const int k = static_cast<int>(m_testate.size());
            if (i >= 0)
                m_perNumero[static_cast<std::size_t>(i)] = k;
            else
                m_altre[std::string(n)] = k;
            m_testate.push_back({std::string(st.testo(1)), std::string(st.testo(2)), conNomi ? st.qtesto(3) : QString()});
        }
    }

    // The header a row of order `numero` for `ditta` and `cliente` belongs to, else -1.
    int trova(std::string_view numero, std::string_view ditta, std::string_view cliente) const
    {
        const int i = indice(numero);
        int k = -1;
        if (i >= 0) {
            k = m_perNumero[static_cast<std::size_t>(i)];
        } else {
            const auto it = m_altre.find(std::string(numero));
            k = it == m_altre.end() ? -1 : it->second;
        }
        if (k < 0)
            return -1;
        const Testata& t = m_testate[static_cast<std::size_t>(k)];
        return t.ditta == ditta && t.cliente == cliente ? k : -1;
    }
    const Testata& operator[](int k) const { return m_testate[static_cast<std::size_t>(k)]; }
    int size() const { return static_cast<int>(m_testate.size()); }

private:
    // An order number as an index, -1 when it is not a plain number of at most 6 digits.
    static int indice(std::string_view n)
    {
        if (n.empty() || n.size() > 6)
            return -1;
        int v = 0;
        for (char c : n) {
            if (c < '0' || c > '9')
                return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    }

    std::vector<Testata> m_testate;
    std::vector<int> m_perNumero;
    std::unordered_map<std::string, int> m_altre;
};

struct Gruppo
{
    RigaStatistica riga;
    double prezzo = 0;
    bool senzaPrezzo = false;
    std::string descrizione; // the smallest of the rows' own descriptions, for a fixed choice
    sqlite3_int64 primaRiga = std::numeric_limits<sqlite3_int64>::max(); // by customer: the row whose header names it
    double resto = 0; // by customer: what the running value lost to rounding
};

// Group keys to positions, probed in line in a power-of-two table: one look-up per row of a
// season is far cheaper than in a node-based map.
class IndiceGruppi
{
public:
    IndiceGruppi() : m_posti(1024, -1) {}

    static std::size_t hash(std::string_view k) { return std::hash<std::string_view>{}(k); }

    // The position of `k`, else -1.
    int trova(std::string_view k, std::size_t h) const
    {
        const std::size_t maschera = m_posti.size() - 1;
        for (std::size_t s = h & maschera;; s = (s + 1) & maschera) {
            const int p = m_posti[s];
            if (p < 0)
                return -1;
            if (m_hash[static_cast<std::size_t>(p)] == h && m_chiavi[static_cast<std::size_t>(p)] == k)
                return p;
        }
    }
    // Adds `k`, not yet there, at the next position and returns it.
    int aggiungi(std::string_view k, std::size_t h)
    {
        const int p = static_cast<int>(m_chiavi.size());
        m_chiavi.emplace_back(k);
        m_hash.push_back(h);
        if (m_chiavi.size() * 2 > m_posti.size()) {
            m_posti.assign(m_posti.size() * 2, -1);
            for (int i = 0; i <= p; ++i)
                metti(i);
        } else {
            metti(p);
        }
        return p;
    }
    const std::string& chiave(int p) const { return m_chiavi[static_cast<std::size_t>(p)]; }

private:
    void metti(int p)
    {
        const std::size_t maschera = m_posti.size() - 1;
        std::size_t s = m_hash[static_cast<std::size_t>(p)] & maschera;
        while (m_posti[s] >= 0)
            s = (s + 1) & maschera;
        m_posti[s] = p;
    }

    std::vector<int> m_posti;
    std::vector<std::string> m_chiavi;
    std::vector<std::size_t> m_hash;
};

// The running ranking, whichever way its rows are read: from the summary or from ORDNETC. Product
// codes are numbered by their bytes, so that a code is one entry either way (a missing code reads
// as an empty one, as the rows give it).
class Classifica
{
public:
    Classifica(const Testate& testate, bool articoli)
        : m_testate(testate), m_articoli(articoli), m_contato(static_cast<std::size_t>(testate.size()), false),
          m_gruppoDi(static_cast<std::size_t>(testate.size()), -1)
    {
    }

    // The header a row of order `numero` for `ditta` and `cliente` belongs to, else -1.
    int testata(std::string_view numero, std::string_view ditta, std::string_view cliente) const
    {
        return m_testate.trova(numero, ditta, cliente);
    }

    // The number a product code goes by.
    int codice(std::string_view articolo)
    {
        const std::size_t h = IndiceGruppi::hash(articolo);
        int c = m_codici.trova(articolo, h);
        if (c < 0) {
            c = m_codici.aggiungi(articolo, h);
            m_prezzi.emplace_back();
        }
        return c;
    }

    // A row of header `k`: the order counts once, the row adds to its product at its price.
    void articolo(int k, int codice, std::string_view desc, double prezzo, bool senzaPrezzo, double q)
    {
        conta(k);
        // One entry per price an article was sold at.
        const std::uint64_t bit = senzaPrezzo ? 0 : std::bit_cast<std::uint64_t>(prezzo);
        int posto = -1;
        for (const Prezzo& p : m_prezzi[static_cast<std::size_t>(codice)])
            if (p.senza == senzaPrezzo && p.bit == bit) {
                posto = p.posto;
                break;
            }
        if (posto < 0) {
            Gruppo nuovo;
            const std::string& c = m_codici.chiave(codice);
            nuovo.riga.codice = QString::fromUtf8(c.data(), static_cast<qsizetype>(c.size()));
            nuovo.descrizione = std::string(desc);
            nuovo.prezzo = senzaPrezzo ? 0 : prezzo;
            nuovo.senzaPrezzo = senzaPrezzo;
            posto = static_cast<int>(m_gruppi.size());
            m_gruppi.push_back(std::move(nuovo));
            m_prezzi[static_cast<std::size_t>(codice)].push_back({bit, senzaPrezzo, posto});
        }
        Gruppo& gr = m_gruppi[posto];
        gr.riga.quantita += q;
        if (desc < gr.descrizione)
            gr.descrizione = std::string(desc);
    }

    // A row of header `k` to the customer's entry.
    void cliente(int k, double prezzo, double q, sqlite3_int64 riga)
    {
        conta(k);
        int& posto = m_gruppoDi[static_cast<std::size_t>(k)];
        if (posto < 0) {
            const std::string& cliente = m_testate[k].cliente;
            const std::size_t h = IndiceGruppi::hash(cliente);
            posto = m_clienti.trova(cliente, h);
            if (posto < 0) {
                posto = m_clienti.aggiungi(cliente, h);
                Gruppo nuovo;
                nuovo.riga.codice = QString::fromStdString(cliente);
                m_gruppi.push_back(std::move(nuovo));
            }
        }
        Gruppo& gr = m_gruppi[posto];
        gr.riga.quantita += q;
        // Compensated, so that the value does not depend on the order the rows are read in.
        const double x = q * prezzo;
        const double somma = gr.riga.valore + x;
        gr.resto += std::fabs(gr.riga.valore) >= std::fabs(x) ? (gr.riga.valore - somma) + x : (x - somma) + gr.riga.valore;
        gr.riga.valore = somma;
        // The customer's name as its earliest written row's order has it, whatever the order the
        // rows are read in.
        if (riga < gr.primaRiga) {
            gr.primaRiga = riga;
            gr.riga.descrizione = m_testate[k].descCliente;
        }
    }

    RisultatoStatistica risultato()
    {
        RisultatoStatistica r;
        r.ordini = m_ordini;
        r.righe.reserve(static_cast<qsizetype>(m_gruppi.size()));
        for (Gruppo& gr : m_gruppi) {
            if (m_articoli) {
                gr.riga.valore = gr.riga.quantita * gr.prezzo;
                gr.riga.descrizione = QString::fromStdString(gr.descrizione);
            } else {
                gr.riga.valore += gr.resto;
            }
            gr.riga.prezzo = gr.prezzo;
            gr.riga.senzaPrezzo = gr.senzaPrezzo;
            gr.riga.codiceOrdine = gr.riga.codice;
            gr.riga.descrizioneOrdine = gr.riga.descrizione;
            if (m_articoli)
                gr.riga.codice = gr.riga.codice.toUpper();
            r.righe.push_back(std::move(gr.riga));
        }
        return r;
    }

private:
    struct Prezzo
    {
        std::uint64_t bit;
        bool senza;
        int posto;
    };

    void conta(int k)
    {
        if (!m_contato[static_cast<std::size_t>(k)]) {
            m_contato[static_cast<std::size_t>(k)] = true;
            ++m_ordini;
        }
    }

    const Testate& m_testate;
    bool m_articoli;
    std::vector<bool> m_contato;
    std::vector<int> m_gruppoDi; // by customer: the header's entry, found once per order
    int m_ordini = 0;
    std::vector<Gruppo> m_gruppi;
    IndiceGruppi m_codici;                     // by product: code -> its number
    std::vector<std::vector<Prezzo>> m_prezzi; // by product: the code's prices and their entries
    IndiceGruppi m_clienti;                    // by customer: code -> entry
};

// The rows of ORDNETC that `st` reads (number, enterprise, customer, price, quantity, then code and
// description or rowid) into the ranking.
void leggiRighe(Lettura& st, Classifica& c, bool articoli)
{
    while (st.passo()) {
        const int k = c.testata(st.testo(0), st.testo(1), st.testo(2));
        if (k < 0)
            continue;
        const double q = Riep::quantita(st.testo(4));
        if (articoli)
            c.articolo(k, c.codice(st.testo(5)), st.testo(6), st.numero(3), st.nullo(3), q);
        else
            c.cliente(k, st.numero(3), q, st.intero(5));
    }
}

// The summary's dictionary: texts by id, and which id a filter's text has.
class Testi
{
public:
    explicit Testi(Database& db)
    {
        // Ids are positions in a table: one stray large id must not size it.
        if (!Riep::testiSani(db))
            throw DbError(QStringLiteral("STAT_TESTI"), SQLITE_CORRUPT);
        const auto massimo = db.scalar(QStringLiteral("SELECT coalesce(max(id), 0) FROM STAT_TESTI")).toLongLong();
        m_testi.resize(static_cast<std::size_t>(massimo) + 1);
        m_testo.resize(static_cast<std::size_t>(massimo) + 1, false);
        Lettura l(db, QStringLiteral("SELECT id, typeof(valore) = 'text', valore FROM STAT_TESTI"));
        while (l.passo()) {
            const sqlite3_int64 id = l.intero(0);
            if (id < 1 || id > massimo)
                throw DbError(QStringLiteral("STAT_TESTI"), SQLITE_CORRUPT);
            m_testi[static_cast<std::size_t>(id)] = std::string(l.testo(2));
            m_testo[static_cast<std::size_t>(id)] = l.intero(1) != 0;
        }
    }
    std::size_t size() const { return m_testi.size(); }
    const std::string& operator[](std::uint32_t id) const { return m_testi[id]; }
    // The id of the text `v` as a filter compares it; none when no row has it (0 is a missing
    // value, which an equality never matches).
    std::optional<std::uint32_t> id(const std::optional<QString>& v) const
    {
        const QByteArray b = v->toUtf8();
        const std::string_view t(b.constData(), static_cast<std::size_t>(b.size()));
        for (std::size_t i = 1; i < m_testi.size(); ++i)
            if (m_testo[i] && m_testi[i] == t)
                return static_cast<std::uint32_t>(i);
        return std::nullopt;
    }

private:
    std::vector<std::string> m_testi;
    std::vector<bool> m_testo;
};

// The read of ORDNETC's rows a ranking needs, from whichever source: only the columns it sums.
struct Richiesta
{
    QString campi;
    QString condizioni;
    QVariantList par;
    QString sql(const QString& fonte) const
    {
        return QStringLiteral("SELECT ") + campi + QStringLiteral(" FROM ") + fonte + QStringLiteral(" WHERE ") + condizioni;
    }
};

// The ranking from the summary, with the orders marked since it was written read from their rows.
// False when it cannot answer alone (too many marked orders, a record in another format): the
// caller then reads the season's rows.
bool dalRiepilogo(Database& db, const FiltriStatistica& f, const Richiesta& righe, Classifica& c, bool articoli)
{
    if (db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM STAT_DA_RIFARE LIMIT %1)").arg(kMassimoSegnati + 1))
            .toInt()
        > kMassimoSegnati)
        return false;
    const Testi testi(db);
    // No filter; a filter on a text no row holds, which no id (not even a missing value's) matches.
    const std::uint32_t nessuno = std::numeric_limits<std::uint32_t>::max();
    const std::uint32_t introvabile = nessuno - 1;
    const std::uint32_t articolo = f.articolo ? testi.id(f.articolo).value_or(introvabile) : nessuno;
    const std::uint32_t colore = f.colore ? testi.id(f.colore).value_or(introvabile) : nessuno;
    std::vector<int> codici(testi.size(), -1);
    {
        QVariantList p{f.stagione, DataANumero(f.inizio), DataANumero(f.fine)};
        QString sql = QStringLiteral("SELECT NETT_RIFORDINE, Ditta, NETT_CLIENTE, RIGHE FROM STAT_RIEPILOGO INDEXED BY "
                                     "STAT_RIEPILOGO_lettura WHERE NETT_STAGIONE = ?1 AND NETT_DATARIFORDINE >= ?2 AND "
                                     "NETT_DATARIFORDINE <= ?3");
        if (f.cliente) {
            p << *f.cliente;
            sql += QStringLiteral(" AND NETT_CLIENTE = ?4");
        }
        Lettura r(db, sql, p);
        Riep::Voce v;
        while (r.passo()) {
            const int k = c.testata(r.testo(0), r.testo(1), r.testo(2));
            if (k < 0)
                continue;
            Riep::Voci voci(r.dati(3));
            while (voci.prossima(v)) {
                if (v.articolo >= testi.size() || v.descrizione >= testi.size() || v.colore >= testi.size())
                    return false;
                if ((articolo != nessuno && v.articolo != articolo) || (colore != nessuno && v.colore != colore))
                    continue;
                if (articoli) {
                    int& codice = codici[v.articolo];
                    if (codice < 0)
                        codice = c.codice(testi[v.articolo]);
                    c.articolo(k, codice, testi[v.descrizione], v.prezzo, v.senzaPrezzo, v.quantita);
                } else {
                    c.cliente(k, v.prezzo, v.quantita, v.riga);
                }
            }
            if (!voci.integra())
                return false;
        }
    }
    // The marked orders, each through its number: the marks drive the loop.
    Lettura st(db, righe.sql(QStringLiteral("STAT_DA_RIFARE d CROSS JOIN ORDNETC c ON c.NETT_RIFORDINE IS d.NETT_RIFORDINE")),
               righe.par);
    leggiRighe(st, c, articoli);
    return true;
}

// One read of the whole statistics, in a single snapshot of the file.
class Istantanea
{
public:
    explicit Istantanea(Database& db) : m_db(db) { m_db.execute(QStringLiteral("BEGIN")); }
    ~Istantanea() { sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr); }
    Istantanea(const Istantanea&) = delete;
    Istantanea& operator=(const Istantanea&) = delete;

private:
    Database& m_db;
};

} // namespace

RisultatoStatistica CaricaStatistiche(const Globali& g, ModoStatistica modo, const FiltriStatistica& f,
                                      const QString& colonna, bool discendente)
{
    // The rows are summed here: a join and a grouping in SQL cost several times more on a season of
    // hundreds of thousands of rows. The summary answers when the file has it.
    const bool articoli = modo == ModoStatistica::Articolo;
    RisultatoStatistica r;
    {
        Database db(g.fileOrdini(), Database::Mode::ReadOnly);
        // The slim index reads faster through the page cache; the wide table, when the file has no
        // index, is cheaper mapped than copied page by page.
        const bool conIndice = haIndiceStatistiche(db);
        if (!conIndice)
            db.execute(QStringLiteral("PRAGMA mmap_size = 1073741824"));
        const Istantanea istantanea(db);
        const Testate testate(db, f, !articoli);

        Richiesta righe;
        righe.campi = QStringLiteral("c.NETT_RIFORDINE, c.Ditta, c.NETT_CLIENTE, c.NETC_PREZZO, c.TOTALEQTA")
            + (articoli ? QStringLiteral(", c.NETC_ARTICOLO, c.DESC_ART") : QStringLiteral(", c.rowid"));
        righe.condizioni = QStringLiteral("c.NETT_STAGIONE = ?1 AND c.NETT_DATARIFORDINE >= ?2 AND c.NETT_DATARIFORDINE <= ?3");
        righe.par = {f.stagione, DataANumero(f.inizio), DataANumero(f.fine)};
        auto filtro = [&](const std::optional<QString>& v, const char* colonnaFiltro) {
            if (!v)
                return;
            righe.par << *v;
            righe.condizioni += QStringLiteral(" AND c.%1 = ?%2").arg(QString::fromLatin1(colonnaFiltro)).arg(righe.par.size());
        };
        filtro(f.articolo, "NETC_ARTICOLO");
        filtro(f.cliente, "NETT_CLIENTE");
        filtro(f.colore, "NETC_COLORE");

        std::optional<Classifica> c;
        if (Riep::presente(db)) {
            try {
                c.emplace(testate, articoli);
                if (!dalRiepilogo(db, f, righe, *c, articoli))
                    c.reset();
            } catch (const DbError&) {
                // A damaged summary: the rows answer.
                c.reset();
            }
        }
        if (!c) {
            // One straight read of the season: the planner's other indexes cost more on all of it.
            c.emplace(testate, articoli);
            Lettura st(db, righe.sql(conIndice ? QStringLiteral("ORDNETC c INDEXED BY ORDNETC_statistiche")
                                               : QStringLiteral("ORDNETC c NOT INDEXED")),
                       righe.par);
            leggiRighe(st, *c, articoli);
        }
        r = c->risultato();
    }
    OrdinaStatistica(r, f.perPrezzo, colonna, discendente);

    // Descriptions from the master data, one prepared look-up for all the rows.
    try {
        Database an(g.fileAnagrafica(), Database::Mode::ReadOnly);
        Statement st = articoli ? an.prepare(QStringLiteral("SELECT descrizione FROM articoli WHERE ditta = ?1 AND stagione = ?2 "
                                                            "AND articolo = ?3"))
                                : an.prepare(QStringLiteral("SELECT ragionesociale FROM clienti WHERE ditta = ?1 AND agente = ?2 "
                                                            "AND conto = ?3"));
        QHash<QString, QString> viste;
        for (RigaStatistica& riga : r.righe) {
            auto it = viste.constFind(riga.codice);
            if (it == viste.constEnd()) {
                st.reset();
                st.bind(1, g.gDitta);
                st.bind(2, articoli ? f.stagione : g.gAgente);
                st.bind(3, riga.codice);
                it = viste.insert(riga.codice, st.step() ? st.column(0).toString() : QString());
            }
            if (!it->isEmpty())
                riga.descrizione = *it;
        }
    } catch (const DbError&) {
        // Without the master data the orders' own descriptions stand.
    }
    return r;
}

void OrdinaStatistica(RisultatoStatistica& r, bool perPrezzo, const QString& colonna, bool discendente)
{
    // The order asked for: a heading's column (ascending or descending), else the biggest first.
    // Equal values keep a fixed order (code, then price) so that a ranking reads the same twice.
    enum class Chiave { Nessuna, Codice, Descrizione, Quantita, Valore } chiave = Chiave::Nessuna;
    if (colonna == QLatin1String("1"))
        chiave = Chiave::Codice;
    else if (colonna == QLatin1String("2"))
        chiave = Chiave::Descrizione;
    else if (colonna == QLatin1String("4"))
        chiave = Chiave::Quantita;
    else if (colonna == QLatin1String("5"))
        chiave = Chiave::Valore;
    else if (colonna.isEmpty()) {
        chiave = perPrezzo ? Chiave::Valore : Chiave::Quantita;
        discendente = true;
    }
    auto pari = [](const RigaStatistica& a, const RigaStatistica& b) {
        if (a.codiceOrdine != b.codiceOrdine)
            return a.codiceOrdine < b.codiceOrdine;
        if (a.prezzo != b.prezzo)
            return a.prezzo < b.prezzo;
        return a.senzaPrezzo < b.senzaPrezzo;
    };
    auto confronta = [](double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); };
    std::sort(r.righe.begin(), r.righe.end(), [&](const RigaStatistica& a, const RigaStatistica& b) {
        int c = 0;
        switch (chiave) {
        case Chiave::Nessuna: break;
        case Chiave::Codice: c = QString::compare(a.codiceOrdine, b.codiceOrdine); break;
        case Chiave::Descrizione: c = QString::compare(a.descrizioneOrdine, b.descrizioneOrdine); break;
        case Chiave::Quantita: c = confronta(a.quantita, b.quantita); break;
        case Chiave::Valore: c = confronta(a.valore, b.valore); break;
        }
        if (c != 0)
            return discendente ? c > 0 : c < 0;
        return pari(a, b);
    });
    // Summed in the order shown, so a re-sort gives the very figures a new query would.
    r.totaleQuantita = 0;
    r.totaleValore = 0;
    for (const RigaStatistica& x : r.righe) {
        r.totaleQuantita += std::llround(x.quantita);
        r.totaleValore += x.valore;
    }
}

namespace {

QString campoCsv(QString s)
{
    // A text a spreadsheet would take for a formula (=, +, -, @, or a tab or carriage return
    // before one) is written after an apostrophe, quoted, so that it opens as the text it is.
    static const QString iniziFormula = QStringLiteral("=+-@\t\r");
    const bool formula = !s.isEmpty() && iniziFormula.contains(s.front());
    if (formula)
        s.prepend(QLatin1Char('\''));
    if (formula || s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n'))
        || s.contains(QLatin1Char('\r'))) {
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    }
    return s;
}

QString numeroCsv(double v, int decimali)
{
    return QString::number(v, 'f', decimali).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

bool EsportaCsv(const QString& path, const QStringList& intestazioni, const RisultatoStatistica& r, int righe,
                QString* errore)
{
    QStringList linee;
    QStringList h;
    for (const QString& t : intestazioni)
        h << campoCsv(t);
    linee << h.join(QLatin1Char(';'));
    const int n = std::min<int>(righe, static_cast<int>(r.righe.size()));
    for (int i = 0; i < n; ++i) {
        const RigaStatistica& x = r.righe[i];
        const double media = r.ordini > 0 ? x.quantita / r.ordini : 0;
        linee << QStringList{QString::number(i + 1), campoCsv(x.codice), campoCsv(x.descrizione), numeroCsv(media, 2),
                             numeroCsv(x.quantita, 0), numeroCsv(x.valore, 2)}
                     .join(QLatin1Char(';'));
    }
    // The byte-order mark lets the spreadsheet recognise UTF-8.
    QByteArray dati("\xEF\xBB\xBF");
    dati += linee.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    return FileUtil::writeReplacing(path, dati, errore);
}
