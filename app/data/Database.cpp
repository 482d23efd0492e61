/*
 * Wraps SQLite for the program: Database opens a file, Statement prepares, binds and steps one SQL
 * text, and Recordset holds the rows a query read, all in memory. Every SQL text first passes
 * through adattaDialetto, and every connection gets the Val and ordivo_isnull functions that such
 * texts call. Failures surface as DbError, which carries SQLite's extended result code. A
 * read-only open that meets a journal left by a crash is retried once, after a writable connection
 * has rolled it back. Transaction brackets writes and rolls back whatever is not committed.
 */
#include "Database.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QCollator>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <cmath>
#include <utility>

namespace {

QString lastError(sqlite3* db)
{
    // A null handle means SQLite could not even allocate the connection.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Reads the number at the start of a text the way Val does: blanks are skipped, then an optional
// sign, digits, one decimal point and an exponent; reading stops at the first other character.
double parseVal(const char* s, size_t n)
{
    // The characters accepted are gathered into a clean text for strtod. For example, " 1 2.5e3x"
    // gives "12.5e3", i.e. 12500; "1.2.3" stops at the second point and gives 1.2.
    std::string digits;
    digits.reserve(n);
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
            ++i;
    };
    skipBlanks();
    if (i < n && (s[i] == '+' || s[i] == '-'))
        digits += s[i++];
    bool any = false;
    bool point = false;
    for (; i < n; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            any = true;
        } else if (c == '.' && !point) {
            digits += c;
            point = true;
        } else if (c == ' ' || c == '\t') {
            continue; // Val ignores blanks between digits
        } else {
            break;
        }
    }
    // A text with no digit, such as "", "-" or "abc", reads as 0.
    if (!any)
        return 0.0;
    // Exponent only when digits follow it.
    if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < n && (s[j] == '+' || s[j] == '-'))
            exp += s[j++];
        bool expDigits = false;
        while (j < n && s[j] >= '0' && s[j] <= '9') {
            exp += s[j++];
            expDigits = true;
        }
        // "1e" or "1e+" keeps only the mantissa, so it gives 1; a 'd' or 'D' exponent is read as
        // 'e'.
        if (expDigits)
            digits += exp;
    }
    const double v = std::strtod(digits.c_str(), nullptr);
    // A result too large for a double, such as "1e999", reads as 0 rather than infinity.
    return std::isfinite(v) ? v : 0.0;
}

void sqlVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Numbers and NULL pass through unchanged; text, and any other type read as text, is parsed.
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const double v = parseVal(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(argv[0])));
        // Whole numbers stay integers so that sums and comparisons print without a fraction.
        if (v == std::floor(v) && std::fabs(v) < 9.0e15)
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
        else
            sqlite3_result_double(ctx, v);
    }
    }
}

// Gives 1 for NULL and 0 for every other value, including empty text and 0.
void sqlIsNull(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? 1 : 0);
}

// SQLite reads ISNULL as a postfix operator, so the IsNull() function of the statements is called
// by another name. Quoted texts are left alone.
QString adattaDialetto(const QString& sql)
{
    // Texts that never mention isnull are returned untouched, without scanning.
    static const QLatin1String nome("isnull");
    if (!sql.contains(nome, Qt::CaseInsensitive))
        return sql;
    QString out;
    out.reserve(sql.size() + 8);
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Inside quotes everything is copied as is; a doubled quote such as '' closes and reopens
        // the quote, so it stays inside the text.
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        // Matches only at the start of a word and only when a parenthesis follows, possibly after
        // blanks, so names like "myisnull(" and the postfix "x ISNULL" are left as they are. For
        // example, "IsNull (a)" becomes "ordivo_isnull (a)".
        const bool inizioParola = i == 0 || !(sql[i - 1].isLetterOrNumber() || sql[i - 1] == QLatin1Char('_'));
        if (inizioParola && QStringView(sql).mid(i, 6).compare(nome, Qt::CaseInsensitive) == 0) {
            int j = i + 6;
            while (j < sql.size() && sql[j].isSpace())
                ++j;
            if (j < sql.size() && sql[j] == QLatin1Char('(')) {
                out += QLatin1String("ordivo_isnull");
                // Together with the loop's ++i, this skips the six letters already replaced.
                i += 5;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

double valOf(const QString& text)
{
    // Parsed as UTF-8 bytes: a non-ASCII character ends the number.
    const QByteArray utf8 = text.toUtf8();
    return parseVal(utf8.constData(), static_cast<size_t>(utf8.size()));
}

// The message is kept both as a QString and as what() for std::exception handlers; the code is
// SQLite's, or SQLITE_RANGE for Recordset lookups.
DbError::DbError(const QString& message, int code)
    : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
{
}

// ---- Recordset -------------------------------------------------------------------------------

Recordset::Recordset(QStringList names, QVector<QVector<QVariant>> rows)
    : m_names(std::move(names)), m_rows(std::move(rows))
{
}

// Case-insensitive; the first match wins, and -1 means no such field.
int Recordset::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Recordset::value(int ordinal) const
{
    // Unlike at(), this throws on a missing row or field, so a caller reading the current row
    // finds out about a wrong name.
    if (eof())
        throw DbError(QStringLiteral("No current row"), SQLITE_RANGE);
    if (ordinal < 0 || ordinal >= m_names.size())
        throw DbError(QStringLiteral("No field at ordinal %1").arg(ordinal), SQLITE_RANGE);
    return m_rows[m_pos][ordinal];
}

QVariant Recordset::value(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("No field named %1").arg(name), SQLITE_RANGE);
    return value(i);
}

QString Recordset::text(const QString& name) const
{
    const QVariant v = value(name);
    // A NULL field reads as a null QString, not as the text of an invalid variant.
    return v.isNull() ? QString() : v.toString();
}

QString Recordset::text(int ordinal) const
{
    const QVariant v = value(ordinal);
    return v.isNull() ? QString() : v.toString();
}

// Out-of-range positions give an invalid QVariant without throwing; the name form passes -1 for an
// unknown name, with the same result.
QVariant Recordset::at(int row, int ordinal) const
{
    if (row < 0 || row >= m_rows.size() || ordinal < 0 || ordinal >= m_names.size())
        return {};
    return m_rows[row][ordinal];
}

QVariant Recordset::at(int row, const QString& name) const
{
    return at(row, fieldIndex(name));
}

void Recordset::sortBy(int ordinal, bool ascending)
{
    // An invalid ordinal leaves both the order and the current position as they are.
    if (ordinal < 0 || ordinal >= m_names.size())
        return;
    QCollator collator;
    collator.setNumericMode(false);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto less = [&](const QVector<QVariant>& a, const QVector<QVariant>& b) {
        const QVariant& x = a[ordinal];
        const QVariant& y = b[ordinal];
        if (x.isNull() != y.isNull())
            return x.isNull(); // nulls first, as the database orders them
        // Values compare as numbers only when neither is text, so a number against a text compares
        // as text, case-insensitively.
        const bool numeric = x.typeId() != QMetaType::QString && y.typeId() != QMetaType::QString;
        if (numeric)
            return x.toDouble() < y.toDouble();
        return collator.compare(x.toString(), y.toString()) < 0;
    };
    // Descending swaps the arguments of the same test, so NULLs come last there; the stable sort
    // keeps equal rows in their read order.
    if (ascending)
        std::stable_sort(m_rows.begin(), m_rows.end(), less);
    else
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [&](const auto& a, const auto& b) { return less(b, a); });
    // The current row goes back to the first after sorting.
    m_pos = 0;
}

// ---- Statement -------------------------------------------------------------------------------

Statement::Statement(sqlite3* db, const QString& sql) : m_db(db), m_sql(sql)
{
    // The adapted text is prepared, but the error message quotes the text as it was given.
    const QByteArray utf8 = adattaDialetto(sql).toUtf8();
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = lastError(db);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw DbError(msg + QStringLiteral(" [") + sql + QStringLiteral("]"), rc);
    }
}

Statement::~Statement()
{
    // A moved-from Statement holds a null handle, which sqlite3_finalize accepts as a no-op.
    sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)), m_sql(std::move(other.m_sql))
{
}

Statement& Statement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    // Invalid and null variants bind as NULL; bools as 0 or 1, integer types as 64-bit, floating
    // types as doubles, byte arrays as blobs, and anything else as its UTF-8 text.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which belong to a local array freed
            // when the case ends.
            rc = sqlite3_bind_blob(m_stmt, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        throw DbError(lastError(m_db), rc);
    return *this;
}

Statement& Statement::bindAll(const QVariantList& values)
{
    // Parameters are numbered from 1 in list order, so values[0] fills ?1.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is read before the reset so it describes the failed step; the reset lets the
    // statement be run again.
    const QString msg = lastError(m_db);
    sqlite3_reset(m_stmt);
    throw DbError(msg, rc);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

int Statement::execute(const QVariantList& values)
{
    // The reset lets one prepared statement run repeatedly; with an empty list the previous
    // bindings stay in force, since a reset does not clear them.
    reset();
    if (!values.isEmpty())
        bindAll(values);
    while (step()) {
    }
    // The count is SQLite's for the last insert, update or delete completed on this connection.
    return sqlite3_changes(m_db);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QVariant Statement::column(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(m_stmt, i)));
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        // Text is read with its byte length, so embedded zero bytes survive.
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i)));
    }
    }
}

Recordset Statement::fetchAll()
{
    // Column names are taken before stepping; a query with no rows still yields a Recordset with
    // its names.
    const int n = columnCount();
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names << columnName(i);
    QVector<QVector<QVariant>> rows;
    while (step()) {
        QVector<QVariant> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << column(i);
        rows << std::move(row);
    }
    return Recordset(std::move(names), std::move(rows));
}

// ---- Database --------------------------------------------------------------------------------

Database::Database(const QString& path, Mode mode) : m_path(path)
{
    try {
        apri(mode);
    } catch (const DbError& e) {
        // A write cut short by a crash leaves a hot journal that only a connection allowed to
        // write can roll back; a reader fails on it until then. Roll it back once, then read.
        if (mode != Mode::ReadOnly || (e.code() & 0xff) != SQLITE_READONLY || !recupera(path))
            throw;
        apri(mode);
    }
}

void Database::apri(Mode mode)
{
    // Create opens read-write and may also make the file; ReadWrite requires the file to exist.
    int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (mode == Mode::Create)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray p = m_path.toUtf8();
    const int rc = sqlite3_open_v2(p.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = lastError(m_db);
        // SQLite can return a handle even when opening fails; it is closed so nothing leaks.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(msg + QStringLiteral(": ") + m_path, rc);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Another connection's lock is waited for up to 3000 ms before SQLITE_BUSY is reported.
    sqlite3_busy_timeout(m_db, 3000);
    try {
        // Reading the schema is what tells a database from any other file.
        scalar(QStringLiteral("PRAGMA schema_version"));
        // The functions belong to this connection, so each open registers them again.
        registerFunctions();
    } catch (...) {
        // Any failure after the open closes the handle before rethrowing, so a Database exists
        // only with a usable connection.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

bool Database::recupera(const QString& path, QString* error)
{
    // A file that does not exist has nothing to roll back and counts as recovered.
    if (!QFileInfo::exists(path))
        return true;
    try {
        // The first read of a connection that may write rolls back a journal left by a crash.
        Database db(path, Mode::ReadWrite);
        return true;
    } catch (const DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

Database::~Database()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

Database::Database(Database&& other) noexcept
    : m_path(std::move(other.m_path)), m_db(std::exchange(other.m_db, nullptr))
{
}

void Database::registerFunctions()
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Both functions take one argument and are deterministic; the first that fails stops the
    // registration and throws.
    int rc = sqlite3_create_function(m_db, "Val", 1, flags, nullptr, sqlVal, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(m_db, "ordivo_isnull", 1, flags, nullptr, sqlIsNull, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(lastError(m_db), rc);
}

Statement Database::prepare(const QString& sql)
{
    return Statement(m_db, sql);
}

Recordset Database::query(const QString& sql, const QVariantList& params)
{
    Statement st(m_db, sql);
    st.bindAll(params);
    return st.fetchAll();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    Statement st(m_db, sql);
    st.bindAll(params);
    // The first column of the first row, or an invalid QVariant when there is no row.
    return st.step() ? st.column(0) : QVariant();
}

int Database::execute(const QString& sql, const QVariantList& params)
{
    Statement st(m_db, sql);
    return st.execute(params);
}

// Runs one or more statements with no parameters; SQLite's own message is preferred when it gives
// one.
void Database::executeScript(const QString& sql)
{
    char* err = nullptr;
    const QByteArray utf8 = adattaDialetto(sql).toUtf8();
    const int rc = sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : lastError(m_db);
        sqlite3_free(err);
        throw DbError(msg, rc);
    }
}

bool Database::hasTable(const QString& table)
{
    // Views count as tables, and names compare case-insensitively.
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE"),
                  {table}).toInt() > 0;
}

bool Database::hasColumn(const QString& table, const QString& column)
{
    Statement st(m_db, QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
    st.bind(1, table);
    while (st.step())
        if (st.column(0).toString().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Database::Transaction::Transaction(Database& db) : m_db(db)
{
    // IMMEDIATE takes the write lock at once, waiting up to the busy timeout, so a conflict shows
    // up here rather than at the first write.
    m_db.executeScript(QStringLiteral("BEGIN IMMEDIATE"));
}

Database::Transaction::~Transaction()
{
    // Any transaction not committed, including one left by an exception, is rolled back here; the
    // rollback's own result is ignored.
    if (!m_done)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::commit()
{
    m_db.executeScript(QStringLiteral("COMMIT"));
    // Set only after COMMIT succeeds; if COMMIT throws, the destructor still rolls back.
    m_done = true;
}
