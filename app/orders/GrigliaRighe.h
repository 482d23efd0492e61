#pragma once

#include <utility>

#include <QStyledItemDelegate>
#include <QTableView>

class ModelloRighe;

// The rows grid `grdDati`: a table view over the rows model that types like the order grid of the
// program: a key starts editing the current cell, Tab and Enter move on, quantity cells take at
// most three digits. Rows are selected with F5 (several of them, kept while the cursor moves by keyboard
// or by the program) and a click clears them. Every key first goes to `tasto`, so that the order panels can act on Enter,
// F1, F10 and the row-command keys before the grid does.
class GrigliaRighe : public QTableView
{
    Q_OBJECT
public:
    explicit GrigliaRighe(QWidget* parent = nullptr);

    ModelloRighe* modello() const;

    int rigaCorrente() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
    int colonnaCorrente() const { return currentIndex().isValid() ? currentIndex().column() : -1; }
    void vaiA(int riga, int colonna);
    // Rows the viewport shows whole.
    int righeVisibili() const;
    // The first and the last row wholly on screen (-1, -1 with none). The grid scrolls by pixels:
    // the row at the top edge may be cut short, and is then not one the agent sees.
    std::pair<int, int> righeIntere() const;
    // The text the current cell shows while typing (the editor's when one is open).
    QString testoCorrente() const;
    // Closes an open editor, keeping what was typed.
    void chiudiEditor();

    // The key rule of quantity cells: digits and Backspace only, nothing once three characters.
    static bool tastoQuantitaAmmesso(const QString& testoCella, QChar carattere, bool backspace);

signals:
    // A key on the grid or on its cell editor, before the grid acts on it. Set `gestito` to stop it.
    void tasto(int key, Qt::KeyboardModifiers modificatori, bool* gestito);
    // The right button pressed over the grid, at `pos` (viewport coordinates).
    void tastoDestro(const QPoint& pos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class DelegatoRighe;
    bool filtraCarattere(QKeyEvent* event, const QString& testoCella) const;
    QWidget* m_editor = nullptr;
};

// Cell editors of the rows grid: plain line edits whose keys the grid sees first.
class DelegatoRighe : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DelegatoRighe(GrigliaRighe* griglia);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a cell's text is drawn: the cell less one pixel each side.
    static QRect rettangoloTesto(const QRect& cella);
    static constexpr int margineTesto = 1;
    // A line edit keeps two pixels each side of its text, frame or not.
    static constexpr int margineEditor = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GrigliaRighe* m_griglia;
};
