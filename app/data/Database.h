#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// A failed open or statement. The caller turns it into the message its window shows.
class DbError : public std::runtime_error
{
public:
    DbError(const QString& message, int code);
    QString message() const { return m_message; }
    int code() const { return m_code; } // SQLite result code
private:
    QString m_message;
    int m_code;
};

// Rows read into memory: they stay readable after the connection has closed, as the lookup
// list needs. Fields are found by name without regard to case, or by 0-based ordinal.
// A null field is an invalid QVariant (isNull()), an empty text is an empty QString.
class Recordset
{
public:
    Recordset() = default;
    Recordset(QStringList names, QVector<QVector<QVariant>> rows);

    int fieldCount() const { return m_names.size(); }
    QString fieldName(int ordinal) const { return m_names.value(ordinal); }
    const QStringList& fieldNames() const { return m_names; }
    int fieldIndex(const QString& name) const; // -1 when there is no such field
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    int recordCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    bool eof() const { return m_pos >= m_rows.size(); }
    int position() const { return m_pos; }
    void moveFirst() { m_pos = 0; }
    void moveNext() { if (m_pos < m_rows.size()) ++m_pos; }
    void moveTo(int row) { m_pos = row; }

    // Fields of the current row. Asking for a missing field throws DbError.
    QVariant value(const QString& name) const;
    QVariant value(int ordinal) const;
    bool isNull(const QString& name) const { return value(name).isNull(); }
    // Text of a field; null reads as empty text.
    QString text(const QString& name) const;
    QString text(int ordinal) const;

    // Any row, without moving.
    QVariant at(int row, int ordinal) const;
    QVariant at(int row, const QString& name) const;
    const QVector<QVariant>& row(int r) const { return m_rows.at(r); }
    const QVector<QVector<QVariant>>& rows() const { return m_rows; }

    // Sorting in place, used by the lookup list's heading clicks.
    void sortBy(int ordinal, bool ascending);

private:
    QStringList m_names;
    QVector<QVector<QVariant>> m_rows;
    int m_pos = 0;
};

class Statement
{
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are 1-based, as SQLite numbers them. A null QVariant binds NULL; bool binds 0/1.
    Statement& bind(int index, const QVariant& value);
    Statement& bindAll(const QVariantList& values);

    bool step();  // true while a row is available
    void reset(); // ready to run again, bindings kept
    int execute(const QVariantList& values = {}); // runs to the end, returns the rows changed
    Recordset fetchAll();

    int columnCount() const;
    QString columnName(int i) const;
    QVariant column(int i) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
};

// One connection to one database file of the data folder, closed when it goes out of scope.
class Database
{
public:
    enum class Mode { ReadOnly, ReadWrite, Create };

    // Opens an existing SQLite file (Create also makes a new one) and checks it is a database.
    // A read-only open that meets the journal of an interrupted write has it rolled back first,
    // where the folder lets us write.
    explicit Database(const QString& path, Mode mode = Mode::ReadWrite);

    // Rolls back what a crash left half-written in the file (its hot journal), as the program does
    // at start before anything reads. True when the file is sound or missing; false, with the
    // reason, when it cannot be opened for writing.
    static bool recupera(const QString& path, QString* error = nullptr);

    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&&) = delete;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    Statement prepare(const QString& sql);
    Recordset query(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {}); // first column of the first row, or null
    int execute(const QString& sql, const QVariantList& params = {});
    void executeScript(const QString& sql); // several statements, no parameters

    bool hasTable(const QString& table);
    bool hasColumn(const QString& table, const QString& column);

    // All or nothing: rolled back on scope exit unless committed.
    class Transaction
    {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        void commit();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
    private:
        Database& m_db;
        bool m_done = false;
    };

private:
    void apri(Mode mode);
    void registerFunctions();
    QString m_path;
    sqlite3* m_db = nullptr;
};

// The numeric prefix of a text, as Val reads it: "" -> 0, "12abc" -> 12, " 3.5" -> 3.5, "abc" -> 0.
double valOf(const QString& text);
