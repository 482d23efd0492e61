/*
 * Keeps one table of a database file in memory as records with a bookmark, a field list and an
 * edit mode, and writes them back one record at a time. refresh rebuilds the field names and
 * records from the record source and resets the current position. setValueAt, addNew and edit only
 * mark records in memory; nothing reaches the file until updateAt or deleteAt. Each read or write
 * opens its own connection and closes it when the method returns, so the file is never held open
 * between calls.
 */
#include "data/ControlloDati.h"

#include <utility>

namespace {

// Table names come from the program, never from input; still, keep them to plain identifiers.
bool identificatoreValido(const QString& nome)
{
    // An empty name is refused outright; otherwise each character must be a letter, a digit or an
    // underscore.
    if (nome.isEmpty())
        return false;
    for (const QChar c : nome)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

}

ControlloDati::ControlloDati(QString databasePath) : m_path(std::move(databasePath)) {}

QString ControlloDati::selectSql() const
{
    // Column 0 of the result is always rowid, which refresh keeps as the bookmark, so field k of
    // the table is result column k+1. For example, tabella "Temp_ordnetc", condizione "A = ?" and
    // ordine "B" give "SELECT rowid, * FROM Temp_ordnetc WHERE A = ? ORDER BY B, rowid".
    QString sql = QStringLiteral("SELECT rowid, * FROM ") + m_sorgente.tabella;
    if (!m_sorgente.condizione.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_sorgente.condizione;
    sql += QStringLiteral(" ORDER BY ");
    if (!m_sorgente.ordine.isEmpty())
        sql += m_sorgente.ordine + QStringLiteral(", ");
    // rowid is always the last key, so rows that tie on ordine, or every row when ordine is empty,
    // come back in a repeatable order.
    sql += QStringLiteral("rowid");
    return sql;
}

void ControlloDati::refresh()
{
    if (!identificatoreValido(m_sorgente.tabella))
        throw DbError(QStringLiteral("no record source"), 1);
    Database db(m_path, m_readOnly ? Database::Mode::ReadOnly : Database::Mode::ReadWrite);
    Statement st = db.prepare(selectSql());
    st.bindAll(m_sorgente.parametri);
    const int n = st.columnCount();
    QStringList campi;
    // Starts at 1 to skip the rowid column, so m_campi holds only the table's own fields.
    for (int i = 1; i < n; ++i)
        campi << st.columnName(i);
    QVector<Record> record;
    while (st.step()) {
        Record r;
        r.bookmark = st.column(0).toLongLong();
        r.campi.reserve(n - 1);
        for (int i = 1; i < n; ++i)
            r.campi << st.column(i);
        record << std::move(r);
    }
    // The new lists replace the old ones only after every row has been read, so a DbError while
    // reading leaves the previous records and position untouched.
    m_campi = std::move(campi);
    m_record = std::move(record);
    moveFirst();
}

int ControlloDati::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_campi.size(); ++i)
        if (m_campi.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ControlloDati::moveTo(int posizione)
{
    m_corrente = (posizione >= 0 && posizione < m_record.size()) ? posizione : -1;
}

qint64 ControlloDati::bookmarkAt(int posizione) const
{
    return (posizione >= 0 && posizione < m_record.size()) ? m_record.at(posizione).bookmark : 0;
}

int ControlloDati::positionOf(qint64 bookmark) const
{
    // Every added record that has not been written has bookmark 0, so 0 never matches, even though
    // such records exist.
    if (bookmark == 0)
        return -1;
    for (int i = 0; i < m_record.size(); ++i)
        if (m_record.at(i).bookmark == bookmark)
            return i;
    return -1;
}

bool ControlloDati::setBookmark(qint64 bookmark)
{
    const int p = positionOf(bookmark);
    if (p < 0)
        return false;
    m_corrente = p;
    return true;
}

QVariant ControlloDati::valueAt(int posizione, int campo) const
{
    if (posizione < 0 || posizione >= m_record.size() || campo < 0 || campo >= m_campi.size())
        return {};
    return m_record.at(posizione).campi.value(campo);
}

void ControlloDati::richiediScrittura() const
{
    if (m_readOnly)
        throw DbError(QStringLiteral("the record source is read-only"), 8 /* SQLITE_READONLY */);
}

void ControlloDati::setValue(const QString& field, const QVariant& v)
{
    // An unknown field name gives index -1, which setValueAt rejects with "no such field"; no
    // current record gives "no current record".
    setValueAt(m_corrente, fieldIndex(field), v);
}

void ControlloDati::setValueAt(int posizione, int campo, const QVariant& v)
{
    richiediScrittura();
    if (posizione < 0 || posizione >= m_record.size())
        throw DbError(QStringLiteral("no current record"), 1);
    if (campo < 0 || campo >= m_campi.size())
        throw DbError(QStringLiteral("no such field"), 1);
    Record& r = m_record[posizione];
    r.campi[campo] = v;
    // A record being added keeps Aggiunta, so that updateAt still inserts it instead of updating
    // rowid 0.
    if (r.modo == Modifica::Nessuna)
        r.modo = Modifica::Modifica;
}

void ControlloDati::addNew()
{
    richiediScrittura();
    if (m_campi.isEmpty())
        throw DbError(QStringLiteral("the record source has not been read"), 1);
    Record r;
    // Every field starts as an invalid QVariant, which the INSERT writes as NULL unless it is set
    // first.
    r.campi.resize(m_campi.size());
    r.modo = Modifica::Aggiunta;
    m_record << std::move(r);
    moveLast();
}

void ControlloDati::edit()
{
    richiediScrittura();
    if (eof())
        throw DbError(QStringLiteral("no current record"), 1);
    Record& r = m_record[m_corrente];
    if (r.modo == Modifica::Nessuna)
        r.modo = Modifica::Modifica;
}

ControlloDati::Modifica ControlloDati::modeAt(int posizione) const
{
    return (posizione >= 0 && posizione < m_record.size()) ? m_record.at(posizione).modo : Modifica::Nessuna;
}

void ControlloDati::updateAt(int posizione)
{
    if (posizione < 0 || posizione >= m_record.size())
        return;
    Record& r = m_record[posizione];
    if (r.modo == Modifica::Nessuna)
        return;
    richiediScrittura();
    Database db(m_path, Database::Mode::ReadWrite);
    // The INSERT names every field of m_campi, in field order, with one ? per field.
    if (r.modo == Modifica::Aggiunta) {
        QString campi, segni;
        for (int i = 0; i < m_campi.size(); ++i) {
            campi += (i ? QStringLiteral(", ") : QString()) + m_campi.at(i);
            segni += (i ? QStringLiteral(", ?") : QStringLiteral("?"));
        }
        QVariantList valori(r.campi.cbegin(), r.campi.cend());
        db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_sorgente.tabella, campi, segni), valori);
        // last_insert_rowid is read on the same connection that ran the INSERT, so it is the rowid
        // of this insert; it becomes the record's bookmark.
        r.bookmark = db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    } else {
        QString assegna;
        for (int i = 0; i < m_campi.size(); ++i)
            assegna += (i ? QStringLiteral(", ") : QString()) + m_campi.at(i) + QStringLiteral(" = ?");
        QVariantList valori(r.campi.cbegin(), r.campi.cend());
        valori << r.bookmark;
        const int n = db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(m_sorgente.tabella, assegna), valori);
        // Any count other than one row means the rowid matched nothing. The throw skips the reset
        // of modo below, so the record stays dirty with its values.
        if (n != 1)
            throw DbError(QStringLiteral("the record is no longer in the table"), 1);
    }
    r.modo = Modifica::Nessuna;
}

void ControlloDati::cancelUpdate(int posizione)
{
    if (posizione < 0 || posizione >= m_record.size())
        return;
    Record& r = m_record[posizione];
    if (r.modo == Modifica::Aggiunta) {
        m_record.removeAt(posizione);
        if (m_corrente >= m_record.size())
            moveLast();
        return;
    }
    if (r.modo == Modifica::Nessuna)
        return;
    Database db(m_path, Database::Mode::ReadOnly);
    // SELECT * without rowid lines its columns up with m_campi. If the row is no longer there, the
    // edited values stay in memory but the mode is still cleared.
    const Recordset rs = db.query(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(m_sorgente.tabella), {r.bookmark});
    if (!rs.isEmpty())
        for (int i = 0; i < m_campi.size() && i < rs.fieldCount(); ++i)
            r.campi[i] = rs.at(0, i);
    r.modo = Modifica::Nessuna;
}

void ControlloDati::deleteAt(int posizione)
{
    richiediScrittura();
    if (posizione < 0 || posizione >= m_record.size())
        return;
    // A record never written has bookmark 0 and is only dropped from memory.
    if (m_record.at(posizione).bookmark != 0) {
        Database db(m_path, Database::Mode::ReadWrite);
        db.execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(m_sorgente.tabella), {m_record.at(posizione).bookmark});
    }
    m_record.removeAt(posizione);
    // When the removed record was last, and current, the position moves to the new last record, or
    // to -1 when none are left.
    if (m_corrente >= m_record.size())
        moveLast();
}
