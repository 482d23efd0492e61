/*
 * Builds the outgoing package by copying order headers, their rows and their notes from the order
 * database into a package database, and later marks the copied orders as sent. PreparaOrdini reads
 * the pending headers inside one read transaction and writes each header. It then uses a Copiatore
 * to copy that order's rows and notes by order number, and it commits the package only when at
 * least one order was copied. The order numbers it returns are what SegnaOrdiniInviati marks, and
 * ordiniSegnabili lets the caller check beforehand that this write will be allowed. Source columns
 * are matched by name without regard to case.
 */
#include "sync/Pacchetto.h"

#include "data/Database.h"

#include <QHash>

#include <sqlite3.h>

#include <cmath>
#include <vector>

namespace Pacchetto {

namespace {

const QStringList& colonneTestata()
{
    // These are the header columns written to the package, in this order; PreparaOrdini appends
    // the two flags after them.
    static const QStringList c = {
        QStringLiteral("Ditta"), QStringLiteral("NETT_CLIENTE"), QStringLiteral("NETT_STAGIONE"),
        QStringLiteral("NETT_RIFORDINE"), QStringLiteral("NETT_DATARIFORDINE"), QStringLiteral("ORDNETT_CLIENTE"),
        QStringLiteral("ORDNETT_STAGIONE"), QStringLiteral("ORDNETT_INVIOMERCE"), QStringLiteral("ORDNETT_AGENTE"),
        QStringLiteral("ORDNETT_PAGAMENTO"), QStringLiteral("ORDNETT_LISTINO"), QStringLiteral("ORDNETT_DATAINS")};
    return c;
}

const QStringList& colonneChiave()
{
    // These five columns tie rows and notes to their header, and both row column lists open with
    // them.
    static const QStringList c = {QStringLiteral("Ditta"), QStringLiteral("NETT_CLIENTE"), QStringLiteral("NETT_STAGIONE"),
                                  QStringLiteral("NETT_RIFORDINE"), QStringLiteral("NETT_DATARIFORDINE")};
    return c;
}

// The resulting order is: five key columns (0 to 4), then progressive, article, colour and
// delivery date (5 to 8), then twenty size quantities (9 to 28), then price (29). Copiatore relies
// on these positions.
QStringList colonneRighe()
{
    QStringList c = colonneChiave();
    c << QStringLiteral("NETC_PROGRESSIVO") << QStringLiteral("netc_Articolo") << QStringLiteral("netc_Colore")
      << QStringLiteral("NETC_DATACONSEGNA");
    for (int i = 1; i <= 20; ++i)
        c << QStringLiteral("NETC_QTATAGLIE%1").arg(i);
    c << QStringLiteral("NETC_PREZZO");
    return c;
}

QStringList colonneNote()
{
    QStringList c = colonneChiave();
    c << QStringLiteral("NETN_PROGRESSIVO") << QStringLiteral("NETN_NOTE");
    return c;
}

// Uses numbered placeholders, one per column: two columns give "INSERT INTO T (a, b) VALUES (?1,
// ?2)".
QString insert(const QString& tabella, const QStringList& colonne)
{
    QStringList p;
    for (int i = 1; i <= colonne.size(); ++i)
        p << QStringLiteral("?%1").arg(i);
    return QStringLiteral("INSERT INTO ") + tabella + QStringLiteral(" (") + colonne.join(QStringLiteral(", "))
           + QStringLiteral(") VALUES (") + p.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Column positions of a statement's result, by name without regard to case.
QHash<QString, int> posizioni(const Statement& st)
{
    QHash<QString, int> h;
    // When two result columns fold to the same name, the later one wins.
    for (int i = 0; i < st.columnCount(); ++i)
        h.insert(st.columnName(i).toCaseFolded(), i);
    return h;
}

QVariant campo(const Statement& st, const QHash<QString, int>& pos, const QString& nome)
{
    const auto it = pos.constFind(nome.toCaseFolded());
    // An absent column reads as a null value, which is then bound as NULL.
    return it == pos.constEnd() ? QVariant() : st.column(*it);
}

// "0" followed by the typed quantity, read as a number: "" gives 0, "12" gives 12.
QVariant quantita(const QVariant& v)
{
    // Whole values below 9e15 in magnitude become integers, so a quantity is bound as an integer
    // rather than a real; any other value stays a double.
    const double n = valOf(QStringLiteral("0") + (v.isNull() ? QString() : v.toString().trimmed()));
    if (n == std::floor(n) && std::fabs(n) < 9.0e15)
        return QVariant(static_cast<qlonglong>(n));
    return QVariant(n);
}

// Where each written column comes from in the source row; -1 when the source lacks it.
std::vector<int> mappa(const Statement& st, const QStringList& sorgenti)
{
    const QHash<QString, int> pos = posizioni(st);
    std::vector<int> m;
    m.reserve(size_t(sorgenti.size()));
    for (const QString& c : sorgenti)
        m.push_back(pos.value(c.toCaseFolded(), -1));
    return m;
}

// The two row copies, prepared once for a whole package. The source columns are found by name
// once; every row after that is copied by position.
struct Copiatore
{
    Copiatore(Database& pacchetto, Database& ordini)
        : leggiRighe(ordini.prepare(QStringLiteral("select * from ORDNETC where NETT_RIFORDINE = ?1 ORDER BY rowid"))),
          leggiNote(ordini.prepare(QStringLiteral("select * from ORDNETN where  NETT_RIFORDINE=?1 ORDER BY rowid"))),
          scriviRighe(pacchetto.prepare(insert(QStringLiteral("ORDNETC"), colonneRighe()))),
          scriviNote(pacchetto.prepare(insert(QStringLiteral("ORDNETN"), colonneNote())))
    {
        // The package column is NETC_PREZZO but is filled from the source's Prezzo_Uni, so the
        // last source name is swapped before mapping.
        QStringList righe = colonneRighe();
        righe.last() = QStringLiteral("Prezzo_Uni");
        mappaRighe = mappa(leggiRighe, righe);
        mappaNote = mappa(leggiNote, colonneNote());
    }

    void copia(const QString& riferimento, bool righe)
    {
        Statement& sorgente = righe ? leggiRighe : leggiNote;
        Statement& destinazione = righe ? scriviRighe : scriviNote;
        const std::vector<int>& m = righe ? mappaRighe : mappaNote;
        // The query is reset before rebinding because the same statement serves every order of the
        // package.
        sorgente.reset();
        sorgente.bind(1, riferimento);
        while (sorgente.step()) {
            // Each inserted row resets the insert and binds every position anew, so no value
            // carries over from the previous row.
            destinazione.reset();
            for (size_t i = 0; i < m.size(); ++i) {
                QVariant v = m[i] < 0 ? QVariant() : sorgente.column(m[i]);
                // Positions 9 to 28 of a row are the twenty quantities.
                if (righe && i >= 9 && i < 29)
                    v = quantita(v);
                destinazione.bind(int(i) + 1, v);
            }
            // The insert is stepped until it reports no more results.
            while (destinazione.step()) {
            }
        }
    }

    Statement leggiRighe, leggiNote, scriviRighe, scriviNote;
    std::vector<int> mappaRighe, mappaNote;
};

// A deferred transaction on a read-only connection: the reads inside see one snapshot.
struct LetturaUnica
{
    explicit LetturaUnica(Database& db) : m_db(db) { m_db.executeScript(QStringLiteral("BEGIN")); }
    // Ends the read transaction when the reader goes out of scope, whether the function returns or
    // throws.
    ~LetturaUnica() { sqlite3_exec(m_db.handle(), "COMMIT", nullptr, nullptr, nullptr); }
    LetturaUnica(const LetturaUnica&) = delete;
    LetturaUnica& operator=(const LetturaUnica&) = delete;
    Database& m_db;
};

} // namespace

QString nomeBase(const QString& ditta, const QDateTime& quando)
{
    return ditta + quando.toString(QStringLiteral("MMddHHmm"));
}

void CopiaRighe(Database& pacchetto, Database& ordini, const QString& riferimento, const QString& tabella)
{
    // Each call prepares all four statements again, whereas PreparaOrdini keeps one Copiatore for
    // the whole package.
    Copiatore c(pacchetto, ordini);
    // Any table name other than ORDNETN, in any letter case, copies the order rows.
    c.copia(riferimento, tabella.compare(QLatin1String("ORDNETN"), Qt::CaseInsensitive) != 0);
}

bool PreparaOrdini(const QString& pacchetto, const QString& ordini, QStringList& riferimenti, QString* errore)
{
    // The outputs are cleared first, so every return describes this call only.
    riferimenti.clear();
    if (errore)
        errore->clear();
    try {
        Database pkg(pacchetto, Database::Mode::ReadWrite);
        Database ord(ordini, Database::Mode::ReadOnly);
        // One snapshot of the orders: a save made meanwhile is either wholly in or wholly out.
        LetturaUnica lettura(ord);
        // The read transaction begins before the package's write transaction, so every header
        // copied comes from the same snapshot.
        Database::Transaction scrittura(pkg);
        Statement testate = ord.prepare(
            QStringLiteral("select * from ORDNETT where InviaAVelmar=1 and FlagParziale=0 ORDER BY rowid"));
        Statement scriviTestata = pkg.prepare(insert(QStringLiteral("ORDNETT"),
                                                     QStringList(colonneTestata()) << QStringLiteral("InviaAVelmar")
                                                                                   << QStringLiteral("FlagParziale")));
        Copiatore copiatore(pkg, ord);
        QHash<QString, int> pos;
        while (testate.step()) {
            // Column positions are learned from the first header row and reused for the rest.
            if (pos.isEmpty())
                pos = posizioni(testate);
            QVariantList valori;
            for (const QString& c : colonneTestata())
                valori << campo(testate, pos, c);
            // Every packaged header carries the send flag set and the partial flag cleared,
            // matching the filter the headers were chosen by.
            valori << true << false;
            scriviTestata.reset();
            scriviTestata.execute(valori);
            const QString riferimento = campo(testate, pos, QStringLiteral("NETT_RIFORDINE")).toString();
            // Rows and notes are selected by order number alone.
            copiatore.copia(riferimento, true);
            copiatore.copia(riferimento, false);
            riferimenti << riferimento;
        }
        // With no pending order, the function returns false with errore empty and commits nothing.
        if (riferimenti.isEmpty())
            return false;
        scrittura.commit();
        return true;
    } catch (const DbError& e) {
        // On a database error the numbers are dropped, so the caller has nothing to mark as sent.
        riferimenti.clear();
        if (errore)
            *errore = e.message();
        return false;
    }
}

bool ordiniSegnabili(const QString& ordini, QString* errore)
{
    try {
        Database db(ordini, Database::Mode::ReadWrite);
        // BEGIN IMMEDIATE takes the write lock at once, so a database held by another writer fails
        // here.
        db.executeScript(QStringLiteral("BEGIN IMMEDIATE"));
        // The update sets the flag to its own value on one pending header. With no pending header
        // the subquery yields NULL and no row changes, so only the lock is tested.
        try {
            // A real row change: only a write that reaches a page shows a read-only file or a
            // folder where the journal cannot be made.
            db.execute(QStringLiteral("UPDATE ORDNETT SET InviaAVelmar = InviaAVelmar WHERE rowid = "
                                      "(SELECT rowid FROM ORDNETT WHERE InviaAVelmar = 1 AND FlagParziale = 0 LIMIT 1)"));
        } catch (const DbError&) {
            // The transaction is rolled back before rethrowing, so the outer handler reports the
            // reason with no transaction left open.
            sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        // The change is undone in every case, because the check must not alter the data.
        sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        return true;
    } catch (const DbError& e) {
        if (errore)
            *errore = e.message();
        return false;
    }
}

bool SegnaOrdiniInviati(const QString& ordini, const QStringList& riferimenti, QString* errore)
{
    try {
        Database db(ordini, Database::Mode::ReadWrite);
        Database::Transaction t(db);
        // The update repeats the pending condition, so a header whose flags changed since
        // packaging keeps them.
        Statement segna = db.prepare(QStringLiteral(
            "UPDATE ORDNETT SET InviaAVelmar = 0, FlagParziale = 0 "
            "WHERE InviaAVelmar = 1 AND FlagParziale = 0 AND NETT_RIFORDINE = ?1"));
        // An empty list commits nothing and returns true, and a number that matches no pending
        // header changes nothing.
        for (const QString& r : riferimenti) {
            segna.reset();
            segna.execute({r});
        }
        t.commit();
        return true;
    } catch (const DbError& e) {
        if (errore)
            *errore = e.message();
        return false;
    }
}

}
