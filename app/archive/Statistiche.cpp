#include "archive/Statistiche.h"

#include "data/Database.h"
#include "data/FileUtil.h"
#include "data/Globali.h"
#include "data/Ordini.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <cmath>

namespace {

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

// An order header the rows are joined to: number, enterprise, season and customer must all match.
struct Testata
{
    std::string ditta;
    std::string cliente;
    QString descCliente;
    bool valida = false;
    int gruppo = -1; // by customer: the customer's entry, found once per order
};

struct Gruppo
{
    RigaStatistica riga;
    double prezzo = 0;
    std::string descrizione; // the smallest of the rows' own descriptions, for a fixed choice
    sqlite3_int64 primaRiga = 0; // by customer: the row whose order header names the customer
    double resto = 0;            // by customer: what the running value lost to rounding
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

// A statement of our own over the connection's handle: the season's rows are read as raw bytes,
// without a QVariant per field.
class Lettura
{
public:
    Lettura(Database& db, const QString& sql, const QVariantList& par)
    {
        const QByteArray testo = sql.toUtf8();
        if (sqlite3_prepare_v2(db.handle(), testo.constData(), static_cast<int>(testo.size()), &m_st, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db.handle())), sqlite3_errcode(db.handle()));
        for (int i = 0; i < par.size(); ++i) {
            const QByteArray v = par[i].toString().toUtf8();
            sqlite3_bind_text(m_st, i + 1, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        }
        m_db = db.handle();
    }
    ~Lettura() { sqlite3_finalize(m_st); }
    Lettura(const Lettura&) = delete;
    Lettura& operator=(const Lettura&) = delete;

    bool passo()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)), rc);
        return false;
    }
    std::string_view testo(int i) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(m_st, i))) : std::string_view();
    }
    QString qtesto(int i) const
    {
        const std::string_view v = testo(i);
        return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
    }
    double numero(int i) const { return sqlite3_column_double(m_st, i); }
    sqlite3_int64 intero(int i) const { return sqlite3_column_int64(m_st, i); }
    bool nullo(int i) const { return sqlite3_column_type(m_st, i) == SQLITE_NULL; }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
};

// An order number as an index, -1 when it is not a plain number of at most 6 digits.
int indiceOrdine(std::string_view n)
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

// Val of a stored quantity: plain digits directly, anything else as Val reads it.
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

} // namespace

RisultatoStatistica CaricaStatistiche(const Globali& g, ModoStatistica modo, const FiltriStatistica& f,
                                      const QString& colonna, bool discendente)
{
    // The rows are read once and summed here: a join and a grouping in SQL cost several times more
    // on a season of hundreds of thousands of rows.
    RisultatoStatistica r;
    const bool articoli = modo == ModoStatistica::Articolo;
    QVector<Gruppo> gruppi;
    {
        Database db(g.fileOrdini(), Database::Mode::ReadOnly);
        // The slim index reads faster through the page cache; the wide table, when the file has no
        // index, is cheaper mapped than copied page by page.
        const bool conIndice = haIndiceStatistiche(db);
        if (!conIndice)
            db.execute(QStringLiteral("PRAGMA mmap_size = 1073741824"));
        // Headers by number: plain six-digit numbers through a table of positions, any other in a map.
        std::vector<Testata> testate;
        std::vector<int> perNumero(1000000, -1);
        std::unordered_map<std::string, Testata> altre;
        {
            Lettura st(db,
                       QStringLiteral("SELECT NETT_RIFORDINE, Ditta, NETT_CLIENTE, Desc_Cliente FROM ORDNETT "
                                      "WHERE NETT_STAGIONE = ?1 AND (")
                           + condizioneStati(f) + QLatin1Char(')'),
                       {f.stagione});
            while (st.passo()) {
                const std::string_view n = st.testo(0);
                const int i = indiceOrdine(n);
                if (i >= 0) {
                    perNumero[static_cast<std::size_t>(i)] = static_cast<int>(testate.size());
                    testate.emplace_back();
                }
                Testata& t = i >= 0 ? testate.back() : altre[std::string(n)];
                t.ditta = std::string(st.testo(1));
                t.cliente = std::string(st.testo(2));
                if (!articoli)
                    t.descCliente = st.qtesto(3);
                t.valida = true;
            }
        }

        QVariantList par{f.stagione, DataANumero(f.inizio), DataANumero(f.fine)};
        // Only the columns the ranking needs; through the covering index when the file has it, else
        // one straight scan of the table (the planner's other indexes cost more on a whole season).
        QString sql = QStringLiteral("SELECT NETT_RIFORDINE, Ditta, NETT_CLIENTE, NETC_PREZZO, TOTALEQTA")
            + (articoli ? QStringLiteral(", NETC_ARTICOLO, DESC_ART") : QStringLiteral(", rowid"))
            + (conIndice ? QStringLiteral(" FROM ORDNETC INDEXED BY ORDNETC_statistiche")
                                       : QStringLiteral(" FROM ORDNETC NOT INDEXED"))
            + QStringLiteral(" WHERE NETT_STAGIONE = ?1 AND NETT_DATARIFORDINE >= ?2 AND NETT_DATARIFORDINE <= ?3");
        auto filtro = [&](const std::optional<QString>& v, const char* colonnaFiltro) {
            if (!v)
                return;
            par << *v;
            sql += QStringLiteral(" AND %1 = ?%2").arg(QString::fromLatin1(colonnaFiltro)).arg(par.size());
        };
        filtro(f.articolo, "NETC_ARTICOLO");
        filtro(f.cliente, "NETT_CLIENTE");
        filtro(f.colore, "NETC_COLORE");
        Lettura st(db, sql, par);

        std::vector<bool> contato(perNumero.size(), false);
        std::unordered_set<std::string> contateAltre;
        int ordini = 0;
        IndiceGruppi indice; // group key -> position in gruppi
        std::string chiave;
        while (st.passo()) {
            const std::string_view numero = st.testo(0);
            const int i = indiceOrdine(numero);
            Testata* t = nullptr;
            if (i >= 0) {
                const int k = perNumero[static_cast<std::size_t>(i)];
                t = k >= 0 ? &testate[static_cast<std::size_t>(k)] : nullptr;
            } else {
                const auto it = altre.find(std::string(numero));
                t = it == altre.end() ? nullptr : &it->second;
            }
            if (!t || !t->valida)
                continue;
            const std::string_view cliente = st.testo(2);
            if (t->ditta != st.testo(1) || t->cliente != cliente)
                continue;
            if (i >= 0) {
                if (!contato[static_cast<std::size_t>(i)]) {
                    contato[static_cast<std::size_t>(i)] = true;
                    ++ordini;
                }
            } else if (contateAltre.emplace(numero).second) {
                ++ordini;
            }
            const double prezzo = st.numero(3);
            const double q = quantita(st.testo(4));
            int posto = articoli ? -1 : t->gruppo;
            if (posto < 0) {
                if (articoli) {
                    // One entry per price an article was sold at.
                    chiave.assign(st.testo(5));
                    chiave.push_back('\0');
                    if (!st.nullo(3))
                        chiave.append(reinterpret_cast<const char*>(&prezzo), sizeof prezzo);
                } else {
                    chiave.assign(cliente);
                }
                const std::size_t h = IndiceGruppi::hash(chiave);
                posto = indice.trova(chiave, h);
                if (posto < 0) {
                    Gruppo nuovo;
                    nuovo.riga.codice = articoli ? st.qtesto(5) : st.qtesto(2);
                    if (articoli)
                        nuovo.descrizione = std::string(st.testo(6));
                    nuovo.prezzo = prezzo;
                    nuovo.primaRiga = std::numeric_limits<sqlite3_int64>::max();
                    posto = indice.aggiungi(chiave, h);
                    gruppi.push_back(std::move(nuovo));
                }
                if (!articoli)
                    t->gruppo = posto;
            }
            Gruppo& gr = gruppi[posto];
            gr.riga.quantita += q;
            if (articoli) {
                const std::string_view desc = st.testo(6);
                if (desc < gr.descrizione)
                    gr.descrizione = std::string(desc);
            } else {
                // Compensated, so that the value does not depend on the order the rows are read in.
                const double x = q * prezzo;
                const double somma = gr.riga.valore + x;
                gr.resto += std::fabs(gr.riga.valore) >= std::fabs(x) ? (gr.riga.valore - somma) + x
                                                                      : (x - somma) + gr.riga.valore;
                gr.riga.valore = somma;
                // The customer's name as its earliest written row's order has it, whatever the
                // order the rows are read in.
                const sqlite3_int64 riga = st.intero(5);
                if (riga < gr.primaRiga) {
                    gr.primaRiga = riga;
                    gr.riga.descrizione = t->descCliente;
                }
            }
        }
        r.ordini = ordini;
    }
    for (Gruppo& gr : gruppi) {
        if (articoli) {
            gr.riga.valore = gr.riga.quantita * gr.prezzo;
            gr.riga.descrizione = QString::fromStdString(gr.descrizione);
        } else {
            gr.riga.valore += gr.resto;
        }
    }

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
        chiave = f.perPrezzo ? Chiave::Valore : Chiave::Quantita;
        discendente = true;
    }
    auto pari = [](const Gruppo& a, const Gruppo& b) {
        if (a.riga.codice != b.riga.codice)
            return a.riga.codice < b.riga.codice;
        return a.prezzo < b.prezzo;
    };
    std::sort(gruppi.begin(), gruppi.end(), [&](const Gruppo& a, const Gruppo& b) {
        int c = 0;
        switch (chiave) {
        case Chiave::Nessuna: break;
        case Chiave::Codice: c = QString::compare(a.riga.codice, b.riga.codice); break;
        case Chiave::Descrizione: c = QString::compare(a.riga.descrizione, b.riga.descrizione); break;
        case Chiave::Quantita: c = a.riga.quantita < b.riga.quantita ? -1 : (a.riga.quantita > b.riga.quantita ? 1 : 0); break;
        case Chiave::Valore: c = a.riga.valore < b.riga.valore ? -1 : (a.riga.valore > b.riga.valore ? 1 : 0); break;
        }
        if (c != 0)
            return discendente ? c > 0 : c < 0;
        return pari(a, b);
    });
    r.righe.reserve(gruppi.size());
    for (Gruppo& gr : gruppi) {
        if (articoli)
            gr.riga.codice = gr.riga.codice.toUpper();
        r.totaleQuantita += std::llround(gr.riga.quantita);
        r.totaleValore += gr.riga.valore;
        r.righe.push_back(std::move(gr.riga));
    }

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
