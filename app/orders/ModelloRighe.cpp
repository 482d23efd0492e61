/*
 * Adapts a ControlloDati record set to a Qt table model. Each grid column maps to a field index of
 * the control, looked up once in ricarica; each row is a record; while adding is on, one extra
 * trailing row stands for the new-row line. Views read through data. Typed values come in through
 * setData, which drops unchanged or empty input before imposta writes; on the new-row line imposta
 * first calls addNew and announces the inserted row. Deleting a row, or learning of one removed
 * underneath, answers with a full model reset instead of row signals.
 */
#include "orders/ModelloRighe.h"

#include "data/ControlloDati.h"
#include "data/CopiaLavoro.h"
#include "data/Formati.h"

#include <QColor>

ModelloRighe::ModelloRighe(ControlloDati& dati, QObject* parent) : QAbstractTableModel(parent), m_dati(dati)
{
    ricarica();
}

void ModelloRighe::ricarica()
{
    beginResetModel();
    m_campo.clear();
    // A column whose field the control lacks keeps whatever fieldIndex returns; imposta refuses a
    // negative index.
    for (const QString& c : campiGriglia())
        m_campo << m_dati.fieldIndex(c);
    endResetModel();
}

int ModelloRighe::righeDati() const
{
    return m_dati.recordCount();
}

int ModelloRighe::rowCount(const QModelIndex& parent) const
{
    // With 5 records and adding on, the view sees 6 rows, row 5 being the new-row line.
    return parent.isValid() ? 0 : righeDati() + (m_aggiunte ? 1 : 0);
}

int ModelloRighe::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colonneGriglia;
}

bool ModelloRighe::rigaNuova(int row) const
{
    return m_aggiunte && row == righeDati();
}

QString ModelloRighe::testo(int row, int col) const
{
    // Catches the new-row line (row == righeDati) and columns past m_campo, so the control is
    // never asked for them.
    if (row < 0 || row >= righeDati() || col < 0 || col >= m_campo.size())
        return {};
    return m_dati.textAt(row, m_campo.at(col));
}

QVariant ModelloRighe::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        if (col == colPrezzo) {
            // value(col, -1) gives -1 past the end of m_campo. A null or empty price shows blank
            // rather than 0.00.
            const QVariant v = m_dati.valueAt(index.row(), m_campo.value(col, -1));
            return v.isNull() || v.toString().isEmpty() ? QString() : formattaNumero(v.toDouble(), QStringLiteral("###,##0.00"));
        }
        return testo(index.row(), col);
    }
    case Qt::EditRole:
        // The editor opens on the stored text, not on the grouped display of the price.
        return testo(index.row(), col);
    case Qt::TextAlignmentRole:
        if (col >= colPrimaTaglia && col <= colUltimaTaglia)
            return int(Qt::AlignCenter);
        if (col == colTotale || col == colPrezzo)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Protected and computed columns read quieter.
        if (col == colPrezzo || col == colTotale || !m_modifiche)
            return QColor(110, 110, 100);
        return {};
    case Qt::BackgroundRole:
        if (rigaNuova(index.row()))
            return QColor(250, 250, 236);
        return {};
    default:
        return {};
    }
}

bool ModelloRighe::imposta(int row, int col, const QVariant& value)
{
    if (!m_modifiche || col < 0 || col >= m_campo.size() || m_campo.at(col) < 0)
        return false;
    if (rigaNuova(row)) {
        // Taken before addNew. With 4 records the new-row line is row 4; typing there makes row 4
        // the new record, and the fresh new-row line appears as the inserted row 5.
        const int nuova = righeDati() + 1;
        m_dati.addNew();
        beginInsertRows(QModelIndex(), nuova, nuova);
        endInsertRows();
    } else if (row < 0 || row >= righeDati()) {
        return false;
    }
    // On the new-row line, row is now the index of the record just added.
    m_dati.setValueAt(row, m_campo.at(col), value);
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i);
    return true;
}

bool ModelloRighe::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // An untouched cell of the new-row line adds nothing.
    if (rigaNuova(index.row()) && value.toString().isEmpty())
        return false;
    // Same text on an existing row reports success without writing or emitting dataChanged.
    if (!rigaNuova(index.row()) && testo(index.row(), index.column()) == value.toString())
        return true;
    return imposta(index.row(), index.column(), value.toString());
}

Qt::ItemFlags ModelloRighe::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int col = index.column();
    // Totals, descriptions and the price are written by the program only; a size the row's
    // article lacks takes no quantity.
    const bool taglia = col >= colPrimaTaglia && col <= colUltimaTaglia;
    // Columns from colTotale on are never editable. Any size column is editable when no size rule
    // is set, or on the new-row line.
    if (m_modifiche && col < colTotale
        && (!taglia || !m_tagliaAmmessa || rigaNuova(index.row()) || m_tagliaAmmessa(index.row(), col)))
        f |= Qt::ItemIsEditable;
    return f;
}

void ModelloRighe::setConsentiAggiunte(bool on)
{
    // A repeated call does nothing, so no second new-row line is inserted.
    if (on == m_aggiunte)
        return;
    const int riga = righeDati();
    if (on) {
        // The new-row line always sits right after the last record.
        beginInsertRows(QModelIndex(), riga, riga);
        m_aggiunte = true;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), riga, riga);
        m_aggiunte = false;
        endRemoveRows();
    }
}

void ModelloRighe::aggiornaRiga(int row)
{
    // Repaints every column of the row, for values changed in the control outside setData.
    emit dataChanged(index(row, 0), index(row, colonneGriglia - 1));
}

void ModelloRighe::eliminaRiga(int row)
{
    if (row < 0 || row >= righeDati())
        return;
    // Deleting is rare: the grid is simply read again, whether the delete went through or not.
    beginResetModel();
    try {
        // A row whose bookmark is zero is dropped with cancelUpdate instead of deleteAt.
        if (m_dati.bookmarkAt(row) != 0)
            m_dati.deleteAt(row);
        else
            m_dati.cancelUpdate(row);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void ModelloRighe::rigaRimossa(int)
{
    // The record is gone already, so only a reset keeps the view's rows honest.
    beginResetModel();
    endResetModel();
}
