#pragma once

#include "data/Database.h"

#include <QString>
#include <QVariantList>

#include <sqlite3.h>

#include <string_view>

// A statement of our own over a connection's handle, for reads of hundreds of thousands of rows:
// fields come as raw bytes and numbers, without a QVariant each. Parameters are bound as text.
class Lettura
{
public:
    Lettura(Database& db, const QString& sql, const QVariantList& par = {}) : m_db(db.handle())
    {
        const QByteArray testo = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, testo.constData(), static_cast<int>(testo.size()), &m_st, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_errcode(m_db));
        for (int i = 0; i < par.size(); ++i)
            lega(i + 1, par[i].toString());
    }
    ~Lettura() { sqlite3_finalize(m_st); }
    Lettura(const Lettura&) = delete;
    Lettura& operator=(const Lettura&) = delete;

    void lega(int i, const QString& v)
    {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(m_st, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    // Binds a field as it is stored: type and bytes.
    void lega(int i, const sqlite3_value* v) { sqlite3_bind_value(m_st, i, v); }
    void lega(int i, sqlite3_int64 v) { sqlite3_bind_int64(m_st, i, v); }
    void legaDati(int i, std::string_view b)
    {
        sqlite3_bind_blob(m_st, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    // Ready to run again; the bindings stay.
    void riparti() { sqlite3_reset(m_st); }
    // Runs a statement that returns no rows, ready to run again.
    void esegui()
    {
        while (passo()) {
        }
        riparti();
    }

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
    std::string_view dati(int i) const
    {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_st, i));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(m_st, i))) : std::string_view();
    }
    double numero(int i) const { return sqlite3_column_double(m_st, i); }
    sqlite3_int64 intero(int i) const { return sqlite3_column_int64(m_st, i); }
    int tipo(int i) const { return sqlite3_column_type(m_st, i); }
    bool nullo(int i) const { return tipo(i) == SQLITE_NULL; }
    sqlite3_value* valore(int i) const { return sqlite3_column_value(m_st, i); }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
};
