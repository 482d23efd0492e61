#pragma once
#include "VeneerGlobal.h"

#include <QColor>
#include <QPixmap>
#include <QVariant>
#include <QVector>

#include <optional>

#include "VeneerControl.h"

class QScrollBar;

// Owner-drawn grid: fixed heading rows and columns, per-column widths and per-row heights in
// pixels, a format per cell, hover highlight of a cell or row, clicks reported by row and
// column, optional toggling of check-box cells and a vertical scroll bar when rows overflow.
// Rows and columns are numbered from 1. Drawing goes to a kept surface (as the control's
// Refresh draws), shown on the next paint.
//
// By keyboard the grid has a current cell, framed while the grid has the focus: arrows move it,
// Home/End go to the first/last column (with Ctrl to the first/last row), Page Up/Down by a
// page, Enter and Space act as a click on it. A KeyDown handler that sets KeyCode to 0 keeps
// the key from moving the cell. `enabled` is QWidget's: a disabled grid takes no input.
class VENEER_EXPORT FlatGridControl : public VeneerInputControl {
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(QColor BackColorFixed READ backColorFixed WRITE setBackColorFixed)
    Q_PROPERTY(QColor BorderColorFixed READ borderColorFixed WRITE setBorderColorFixed)
    Q_PROPERTY(QColor BorderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor ForeColorFixed READ foreColorFixed WRITE setForeColorFixed)
    Q_PROPERTY(int FontSizeFixed READ fontSizeFixed WRITE setFontSizeFixed)
    Q_PROPERTY(QColor BackColorSelected READ backColorSelected WRITE setBackColorSelected)
    Q_PROPERTY(QVariant ForeColorSelected READ foreColorSelected WRITE setForeColorSelected)
    Q_PROPERTY(int BorderSize READ borderSize WRITE setBorderSize)
    Q_PROPERTY(int cols READ cols WRITE setCols)
    Q_PROPERTY(int rows READ rows WRITE setRows)
    Q_PROPERTY(int col READ col WRITE setCol)
    Q_PROPERTY(int row READ row WRITE setRow)
    Q_PROPERTY(int fixedrows READ fixedRows WRITE setFixedRows)
    Q_PROPERTY(int fixedcols READ fixedCols WRITE setFixedCols)
    Q_PROPERTY(bool SelectionRow READ selectionRow WRITE setSelectionRow)
    Q_PROPERTY(bool AllowEdit READ allowEdit WRITE setAllowEdit)
    Q_PROPERTY(QColor OutsideColor READ outsideColor WRITE setOutsideColor)
    Q_PROPERTY(bool designMode READ designMode WRITE setDesignMode)

public:
    enum typeCellFormat {
        flbGeneral = 0, flbInteger = 1, flbString = 2, flbLongDate = 3,
        flbShortDate = 4, flbBoolean = 5, flbCustom = 6
    };
    Q_ENUM(typeCellFormat)
    enum RefreshMode { refreshNormal = 0, refreshMouseMove = 1, refreshClick = 2 };
    Q_ENUM(RefreshMode)

    explicit FlatGridControl(QWidget* parent = nullptr);

    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& c);
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor& c);
    QColor backColorFixed() const { return m_backColorFixed; }
    void setBackColorFixed(const QColor& c);
    QColor borderColorFixed() const { return m_borderColorFixed; }
    void setBorderColorFixed(const QColor& c);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& c);
    QColor foreColorFixed() const { return m_foreColorFixed; }
    void setForeColorFixed(const QColor& c);
    int fontSizeFixed() const { return m_fontSizeFixed; }
    void setFontSizeFixed(int size);
    QColor backColorSelected() const { return m_backColorSelected; }
    void setBackColorSelected(const QColor& c);
    QVariant foreColorSelected() const { return m_foreColorSelected; }
    void setForeColorSelected(const QVariant& c);
    int borderSize() const { return m_borderSize; }
    void setBorderSize(int size);

    int cols() const { return m_cols; }
    void setCols(int n);
    int rows() const { return m_rows; }
    void setRows(int n);
    int col() const { return m_col; }
    void setCol(int c);
    int row() const { return m_row; }
    void setRow(int r);
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int n);
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int n);
    bool selectionRow() const { return m_selectionRow; }
    void setSelectionRow(bool on);
    bool allowEdit() const { return m_allowEdit; }
    void setAllowEdit(bool on);
    QColor outsideColor() const { return m_outsideColor; }
    void setOutsideColor(const QColor& c);

    // A form being designed refuses the run-time-only properties `col` and `row`.
    bool designMode() const { return m_designMode; }
    void setDesignMode(bool on) { m_designMode = on; }

    Q_INVOKABLE QVariant GetValue(int riga, int colonna) const;
    Q_INVOKABLE void SetValue(const QVariant& New_value, int riga, int colonna);
    Q_INVOKABLE int GetFormat(int riga, int colonna) const;
    Q_INVOKABLE void SetFormat(int New_format, int riga = 0, int colonna = 0);
    // Appends a row; TAB-separated fields go to columns 1, 2, ... Always gives false.
    Q_INVOKABLE bool addrow(const QString& s);
    // Draws (modes 0 and 1) or hit-tests (mode 2, giving "row.column" of the cell hit).
    Q_INVOKABLE QString Refresh(int mode = refreshNormal, int mx = 0, int my = 0);
    Q_INVOKABLE void setColWidth(int Index, int w);
    Q_INVOKABLE int getColWidth(int Index) const;
    Q_INVOKABLE void setRowHeight(int Index, int h);
    Q_INVOKABLE int getRowHeight(int Index) const;

    int topRow() const { return m_topRow; }
    int leftCol() const { return m_leftCol; }
    QScrollBar* vscroll() const { return m_vscroll; }
    // The keyboard's current cell (0, 0 before the grid first had the focus).
    int currentRow() const { return m_keyRow; }
    int currentCol() const { return m_keyCol; }
    // Number of the error raised by the last member that can fail (0 when it succeeded):
    // 9 subscript out of range, 387 set not permitted.
    int lastError() const { return m_lastError; }

    QSize sizeHint() const override { return {260, 120}; }

    // Text of a value under a pattern such as "###,##0.#0", "000000" or "dd/mm/yyyy".
    static QString formatPattern(const QVariant& value, const QString& pattern);

signals:
    void Click(short& Button, short& Shift, int riga, int colonna);
    void errorRaised(int number, const QString& description);

protected:
    const PropertyTable& properties() const override;
    void propertiesRead() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Where one cell lies on the surface; w or h may be 0 (a hidden row or column).
    struct CellBox {
        int row;
        int col;
        int x;
        int y;
        int w;
        int h;
    };
    // The cells in view, in the order they are visited: corner, heading rows, heading columns,
    // body. The first cell that holds a point is the one hit there.
    struct CellLayout {
        QVector<CellBox> cells;
        bool overflow = false; // rows below the last one shown
        int lastRow = 0;       // the body row where the overflow begins
        int lastFullRow = 0;   // last body row shown whole
    };
    CellLayout layoutCells() const;
    // Draws the cells onto the kept surface, highlighting under the pointer, and fits the scroll bar.
    void paintCells(const CellLayout& layout, std::optional<QPoint> pointer);
    // The cell under a point, nullptr when there is none; clicking and hovering both ask it.
    static const CellBox* cellAt(const CellLayout& layout, QPoint point);
    void fitScrollBar(const CellLayout& layout);

    void rebuildTables();
    bool inTable(int riga, int colonna) const;
    int index(int riga, int colonna) const { return (riga - 1) * tableCols() + (colonna - 1); }
    int tableRows() const { return qMax(m_rows, 1); }
    int tableCols() const { return qMax(m_cols, 1); }
    QString cellText(int riga, int colonna) const;
    void raiseError(int number, const QString& description);
    void changed(const char* name, bool refresh);
    void onScroll(int value);
    void resetScroll();
    void moveCurrent(int row, int col);
    bool usableRow(int r) const { return r >= 1 && r <= tableRows() && m_rowHeights.at(r - 1) > 0; }
    bool usableCol(int c) const { return c >= 1 && c <= tableCols() && m_colWidths.at(c - 1) > 0; }
    int stepRow(int from, int delta) const;
    int stepCol(int from, int delta) const;

    // Stored properties; their defaults are in the property table.
    QColor m_backColor;
    QColor m_foreColor;
    QColor m_backColorFixed;
    QColor m_borderColorFixed;
    QColor m_borderColor;
    QColor m_foreColorFixed;
    int m_fontSizeFixed{};
    QColor m_backColorSelected;
    QVariant m_foreColorSelected;
    int m_borderSize{};
    int m_cols{};
    int m_rows{};
    int m_col{};
    int m_row{};
    int m_fixedRows{};
    int m_fixedCols{};
    bool m_selectionRow{};
    bool m_allowEdit{};
    QColor m_outsideColor;

    bool m_designMode = false;
    int m_lastError = 0;

    QVector<QVariant> m_values;
    QVector<int> m_formats;
    QVector<int> m_colWidths;
    QVector<int> m_rowHeights;
    int m_topRow = 2;
    int m_leftCol = 2;

    QScrollBar* m_vscroll = nullptr;
    QPixmap m_surface;
    bool m_configuringScroll = false;
    int m_keyRow = 0;
    int m_keyCol = 0;
    QRect m_keyCellRect;   // where the current cell was drawn, empty when out of view
    int m_lastFullRow = 0; // last body row drawn whole
};
