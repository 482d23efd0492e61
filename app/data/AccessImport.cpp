/*
 * Turns an Access (Jet or ACE) master-data file into a SQLite database, and separately lists an
 * Access file's tables and columns without converting anything. riconosciFile decides the file
 * kind from its first bytes, and both public functions check it before opening anything.
 * convertiAccessInSqlite opens the file with mdbtools and rejects one that is cut short. It then
 * copies each non-system table through copiaTabella, adds indexes with indicizzaAnagrafica, and
 * commits, closes, syncs and renames a hidden temporary file over the target. The small holder
 * structs (Mdb, Tabella, Sqlite, Istruzione) release library handles on every early return.
 */
#include "data/AccessImport.h"

#include <mdbtools.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QDate>
#include <QTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The error pointer is optional; with null the message is dropped and only the bool result reports
// failure.
void imposta(QString* out, const QString& text)
{
    if (out)
        *out = text;
}

// Quotes an SQL identifier and doubles any embedded quote, e.g. a"b becomes "a""b", so names with
// spaces, quotes or keywords survive in generated SQL.
QString identificatore(const char* name)
{
    QString n = QString::fromUtf8(name);
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// How a column is declared and how its bound text becomes a value.
enum class Genere { Intero, Reale, Testo, Data, Binario, Booleano };

// Decides how a column's bound text is turned into a SQLite value; any type not listed, such as
// text, memo or replication id, is handled as text.
Genere genere(int colType)
{
    switch (colType) {
    case MDB_BOOL: return Genere::Booleano;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT: return Genere::Intero;
    case MDB_MONEY:
    case MDB_NUMERIC:
    case MDB_FLOAT:
    case MDB_DOUBLE: return Genere::Reale;
    case MDB_DATETIME: return Genere::Data;
    case MDB_OLE:
    case MDB_BINARY: return Genere::Binario;
    default: return Genere::Testo;
    }
}

// The type written in CREATE TABLE: the specific cases come first, and the rest fall back to
// genere's category, so MONEY and NUMERIC are declared NUMERIC yet are still bound as doubles.
QString dichiarazione(int colType)
{
    switch (colType) {
    case MDB_BOOL: return QStringLiteral("BOOLEAN");
    case MDB_MONEY:
    case MDB_NUMERIC: return QStringLiteral("NUMERIC");
    case MDB_DATETIME: return QStringLiteral("DATETIME");
    case MDB_TEXT:
    case MDB_MEMO:
        // Jet compares text without regard to case; the converted file keeps that meaning.
        return QStringLiteral("TEXT COLLATE NOCASE");
    case MDB_REPID: return QStringLiteral("TEXT");
    default:
        break;
    }
    switch (genere(colType)) {
    case Genere::Intero: return QStringLiteral("INTEGER");
    case Genere::Reale: return QStringLiteral("REAL");
    case Genere::Binario: return QStringLiteral("BLOB");
    default: return QStringLiteral("TEXT");
    }
}

// Numbers come as text from the library; a decimal comma (from the locale) reads as a point.
double numero(const char* text, int len)
{
    QByteArray t(text, len);
    if (!t.contains('.'))
        t.replace(',', '.');
    return t.trimmed().toDouble();
}

// Access keeps a date as days since 30/12/1899; the fraction is the time of day, counted forward
// from midnight even for days before 1899 (the sign belongs to the day only).
QString dataAccess(double value)
{
    // Worked example: -1.25 gives giorni -1 and a 0.25 fraction, which is 21600 s, so the result
    // is 1899-12-29 06:00:00. If rounding reaches 86400 s (as with 0.9999999), the carry moves the
    // date on by one day and the time becomes 00:00:00.
    const double giorni = std::trunc(value);
    const qint64 secondi = std::llround(std::fabs(value - giorni) * 86400.0);
    const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(giorni) + secondi / 86400);
    const QTime t = QTime(0, 0).addSecs(static_cast<int>(secondi % 86400));
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
}

struct Mdb
{
    // Owns the mdbtools handle so every early return in the conversion closes it.
    MdbHandle* h = nullptr;
    ~Mdb()
    {
        if (h)
            mdb_close(h);
    }
};

struct Tabella
{
    MdbTableDef* t = nullptr;
    ~Tabella()
    {
        if (t)
            mdb_free_tabledef(t);
    }
};

struct Sqlite
{
    // Closes a connection still open on scope exit; convertiAccessInSqlite closes it itself and
    // sets db to null so a failing close can be reported.
    sqlite3* db = nullptr;
    ~Sqlite()
    {
        if (db)
            sqlite3_close(db);
    }
    QString errore() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
    // sqlite3_exec runs every statement in the text in turn; the message it allocates is freed
    // here, and a fixed text stands in when none was given.
    bool esegui(const QString& sql, QString* error)
    {
        char* err = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            imposta(error, QString::fromUtf8(err ? err : "SQLite error"));
            sqlite3_free(err);
            return false;
        }
        return true;
    }
};

struct Istruzione
{
    sqlite3_stmt* st = nullptr;
    // Finalizing a null statement is a no-op in SQLite, so a failed prepare needs no special case.
    ~Istruzione() { sqlite3_finalize(st); }
};

// The buffer a bound column is read into. Memo texts longer than this are cut by the library, so it
// is generous.
constexpr size_t kBindSize = 256 * 1024;

// A memo's stored length (first four bytes of its field, flags in the top two bits) counts bytes of
// UCS-2 or of compressed text; as UTF-8 a character may take up to three bytes.
bool memoTroppoLungo(const MdbField& field)
{
    if (field.is_null || field.siz < 4 || !field.value)
        return false;
    // The top two bits are flags and the mask drops them. Example: a stored length of 100000 needs
    // up to 300001 bytes with the terminator, which exceeds 262144 (kBindSize), so the memo is
    // refused.
    const auto lunghezza = static_cast<quint64>(static_cast<quint32>(mdb_get_int32(field.value, 0)) & 0x3fffffffu);
    return lunghezza * 3 + 1 > kBindSize;
}

bool copiaTabella(MdbHandle* mdb, MdbCatalogEntry* entry, Sqlite& out, QString* error)
{
    Tabella tab;
    tab.t = mdb_read_table(entry);
    if (!tab.t) {
        imposta(error, QStringLiteral("Cannot read the table %1").arg(QString::fromUtf8(entry->object_name)));
        return false;
    }
    MdbTableDef* table = tab.t;
    if (!mdb_read_columns(table) || !table->columns) {
        imposta(error, QStringLiteral("Cannot read the columns of %1").arg(QString::fromUtf8(entry->object_name)));
        return false;
    }
    const unsigned int n = table->num_cols;
    // The limit matters because the fields vector below is sized MDB_MAX_COLS and mdb_crack_row
    // fills one entry per column.
    if (n == 0 || n > MDB_MAX_COLS) {
        imposta(error, QStringLiteral("The table %1 has no readable columns").arg(QString::fromUtf8(entry->object_name)));
        return false;
    }

    QStringList colonne, segnaposti;
    std::vector<MdbColumn*> cols(n);
    for (unsigned int i = 0; i < n; ++i) {
        cols[i] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        colonne << identificatore(cols[i]->name) + QLatin1Char(' ') + dichiarazione(cols[i]->col_type);
        // Placeholders ?1..?n match the 1-based bind index p used for column i below.
        segnaposti << QStringLiteral("?%1").arg(i + 1);
    }
    const QString nome = identificatore(table->name);
    if (!out.esegui(QStringLiteral("CREATE TABLE ") + nome + QStringLiteral(" (") + colonne.join(QStringLiteral(", "))
                        + QStringLiteral(")"),
                    error))
        return false;

    Istruzione ins;
    const QByteArray sql = (QStringLiteral("INSERT INTO ") + nome + QStringLiteral(" VALUES (")
                            + segnaposti.join(QLatin1Char(',')) + QStringLiteral(")"))
                               .toUtf8();
    // Prepared once and reused for every row through sqlite3_reset.
    if (sqlite3_prepare_v2(out.db, sql.constData(), -1, &ins.st, nullptr) != SQLITE_OK) {
        imposta(error, out.errore());
        return false;
    }

    std::vector<std::unique_ptr<char[]>> buffers(n);
    std::vector<int> lengths(n, 0);
    for (unsigned int i = 0; i < n; ++i) {
        // One extra byte beyond the bind size leaves room for a terminator; memory used is n times
        // about 256 KiB.
        buffers[i] = std::make_unique<char[]>(kBindSize + 1);
        // mdb_bind_column numbers columns from 1; each mdb_fetch_row refills the buffer and its
        // length.
        mdb_bind_column(table, static_cast<int>(i) + 1, buffers[i].get(), &lengths[i]);
    }
    std::vector<MdbField> fields(MDB_MAX_COLS);

    // Starts the fetch loop at the first row of the table.
    mdb_rewind_table(table);
    unsigned long righe = 0;
    while (mdb_fetch_row(table)) {
        ++righe;
        // The bound text of an empty value and of a null look the same; the row itself tells them apart.
        std::vector<bool> nullo(n, false);
        int start = 0;
        size_t len = 0;
        // cur_row already points past the fetched row, hence the -1. If locating or cracking the
        // row fails, or it yields another column count, crack is false and a zero length is taken
        // as null, so an empty text then becomes null.
        bool crack = table->cur_row > 0 && mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &start, &len) == 0
                     && mdb_crack_row(table, start, len, fields.data()) == static_cast<int>(n);
        for (unsigned int i = 0; i < n; ++i)
            nullo[i] = crack ? fields[i].is_null != 0 : lengths[i] == 0;

        for (unsigned int i = 0; i < n; ++i) {
            const int p = static_cast<int>(i) + 1;
            MdbColumn* col = cols[i];
            const Genere g = genere(col->col_type);
            int rc = SQLITE_OK;
            if (g == Genere::Booleano) {
                // Booleans are never null in Jet; the flag is the value.
                rc = sqlite3_bind_int(ins.st, p, lengths[i] > 0 && buffers[i][0] == '1' ? 1 : 0);
            } else if (nullo[i] || (g != Genere::Testo && lengths[i] == 0)) {
                rc = sqlite3_bind_null(ins.st, p);
            } else if (g == Genere::Data && crack && fields[i].siz == 8 && fields[i].value) {
                // Read from the stored day number: the library's own text gives up outside 1900-9999.
                const QByteArray t = dataAccess(mdb_get_double(fields[i].value, 0)).toUtf8();
                rc = sqlite3_bind_text(ins.st, p, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            } else if (col->col_type == MDB_MEMO && crack && memoTroppoLungo(fields[i])) {
                // The library would cut it at the bound size without a word: refuse the file instead.
                imposta(error, QStringLiteral("The table %1 holds a text in %2 too long to convert whole")
                                   .arg(QString::fromUtf8(entry->object_name), QString::fromUtf8(col->name)));
                return false;
            } else if (col->col_type == MDB_OLE) {
                // The whole OLE value is read directly instead of the bound buffer.
                // SQLITE_TRANSIENT makes SQLite copy it before free, and a failed read becomes
                // null.
                size_t size = 0;
                void* data = mdb_ole_read_full(mdb, col, &size);
                if (data)
                    rc = sqlite3_bind_blob64(ins.st, p, data, size, SQLITE_TRANSIENT);
                else
                    rc = sqlite3_bind_null(ins.st, p);
                free(data);
            } else {
                const char* text = buffers[i].get();
                const int l = lengths[i];
                switch (g) {
                case Genere::Intero:
                    // Integers are parsed as double and then truncated toward zero by the cast.
                    rc = sqlite3_bind_int64(ins.st, p, static_cast<sqlite3_int64>(numero(text, l)));
                    break;
                case Genere::Reale:
                    rc = sqlite3_bind_double(ins.st, p, numero(text, l));
                    break;
                case Genere::Binario:
                    rc = sqlite3_bind_blob(ins.st, p, text, l, SQLITE_TRANSIENT);
                    break;
                default:
                    rc = sqlite3_bind_text(ins.st, p, text, l, SQLITE_TRANSIENT);
                }
            }
            if (rc != SQLITE_OK) {
                imposta(error, out.errore());
                return false;
            }
        }
        // Each insert must end with SQLITE_DONE; reset keeps the old bindings, but every parameter
        // is rebound on the next row anyway.
        if (sqlite3_step(ins.st) != SQLITE_DONE) {
            imposta(error, out.errore());
            return false;
        }
        sqlite3_reset(ins.st);
    }
    // The library ends a table quietly at a page it cannot read; the row count the table keeps
    // tells a damaged file from a complete one.
    if (righe < table->num_rows) {
        imposta(error, QStringLiteral("The table %1 is damaged: %2 of %3 rows readable")
                           .arg(QString::fromUtf8(entry->object_name)).arg(righe).arg(table->num_rows));
        return false;
    }
    return true;
}

// The lookups the program runs on the master data, indexed as in the delivered file. A table or
// column the head office's file lacks simply gets no index.
bool indicizzaAnagrafica(Sqlite& out, QString* error)
{
    // One index to create: the table name as written here and its columns in index order.
    struct Indice
    {
        const char* tabella;
        QStringList colonne;
    };
    const Indice indici[] = {
        {"clienti", {"ditta", "agente", "ragionesociale"}},
        {"clienti", {"ditta", "conto"}},
        {"agenti", {"ditta", "agente"}},
        {"AgentiStagioni", {"Ditta", "Agente", "CodStag"}},
        {"Stagione", {"CodDitta", "CodStag"}},
        {"utenti", {"ditta", "agente"}},
        {"Listini", {"ditta", "stagione", "listino", "articolo"}},
        {"articoli", {"articolo"}},
        {"articoli", {"ditta", "stagione", "articolo"}},
        {"Colori", {"Ditta", "Articolo", "colore"}},
        {"VariantiTessuti", {"IdArticolo", "IdStagione", "IdVariante"}},
        {"Taglie", {"DITTA", "TIPOTAG"}},
        {"ArticoliTaglie", {"ARTICOLO", "DITTA"}},
        {"consegna", {"Descrizione"}},
    };
    // Global counter that keeps index names distinct, e.g. ordivo_clienti_1, ordivo_clienti_2,
    // ordivo_agenti_3.
    int numero = 0;
    for (const Indice& ix : indici) {
        // The table's own spelling, and every column present.
        Istruzione st;
        const QByteArray q = QByteArrayLiteral("SELECT name FROM pragma_table_info(?1)");
        if (sqlite3_prepare_v2(out.db, q.constData(), -1, &st.st, nullptr) != SQLITE_OK) {
            imposta(error, out.errore());
            return false;
        }
        // SQLITE_STATIC is enough because the table name is a string literal.
        sqlite3_bind_text(st.st, 1, ix.tabella, -1, SQLITE_STATIC);
        QStringList presenti;
        while (sqlite3_step(st.st) == SQLITE_ROW)
            presenti << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0))).toLower();
        QStringList colonne;
        // Columns are compared lowercased. A missing column stops the list, and the size check
        // below then skips that index, e.g. clienti without agente loses only its first index.
        for (const QString& c : ix.colonne) {
            if (!presenti.contains(c.toLower()))
                break;
            colonne << identificatore(c.toUtf8().constData());
        }
        if (presenti.isEmpty() || colonne.size() != ix.colonne.size())
            continue;
        // The name is built from the list's spelling of the table, while the ON clause uses the
        // quoted identifier, which SQLite matches without regard to case.
        const QString sql = QStringLiteral("CREATE INDEX \"ordivo_%1_%2\" ON %3 (%4)")
                                .arg(QString::fromUtf8(ix.tabella))
                                .arg(++numero)
                                .arg(identificatore(ix.tabella), colonne.join(QStringLiteral(", ")));
        if (!out.esegui(sql, error))
            return false;
    }
    return true;
}

// Forces the finished file's data to storage before the rename publishes it; fails if the file
// cannot be opened or synced.
bool scriviSuDisco(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// Reads at most 32 bytes, so an empty, short or unreadable file is Sconosciuto.
TipoFile riconosciFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return TipoFile::Sconosciuto;
    const QByteArray head = f.read(32);
    // The 16-byte SQLite header includes its terminating zero byte.
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return TipoFile::Sqlite;
    // Jet and ACE files start with a page whose signature names the engine.
    if (head.size() >= 19 && head.at(0) == 0 && head.at(1) == 1 && head.at(2) == 0 && head.at(3) == 0
        && (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB"))
        return TipoFile::Access;
    return TipoFile::Sconosciuto;
}

bool convertiAccessInSqlite(const QString& accessFile, const QString& sqliteOut, QString* error)
{
    // The header check comes first, so a wrong file is refused before any temporary file exists.
    if (riconosciFile(accessFile) != TipoFile::Access) {
        imposta(error, QStringLiteral("%1 is not an Access database").arg(accessFile));
        return false;
    }

    Mdb mdb;
    mdb.h = mdb_open(QFile::encodeName(accessFile).constData(), MDB_NOFLAGS);
    if (!mdb.h) {
        imposta(error, QStringLiteral("Cannot open the Access database %1").arg(accessFile));
        return false;
    }
    // Jet writes whole pages; a file that ends inside a page was cut short on its way here.
    if (mdb.h->fmt && mdb.h->fmt->pg_size > 0 && QFileInfo(accessFile).size() % mdb.h->fmt->pg_size != 0) {
        imposta(error, QStringLiteral("The Access database %1 is incomplete").arg(accessFile));
        return false;
    }
    // This must equal the kBindSize used for the buffers in copiaTabella, which the library fills
    // up to this size.
    mdb_set_bind_size(mdb.h, kBindSize);
    // This is the same layout dataAccess produces, so dates look alike whichever way they are
    // read. Numeric booleans give the '1' that copiaTabella tests.
    mdb_set_date_fmt(mdb.h, "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb.h, "%Y-%m-%d");
    mdb_set_boolean_fmt_numbers(mdb.h);
    if (!mdb_read_catalog(mdb.h, MDB_TABLE)) {
        imposta(error, QStringLiteral("Cannot read the table list of %1").arg(accessFile));
        return false;
    }

    // Built beside the target, so the rename that publishes it stays on one file system.
    const QFileInfo target(sqliteOut);
    QString tmpPath;
    {
        // A hidden name such as .anag.db.AbC123 in the target's folder. Auto-remove is off, and
        // leaving the block closes the file but keeps it, so SQLite can open it without a create
        // flag.
        QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
        tmp.setAutoRemove(false);
        if (!tmp.open()) {
            imposta(error, tmp.errorString() + QStringLiteral(": ") + target.absolutePath());
            return false;
        }
        tmpPath = tmp.fileName();
    }
    // Removes the temporary file and any journal beside it, and returns false so each failure can
    // end with return fallito().
    auto fallito = [&tmpPath] {
        QFile::remove(tmpPath);
        QFile::remove(tmpPath + QStringLiteral("-journal"));
        return false;
    };

    {
        Sqlite out;
        if (sqlite3_open_v2(QFile::encodeName(tmpPath).constData(), &out.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            imposta(error, out.db ? out.errore() : QStringLiteral("Cannot create %1").arg(tmpPath));
            return fallito();
        }
        // Journaling and syncing are off, and every insert runs in one transaction; a failure
        // leaves only the temporary file, which fallito removes.
        if (!out.esegui(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN"), error))
            return fallito();
        int tabelle = 0;
        for (unsigned int i = 0; i < mdb.h->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb.h->catalog, i));
            // Other catalog objects and system tables are skipped.
            if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
                continue;
            if (!copiaTabella(mdb.h, entry, out, error))
                return fallito();
            ++tabelle;
        }
        // Indexes are built after the data, inside the same transaction; ANALYZE then gathers
        // planner statistics.
        if (!indicizzaAnagrafica(out, error) || !out.esegui(QStringLiteral("COMMIT; ANALYZE"), error))
            return fallito();
        // A file with no user tables is refused even though the transaction committed; the empty
        // temporary file is removed.
        if (tabelle == 0) {
            imposta(error, QStringLiteral("The Access database %1 holds no table").arg(accessFile));
            return fallito();
        }
        // An explicit close lets a late write failure be reported; setting db to null keeps the
        // destructor from closing it again.
        if (sqlite3_close(out.db) != SQLITE_OK) {
            imposta(error, out.errore());
            return fallito();
        }
        out.db = nullptr;
    }
    // POSIX rename replaces the target in a single step on the same file system, so up to here the
    // old target is untouched.
    if (!scriviSuDisco(tmpPath)
        || std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(sqliteOut).constData()) != 0) {
        imposta(error, QStringLiteral("Cannot write %1").arg(sqliteOut));
        return fallito();
    }
    return true;
}

// Reads only names: no page-size check and no bind settings, since no rows are fetched.
bool leggiStrutturaAccess(const QString& accessFile, SchemaAnagrafica::Struttura& out, QString* error)
{
    if (riconosciFile(accessFile) != TipoFile::Access) {
        imposta(error, QStringLiteral("%1 is not an Access database").arg(accessFile));
        return false;
    }
    Mdb mdb;
    mdb.h = mdb_open(QFile::encodeName(accessFile).constData(), MDB_NOFLAGS);
    if (!mdb.h || !mdb_read_catalog(mdb.h, MDB_TABLE)) {
        imposta(error, QStringLiteral("Cannot read the table list of %1").arg(accessFile));
        return false;
    }
    for (unsigned int i = 0; i < mdb.h->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb.h->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        Tabella tab;
        tab.t = mdb_read_table(entry);
        if (!tab.t || !mdb_read_columns(tab.t) || !tab.t->columns) {
            imposta(error, QStringLiteral("Cannot read the columns of %1").arg(QString::fromUtf8(entry->object_name)));
            return false;
        }
        QStringList colonne;
        // Column names are kept in their stored order.
        for (unsigned int c = 0; c < tab.t->num_cols; ++c)
            colonne << QString::fromUtf8(static_cast<MdbColumn*>(g_ptr_array_index(tab.t->columns, c))->name);
        out.insert(QString::fromUtf8(entry->object_name), colonne);
    }
    return true;
}
