#pragma once

#include <QAbstractTableModel>
#include <QVector>

#include <functional>

class ControlloDati;

// The rows grid's view of its data control: one column per grid column (campiGriglia), one row per
// record, and, while adding is allowed, a blank new-row line at the end. Typing into the new-row
// line adds a record to the control (not yet written) and a fresh new-row line appears below.
class ModelloRighe : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ModelloRighe(ControlloDati& dati, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    ControlloDati& dati() { return m_dati; }

    // The grid's own switches: adding shows the new-row line; updating lets cells be typed.
    void setConsentiAggiunte(bool on);
    bool consentiAggiunte() const { return m_aggiunte; }
    void setConsentiModifiche(bool on) { m_modifiche = on; }
    bool consentiModifiche() const { return m_modifiche; }

    // Whether a size cell of a row may be typed into (the row's article has that size); unset: all may.
    void setTagliaAmmessa(std::function<bool(int row, int col)> ammessa) { m_tagliaAmmessa = std::move(ammessa); }

    // The row is the new-row line (no record behind it).
    bool rigaNuova(int row) const;
    int righeDati() const;

    // Text of a cell as stored; empty for the new-row line.
    QString testo(int row, int col) const;
    // Writes a cell into the record (adding the record on the new-row line). False when read-only.
    bool imposta(int row, int col, const QVariant& value);

    // After the control was read again, or changed underneath.
    void ricarica();
    void aggiornaRiga(int row);
    // Deletes the record of a row from the working copy and from the grid. Throws DbError, the row
    // then stays.
    void eliminaRiga(int row);
    // A record already taken out of the control (deleteAt, cancelUpdate): the grid reads it again.
    void rigaRimossa(int row);

private:
    ControlloDati& m_dati;
    QVector<int> m_campo; // grid column -> field of the control
    bool m_aggiunte = false;
    bool m_modifiche = false;
    std::function<bool(int row, int col)> m_tagliaAmmessa;
};
