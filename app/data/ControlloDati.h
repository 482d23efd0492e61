#pragma once

#include "data/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The data control behind a data-bound grid: one table of one database file, a record source
// (a filter and an order on that table), the records read into memory, a current record, and the
// add / edit / update cycle that writes one record back at a time. No widget here: the rows grid
// shows it through a model.
//
// A record's bookmark is its rowid; a record added and not yet written has none (0).
class ControlloDati
{
public:
    struct Sorgente
    {
        QString tabella;          // e.g. "Temp_ordnetc"
        QString condizione;       // after WHERE, with ? placeholders; empty for every row
        QString ordine;           // after ORDER BY; empty for table order
        QVariantList parametri;   // bound to the placeholders
    };

    enum class Modifica { Nessuna, Modifica, Aggiunta };

    explicit ControlloDati(QString databasePath = QString());

    void setDatabase(const QString& path) { m_path = path; }
    const QString& database() const { return m_path; }

    // The record source takes effect at the next refresh.
    void setRecordSource(const Sorgente& sorgente) { m_sorgente = sorgente; }
    const Sorgente& recordSource() const { return m_sorgente; }

    // A read-only control refuses add, edit, update and delete (DbError).
    void setReadOnly(bool on) { m_readOnly = on; }
    bool readOnly() const { return m_readOnly; }

    // Reads the records of the source again. Changes not yet written are dropped. The current
    // record is the first one (none when empty). Throws DbError.
    void refresh();

    // Fields of the table, in table order.
    const QStringList& fieldNames() const { return m_campi; }
    int fieldIndex(const QString& name) const; // case-insensitive, -1 when missing

    int recordCount() const { return m_record.size(); }
    bool isEmpty() const { return m_record.isEmpty(); }

    // Current record: -1 when there is none.
    int absolutePosition() const { return m_corrente; }
    void moveFirst() { m_corrente = m_record.isEmpty() ? -1 : 0; }
    void moveLast() { m_corrente = static_cast<int>(m_record.size()) - 1; }
    void moveTo(int posizione);
    bool bof() const { return m_corrente < 0; }
    bool eof() const { return m_corrente < 0 || m_corrente >= m_record.size(); }

    qint64 bookmark() const { return bookmarkAt(m_corrente); }
    qint64 bookmarkAt(int posizione) const;
    // Moves to the record with the bookmark; false (no move) when no record has it.
    bool setBookmark(qint64 bookmark);
    int positionOf(qint64 bookmark) const;

    // Fields of the current record, or of any record by position. Null reads as invalid QVariant.
    QVariant value(const QString& field) const { return valueAt(m_corrente, fieldIndex(field)); }
    QVariant valueAt(int posizione, int campo) const;
    QString textAt(int posizione, int campo) const { return valueAt(posizione, campo).toString(); }
    // Setting a field puts the record into edit mode (a record being added stays in add mode).
    void setValue(const QString& field, const QVariant& v);
    void setValueAt(int posizione, int campo, const QVariant& v);

    // A new empty record after the last one; it becomes current and is in add mode.
    void addNew();
    // Puts the current record into edit mode.
    void edit();
    Modifica editMode() const { return modeAt(m_corrente); }
    Modifica modeAt(int posizione) const;
    bool dirtyAt(int posizione) const { return modeAt(posizione) != Modifica::Nessuna; }

    // Writes the current (or a given) record: an added record is inserted and gets its bookmark,
    // an edited one is updated by its bookmark. A record without changes writes nothing.
    // Throws DbError; the record then keeps its changes so nothing typed is lost.
    void update() { updateAt(m_corrente); }
    void updateAt(int posizione);
    // Drops the changes of a record: an added record goes away, an edited one is read back.
    void cancelUpdate(int posizione);
    // Deletes a record from the table and from the control. Throws DbError.
    void deleteAt(int posizione);

private:
    struct Record
    {
        qint64 bookmark = 0;
        QVector<QVariant> campi;
        Modifica modo = Modifica::Nessuna;
    };
    void richiediScrittura() const;
    QString selectSql() const;

    QString m_path;
    Sorgente m_sorgente;
    bool m_readOnly = false;
    QStringList m_campi;
    QVector<Record> m_record;
    int m_corrente = -1;
};
