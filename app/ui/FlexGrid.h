#pragma once

#include "data/Database.h"

#include <QColor>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>
#include <QVector>

class FlexGridModel;

// A flexible grid in the manner the windows of the program expect: row 0 is the fixed heading
// row (kept visible as the horizontal header), rows 1 … rows()-1 hold the data, every cell has its
// own text, background and text colour, and the grid has one current cell.
//
// Data lives in flat arrays behind a light model, so that a list of tens of thousands of rows
// fills in one reset instead of one item per cell. A list read from the database can also be
// shown straight from its rows: a cell becomes text only when it is painted or asked for.
//
// A cell whose text is wider than its column shows it whole in a tooltip, headings included.
class FlexGrid : public QTableView
{
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // Shape. Rows count the heading row, so an empty list has rows() == 1.
    int rows() const;
    int cols() const;
    void setRows(int rows);
    void setCols(int cols);

    // Replaces everything at once: headings (row 0) and data rows (rows 1 …). Cells take
    // `back` and the default text colour.
    void fill(const QStringList& headings, QVector<QString>&& cellsRowMajor, const QColor& back = Qt::white);
    // The same from rows read from the database: data row r shows record r-1, column c its field c
    // (fields beyond the headings are not shown, missing ones are empty). The records are shared,
    // not copied.
    void fillRecords(const QStringList& headings, const Recordset& records, const QColor& back = Qt::white);

    // Column widths for `available` pixels: every column that can be shown whole is (a code, a
    // province), the others share what is left in proportion to `weights`, never narrower than
    // their heading where the room allows. Wide enough columns share any room to spare the same way.
    void fitColumns(const QVector<int>& weights, int available);
    // The width a column needs to show its heading and its texts whole (long lists: a sample).
    int naturalWidth(int col) const;

    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    QString text() const { return textMatrix(row(), col()); }

    QColor cellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor& color);
    QColor cellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, const QColor& color);
    // The whole row (all columns) in one change.
    void setRowBackColor(int row, const QColor& color);

    // Width of a column in pixels.
    int colWidth(int col) const;
    void setColWidth(int col, int width);
    // Alignment of a column's data cells (numbers right-aligned); kept when the grid is refilled.
    Qt::Alignment colAlignment(int col) const;
    void setColAlignment(int col, Qt::Alignment alignment);

    // Current cell. Row 0 means "no data row" (only possible when the list is empty).
    int row() const;
    int col() const;
    void setRow(int row);
    void setCol(int col);
    int topRow() const;
    void setTopRow(int row);

    // The cell under the last mouse press, as the grid's own events report it.
    int mouseRow() const { return m_mouseRow; }
    int mouseCol() const { return m_mouseCol; }

    // Height of the data rows and of the heading row, in pixels.
    int rowHeightPx() const;

signals:
    // Mouse pressed on the grid: row 0 is the heading row, -1 below the last row;
    // col is -1 right of the last column. `pos` is relative to the grid's left and top edge.
    void mouseDown(Qt::MouseButton button, const QPoint& pos, int row, int col);
    void dblClick();
    void gotFocus();
    void lostFocus();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class FlexGridHeader;
    void headingPressed(QMouseEvent* event);

    FlexGridModel* m_model;
    int m_mouseRow = 0;
    int m_mouseCol = 0;
};

// The heading row: flat cells in the colours the grid holds for row 0.
class FlexGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit FlexGridHeader(FlexGrid* grid);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    FlexGrid* m_grid;
};
