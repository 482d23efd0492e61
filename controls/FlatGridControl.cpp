/*
 * A drawn grid of cells kept in flat vectors of values and formats, with a width for each column
 * and a height for each row; the first fixedRows rows and fixedCols columns are headings that
 * never scroll. Most changes end in Refresh, which has layoutCells place the boxes that fit from
 * m_topRow and m_leftCol, paints them with paintCells into the m_surface pixmap and fits the
 * scroll bar; paintEvent only copies that pixmap and adds the focus frame. The same layout serves
 * the hit test for clicks and hover. Rows and columns count from 1, a size of 0 hides an entry,
 * and m_keyRow and m_keyCol hold the keyboard's current cell, with 0 meaning none. A scroll bar
 * value v puts body row v + fixedRows + 1 at the top.
 */
#include "FlatGridControl.h"

#include "Veneer.h"

#include <QDate>
#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <optional>

FlatGridControl::FlatGridControl(QWidget* parent) : VeneerInputControl(parent)
{
    initProperties();
    setObjectName(QStringLiteral("FlatGridControl"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The bar has to exist before rebuildTables, whose resetScroll sets its value.
    m_vscroll = new QScrollBar(Qt::Vertical, this);
    m_vscroll->setObjectName(QStringLiteral("vscroll"));
    m_vscroll->setVisible(false);
    connect(m_vscroll, &QScrollBar::valueChanged, this, &FlatGridControl::onScroll);
    rebuildTables();
}

// ---- tables ---------------------------------------------------------------------------------

void FlatGridControl::rebuildTables()
{
    // Discards every value, format, width and height: all cells become empty and general, columns
    // 80 wide and rows 20 high, the view goes back to the home position and there is no current
    // cell until focus picks one.
    const int n = tableRows() * tableCols();
    m_values = QVector<QVariant>(n);
    m_formats = QVector<int>(n, flbGeneral);
    m_colWidths = QVector<int>(tableCols(), 80);
    m_rowHeights = QVector<int>(tableRows(), 20);
    m_topRow = m_fixedRows + 1;
    m_leftCol = m_fixedCols + 1;
    m_keyRow = 0;
    m_keyCol = 0;
    resetScroll();
}

void FlatGridControl::resetScroll()
{
    // Back at the home position the bar shows the first rows too.
    m_configuringScroll = true;
    m_vscroll->setValue(0);
    m_configuringScroll = false;
}

bool FlatGridControl::inTable(int riga, int colonna) const
{
    // Row and column 0 are not cells here; callers such as SetFormat give 0 its own meaning.
    return riga >= 1 && riga <= tableRows() && colonna >= 1 && colonna <= tableCols();
}

void FlatGridControl::raiseError(int number, const QString& description)
{
    // Kept so that a caller can read the last error; the setters below clear it to 0 first, so it
    // tells only about the latest call.
    m_lastError = number;
    emit errorRaised(number, description);
}

void FlatGridControl::changed(const char* name, bool refresh)
{
    // With refresh false the new value only shows at the next Refresh brought about by something
    // else.
    notifyChanged(name);
    if (refresh)
        Refresh();
}

// ---- properties -----------------------------------------------------------------------------

void FlatGridControl::setBackColor(const QColor& c) { m_backColor = c; changed("BackColor", true); }
void FlatGridControl::setForeColor(const QColor& c) { m_foreColor = c; changed("ForeColor", true); }
void FlatGridControl::setBackColorFixed(const QColor& c) { m_backColorFixed = c; changed("BackColorFixed", true); }
void FlatGridControl::setBorderColorFixed(const QColor& c) { m_borderColorFixed = c; changed("BorderColorFixed", true); }
void FlatGridControl::setBorderColor(const QColor& c) { m_borderColor = c; changed("BorderColor", true); }
void FlatGridControl::setForeColorFixed(const QColor& c) { m_foreColorFixed = c; changed("ForeColorFixed", true); }
void FlatGridControl::setFontSizeFixed(int size) { m_fontSizeFixed = size; changed("FontSizeFixed", false); }
void FlatGridControl::setBackColorSelected(const QColor& c) { m_backColorSelected = c; changed("BackColorSelected", true); }
void FlatGridControl::setForeColorSelected(const QVariant& c) { m_foreColorSelected = c; changed("ForeColorSelected", true); }
void FlatGridControl::setBorderSize(int size) { m_borderSize = size; changed("BorderSize", true); }
void FlatGridControl::setSelectionRow(bool on) { m_selectionRow = on; changed("SelectionRow", true); }
void FlatGridControl::setAllowEdit(bool on) { m_allowEdit = on; changed("AllowEdit", false); }
void FlatGridControl::setOutsideColor(const QColor& c) { m_outsideColor = c; changed("OutsideColor", true); }

void FlatGridControl::setCols(int n)
{
    // Unlike setRows, changing the column count goes through rebuildTables and loses every cell,
    // width and height.
    m_cols = n;
    rebuildTables();
    changed("cols", true);
}

void FlatGridControl::setRows(int n)
{
    // Existing cells, widths and heights stay; new rows are invisible until given a height.
    const int oldRows = tableRows();
    m_rows = n;
    const int newRows = tableRows();
    const int c = tableCols();
    m_values.resize(newRows * c);
    m_formats.resize(newRows * c);
    // Clearing only the new tail leaves earlier cells as they were; when the count shrinks the
    // loop does not run.
    for (int i = oldRows * c; i < newRows * c; ++i) {
        m_values[i] = QVariant();
        m_formats[i] = flbGeneral;
    }
    m_rowHeights.resize(newRows);
    for (int r = oldRows; r < newRows; ++r)
        m_rowHeights[r] = 0;
    changed("rows", true);
}

void FlatGridControl::setCol(int c)
{
    m_lastError = 0;
    // In design mode the current cell cannot be set; the error is raised and m_col keeps its
    // value.
    if (m_designMode) {
        raiseError(Veneer::kErrSetNotPermitted, QStringLiteral("Set not permitted"));
        return;
    }
    m_col = c;
    changed("col", false);
}

void FlatGridControl::setRow(int r)
{
    m_lastError = 0;
    if (m_designMode) {
        raiseError(Veneer::kErrSetNotPermitted, QStringLiteral("Set not permitted"));
        return;
    }
    m_row = r;
    changed("row", false);
}

void FlatGridControl::setFixedRows(int n)
{
    m_fixedRows = n;
    // The view returns to the first body row, and the bar to 0 to match that.
    m_topRow = n + 1;
    resetScroll();
    changed("fixedRows", true);
}

void FlatGridControl::setFixedCols(int n)
{
    m_fixedCols = n;
    // The column offset returns home too, but no scroll bar follows columns, so nothing else is
    // reset.
    m_leftCol = n + 1;
    changed("fixedCols", true);
}

// ---- cells ----------------------------------------------------------------------------------

QVariant FlatGridControl::GetValue(int riga, int colonna) const
{
    // Outside the table an invalid QVariant is returned, with no error raised.
    if (!inTable(riga, colonna))
        return {};
    return m_values.at(index(riga, colonna));
}

void FlatGridControl::SetValue(const QVariant& New_value, int riga, int colonna)
{
    m_lastError = 0;
    if (!inTable(riga, colonna)) {
        // Error 9 is raised and the cell table stays unchanged.
        raiseError(9, QStringLiteral("Subscript out of range"));
        return;
    }
    m_values[index(riga, colonna)] = New_value;
    Refresh();
}

int FlatGridControl::GetFormat(int riga, int colonna) const
{
    // Outside the table 0 is returned, with no error.
    if (!inTable(riga, colonna))
        return 0;
    return m_formats.at(index(riga, colonna));
}

void FlatGridControl::SetFormat(int New_format, int riga, int colonna)
{
    // Row 0 sets a whole column and column 0 a whole row, fixed headings included: SetFormat(f, 0,
    // 2) sets column 2 in every row. For (0, 0) or other out-of-range pairs nothing changes and no
    // error is raised, yet the grid is still refreshed.
    if (riga == 0 && colonna > 0 && colonna <= tableCols()) {
        for (int r = 1; r <= tableRows(); ++r)
            m_formats[index(r, colonna)] = New_format;
    } else if (colonna == 0 && riga > 0 && riga <= tableRows()) {
        for (int c = 1; c <= tableCols(); ++c)
            m_formats[index(riga, c)] = New_format;
    } else if (inTable(riga, colonna)) {
        m_formats[index(riga, colonna)] = New_format;
    }
    Refresh();
}

bool FlatGridControl::addrow(const QString& s)
{
    m_lastError = 0;
    setRows(m_rows + 1);
    // After setRows the new row is the last one, and it starts with height 0, hence the height of
    // 20 set below.
    const int r = tableRows();
    const QStringList fields = s.split(QLatin1Char('\t'));
    bool tooMany = false;
    // Fields go into columns from 1 on: with 3 columns, "a\tb\tc\td" stores a, b and c, then stops
    // at the fourth field and reports error 9. An empty string still stores one empty text in
    // column 1.
    for (int k = 0; k < fields.size(); ++k) {
        if (k + 1 > tableCols()) {
            tooMany = true;
            break;
        }
        m_values[index(r, k + 1)] = fields.at(k);
    }
    m_rowHeights[r - 1] = 20;
    Refresh();
    // Fields past the last column are dropped and reported, the row itself stays.
    if (tooMany)
        raiseError(9, QStringLiteral("Subscript out of range"));
    // Always false, whether or not fields were dropped.
    return false;
}

void FlatGridControl::setColWidth(int Index, int w)
{
    // Indices outside 1..count are ignored. No Refresh follows, so the new width shows at the next
    // repaint; a width of 0 hides the column from drawing and from keyboard moves.
    if (Index >= 1 && Index <= m_colWidths.size())
        m_colWidths[Index - 1] = w;
}

int FlatGridControl::getColWidth(int Index) const
{
    return (Index >= 1 && Index <= m_colWidths.size()) ? m_colWidths.at(Index - 1) : 0;
}

void FlatGridControl::setRowHeight(int Index, int h)
{
    // Same rules as setColWidth: out-of-range indices are ignored, the grid is not refreshed, and
    // a height of 0 hides the row.
    if (Index >= 1 && Index <= m_rowHeights.size())
        m_rowHeights[Index - 1] = h;
}

int FlatGridControl::getRowHeight(int Index) const
{
    return (Index >= 1 && Index <= m_rowHeights.size()) ? m_rowHeights.at(Index - 1) : 0;
}

// ---- text of a cell -------------------------------------------------------------------------

namespace {

QDate toDate(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Text is tried day-first before ISO, in the order listed; a string no pattern accepts gives a
    // null date.
    const QString s = v.toString().trimmed();
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(s, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

bool isNumericPattern(const QString& pattern)
{
    // Any letter makes the pattern a date one; without a 0 or # it is not numeric either, so
    // formatPattern tries it as a date.
    for (const QChar ch : pattern) {
        if (ch.isLetter())
            return false;
    }
    return pattern.contains(QLatin1Char('0')) || pattern.contains(QLatin1Char('#'));
}

QString formatNumber(double value, const QString& pattern)
{
    const QLocale locale;
    // The pattern splits at its first dot: 0 in the integer part is a compulsory digit, a comma
    // turns on grouping, and each 0 or # after the dot is one decimal place. For "#,##0.0#" and
    // 1234.5: one compulsory integer digit, two places with the last compulsory one at index 0,
    // digits "1234.50", the fraction cut to "5", giving 1,234.5 with the default locale's
    // separators.
    const int dot = static_cast<int>(pattern.indexOf(QLatin1Char('.')));
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    const QString decPart = dot < 0 ? QString() : pattern.mid(dot + 1);
    const bool grouping = intPart.contains(QLatin1Char(','));
    const int minInt = static_cast<int>(intPart.count(QLatin1Char('0')));
    int decimals = 0;
    int lastZero = -1;
    for (const QChar ch : decPart) {
        if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
            if (ch == QLatin1Char('0'))
                lastZero = decimals;
            ++decimals;
        }
    }
    const bool negative = value < 0;
    // Rounding is done by QString::number on the magnitude; the sign is put back at the end.
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString whole = digits;
    QString frac;
    if (decimals > 0) {
        whole = digits.section(QLatin1Char('.'), 0, 0);
        frac = digits.section(QLatin1Char('.'), 1, 1);
        // Optional places after the last compulsory one drop their trailing zeros.
        while (frac.size() > lastZero + 1 && frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
    }
    // With no compulsory integer digit a zero whole part is dropped: 0.5 with "#.##" gives the
    // decimal point and 5 only, and 2.0 with "#.##" gives just 2, since its fraction loses both
    // zeros and the point is left out.
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (grouping) {
        // Inserting from the right keeps the earlier positions valid: "1234567" becomes 1234,567
        // and then 1,234,567.
        for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, locale.groupSeparator());
    }
    QString out = whole;
    if (!frac.isEmpty())
        out += locale.decimalPoint() + frac;
    return negative ? QLatin1Char('-') + out : out;
}

// Date pattern in the classic letters (d, m, y, h, n, s) to Qt's.
QString qtDatePattern(const QString& pattern)
{
    QString out;
    QChar previousToken;
    for (int i = 0; i < pattern.size();) {
        // Each pass takes a run of one letter, case ignored, and keeps its length: "dd/mm/yyyy
        // hh:nn" becomes "dd/MM/yyyy hh:mm". An m run means minutes only right after an h run,
        // otherwise months, and n always means minutes.
        const QChar ch = pattern.at(i).toLower();
        int j = i;
        while (j < pattern.size() && pattern.at(j).toLower() == ch)
            ++j;
        const int len = j - i;
        if (ch == QLatin1Char('m')) {
            out += QString(len, previousToken == QLatin1Char('h') ? QLatin1Char('m') : QLatin1Char('M'));
        } else if (ch == QLatin1Char('n')) {
            out += QString(len, QLatin1Char('m'));
        } else if (ch == QLatin1Char('d') || ch == QLatin1Char('y') || ch == QLatin1Char('h')
                   || ch == QLatin1Char('s')) {
            out += QString(len, ch);
        } else if (ch.isLetter()) {
            // Other letters are quoted so that Qt shows them as text instead of reading them as
            // fields.
            out += QLatin1Char('\'') + pattern.mid(i, len) + QLatin1Char('\'');
        } else {
            out += pattern.mid(i, len);
        }
        // Only letters update previousToken, so separators such as ':' between h and m still let m
        // mean minutes.
        if (ch.isLetter())
            previousToken = ch;
        i = j;
    }
    return out;
}

} // namespace

QString FlatGridControl::formatPattern(const QVariant& value, const QString& pattern)
{
    if (isNumericPattern(pattern)) {
        bool ok = false;
        // A QVariant number or text it can convert is used directly; otherwise the trimmed text is
        // parsed with the default locale, and when that fails too the value is shown unformatted.
        double number = value.toDouble(&ok);
        if (!ok)
            number = QLocale().toDouble(value.toString().trimmed(), &ok);
        if (ok)
            return formatNumber(number, pattern);
        return value.toString();
    }
    // Patterns that are not numeric are applied only to values that toDate can read as a date; any
    // other value is shown as its plain text.
    const QDate date = toDate(value);
    if (date.isValid())
        return QLocale().toString(date, qtDatePattern(pattern));
    return value.toString();
}

QString FlatGridControl::cellText(int riga, int colonna) const
{
    // Requires a cell inside the table, as at() does not check. Boolean cells never get here,
    // because paintCells draws them as check boxes.
    const QVariant v = m_values.at(index(riga, colonna));
    switch (m_formats.at(index(riga, colonna))) {
    case flbLongDate: {
        const QDate d = toDate(v);
        return d.isValid() ? QLocale().toString(d, QLocale::LongFormat) : v.toString();
    }
    case flbCustom: {
        const QString text = v.toString();
        // A custom cell holds its value and pattern in one text, split at the first bar:
        // "1234.5|#,##0.00" formats 1234.5 with "#,##0.00", and a text with no bar is shown
        // unchanged.
        const int bar = static_cast<int>(text.indexOf(QLatin1Char('|')));
        if (bar < 0)
            return text;
        return formatPattern(text.left(bar), text.mid(bar + 1));
    }
    default:
        return v.toString();
    }
}

// ---- drawing and hit test -------------------------------------------------------------------

FlatGridControl::CellLayout FlatGridControl::layoutCells() const
{
    const int W = width();
    const int H = height();
    const int nRows = tableRows();
    const int nCols = tableCols();
    // Heading counts larger than the table are cut to its size; every band starts 2 pixels in from
    // the top and left.
    const int fixedR = qMin(m_fixedRows, nRows);
    const int fixedC = qMin(m_fixedCols, nCols);
    int afterFixedX = 2;
    for (int c = 1; c <= fixedC; ++c)
        afterFixedX += getColWidth(c);
    int afterFixedY = 2;
    for (int r = 1; r <= fixedR; ++r)
        afterFixedY += getRowHeight(r);

    CellLayout out;
    // Cells of hidden rows and columns are placed too, with a size of 0; paintCells skips them and
    // cellAt never matches them.
    auto place = [&](int r, int c, int x, int y) {
        out.cells.append(CellBox{r, c, x, y, getColWidth(c), getRowHeight(r)});
    };
    // Corner
    int y = 2;
    for (int r = 1; r <= fixedR; ++r) {
        int x = 2;
        for (int c = 1; c <= fixedC; ++c) {
            place(r, c, x, y);
            x += getColWidth(c);
        }
        y += getRowHeight(r);
    }
    // Heading rows
    y = 2;
    for (int r = 1; r <= fixedR; ++r) {
        int x = afterFixedX;
        // A cell is placed before the edge test, so the last cell of a band may run past the right
        // edge and is cut off by the surface.
        for (int c = qMax(m_leftCol, 1); c <= nCols; ++c) {
            place(r, c, x, y);
            x += getColWidth(c);
            if (x + getColWidth(c) > W)
                break;
        }
        y += getRowHeight(r);
    }
    // Heading columns
    int x = 2;
    for (int c = 1; c <= fixedC; ++c) {
        y = afterFixedY;
        for (int r = qMax(m_topRow, 1); r <= nRows; ++r) {
            place(r, c, x, y);
            y += getRowHeight(r);
            if (y + getRowHeight(r) > H) {
                // Overflow is noted here as well, for rows left under a heading column.
                out.overflow = out.overflow || r < nRows;
                break;
            }
        }
        x += getColWidth(c);
    }
    // Body
    y = afterFixedY;
    // With H 100, a 20-pixel heading row and 20-pixel body rows from row 2, rows 2 to 4 are placed
    // and all fit, so lastFullRow is 4; after row 4, y is 82 and 82 + 20 passes 100, so the loop
    // stops there, and with more rows below overflow is set and lastRow is 4.
    for (int r = qMax(m_topRow, 1); r <= nRows; ++r) {
        if (y + getRowHeight(r) <= H)
            out.lastFullRow = r;
        x = afterFixedX;
        for (int c = qMax(m_leftCol, 1); c <= nCols; ++c) {
            place(r, c, x, y);
            x += getColWidth(c);
            if (x + getColWidth(c) > W)
                break;
        }
        y += getRowHeight(r);
        if (y + getRowHeight(r) > H) {
            // Only rows still below count as overflow: a last row that fits needs no scrolling.
            if (r < nRows) {
                out.overflow = true;
                out.lastRow = r;
            }
            break;
        }
    }
    return out;
}

// The pointer returned points into layout.cells, so it is only usable while that layout lives; the
// first match in placing order wins.
const FlatGridControl::CellBox* FlatGridControl::cellAt(const CellLayout& layout, QPoint point)
{
    // Edges belong to neither cell.
    for (const CellBox& cell : layout.cells) {
        if (cell.x < point.x() && point.x() < cell.x + cell.w && cell.y < point.y() && point.y() < cell.y + cell.h)
            return &cell;
    }
    return nullptr;
}

void FlatGridControl::paintCells(const CellLayout& layout, std::optional<QPoint> pointer)
{
    const qreal dpr = devicePixelRatioF();
    // The pixmap is made anew only when the widget size or pixel ratio changed, and is redrawn in
    // full each time.
    if (m_surface.size() != size() * dpr || m_surface.devicePixelRatio() != dpr) {
        m_surface = QPixmap(size() * dpr);
        m_surface.setDevicePixelRatio(dpr);
    }
    m_surface.fill(m_outsideColor);
    // The frame is drawn only if the current cell is placed with a size this time, so a current
    // cell scrolled out of view has none.
    m_keyCellRect = QRect();
    // Kept for paging and for moveCurrent, which run between paints.
    m_lastFullRow = layout.lastFullRow;
    QPainter p(&m_surface);
    p.setFont(font());

    const int b = m_borderSize;
    const QColor foreSelected = m_foreColorSelected.value<QColor>();
    const CellBox* hot = pointer ? cellAt(layout, *pointer) : nullptr;
    for (const CellBox& cell : layout.cells) {
        const auto [r, c, x, y, w, h] = cell;
        if (w <= 0 || h <= 0)
            continue;
        if (r == m_keyRow && c == m_keyCol)
            m_keyCellRect = QRect(x, y, w - b, h - b);
        // A cell counts as heading when either its row or its column is fixed.
        const bool fixed = r <= m_fixedRows || c <= m_fixedCols;
        // With SelectionRow the whole band of the pointer's row lights up, cells or not.
        const bool hovered = &cell == hot || (pointer && m_selectionRow && y < pointer->y() && pointer->y() < y + h);
        const QColor fill = hovered ? m_backColorSelected : fixed ? m_backColorFixed : m_backColor;
        // QRect built from two corners includes both, so the fill stops just before the b-pixel
        // border stripes drawn below.
        p.fillRect(QRect(QPoint(x, y), QPoint(x + w - b, y + h - b)), fill);

        const QColor border = fixed ? m_borderColorFixed : m_borderColor;
        if (b > 0) {
            p.setPen(QPen(border, b));
            // Only the first column gets a left line and only the first row a top line; every cell
            // paints its own right and bottom stripes, so neighbouring cells share one line b
            // pixels wide.
            if (c == 1)
                p.drawLine(x, y, x, y + h - b);
            if (r == 1)
                p.drawLine(x, y, x + w - b, y);
            p.fillRect(QRect(QPoint(x + w - b, y), QPoint(x + w - 1, y + h - b)), border);
            p.fillRect(QRect(QPoint(x, y + h - b), QPoint(x + w - b, y + h - 1)), border);
        }

        const QColor textColor = hovered ? foreSelected : fixed ? m_foreColorFixed : m_foreColor;
        if (m_formats.at(index(r, c)) == flbBoolean) {
            // A 15 by 15 box centred in the cell, always filled with BackColor, whether hovered or
            // heading, with a tick when the value is true; no text is drawn for such cells.
            const QPoint o(x + (w - 15) / 2, y + (h - 15) / 2);
            p.fillRect(QRect(o, QSize(15, 15)), m_backColor);
            p.setPen(QPen(m_borderColor, 1));
            p.drawRect(QRect(o, QSize(14, 14)));
            if (m_values.at(index(r, c)).toBool()) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(o + QPoint(2, 8), o + QPoint(6, 11));
                p.drawLine(o + QPoint(6, 10), o + QPoint(12, 4));
                p.setRenderHint(QPainter::Antialiasing, false);
            }
            continue;
        }
        const QString text = cellText(r, c);
        if (text.isEmpty())
            continue;
        const QFontMetrics fm(p.font());
        // Text in column 1 is centred and in other columns starts 15 pixels in; it is clipped to
        // the cell inside its border.
        const int tx = c == 1 ? x + (w - fm.horizontalAdvance(text)) / 2 : x + 15;
        const int ty = y + (h - fm.height()) / 2;
        p.setPen(textColor);
        p.setClipRect(QRect(x, y, qMax(0, w - b), qMax(0, h - b)));
        p.drawText(QPoint(tx, ty + fm.ascent()), text);
        p.setClipping(false);
    }
    // The bar is fitted before the surface is handed to paintEvent through update.
    fitScrollBar(layout);
    p.end();
    update();
}

void FlatGridControl::fitScrollBar(const CellLayout& layout)
{
    // Only at the home position: the bar's range is measured from the first rows.
    if (m_topRow != m_fixedRows + 1 || m_leftCol != m_fixedCols + 1)
        return;
    // Changing the range can move the bar's value; the flag keeps onScroll from turning that into
    // a scroll.
    m_configuringScroll = true;
    m_vscroll->setGeometry(width() - 15, 0, 15, height());
    m_vscroll->setVisible(layout.overflow);
    if (layout.overflow) {
        m_vscroll->setMinimum(0);
        // With 6 rows and lastRow 4 the range is 0 to 2 and, with one heading row, a page is 3
        // rows.
        m_vscroll->setMaximum(qMax(0, tableRows() - layout.lastRow));
        m_vscroll->setSingleStep(1);
        m_vscroll->setPageStep(qMax(1, layout.lastRow - m_fixedRows));
    }
    m_configuringScroll = false;
}

QString FlatGridControl::Refresh(int mode, int mx, int my)
{
    const CellLayout layout = layoutCells();
    // Only the click mode leaves the surface as it is; mouse-move mode draws with the pointer's
    // hover, every other mode without one.
    if (mode != refreshClick) {
        paintCells(layout, mode == refreshMouseMove ? std::optional<QPoint>(QPoint(mx, my)) : std::nullopt);
        return {};
    }
    const CellBox* hit = cellAt(layout, QPoint(mx, my));
    if (!hit)
        return {};
    const int i = index(hit->row, hit->col);
    // The toggled box shows at the next repaint; the reply is "row.col", or empty when the point
    // is on a border, a gap or outside the cells.
    if (m_allowEdit && m_formats.at(i) == flbBoolean)
        m_values[i] = !m_values.at(i).toBool();
    return QStringLiteral("%1.%2").arg(hit->row).arg(hit->col);
}

void FlatGridControl::onScroll(int value)
{
    if (m_configuringScroll)
        return;
    // With one heading row a value of 2 puts row 4 at the top.
    m_topRow = value + m_fixedRows + 1;
    Refresh();
}

void FlatGridControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Until a surface of the current size exists the outside colour covers what it does not.
    if (m_surface.isNull() || m_surface.size() != size() * devicePixelRatioF())
        p.fillRect(rect(), m_outsideColor);
    p.drawPixmap(0, 0, m_surface);
    if (hasFocus() && m_keyCellRect.isValid()) {
        // A 2-pixel frame inset by 1 pixel inside the current cell's box.
        p.setPen(QPen(Veneer::focusFrameColor(m_backColor), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(m_keyCellRect).adjusted(1, 1, -1, -1));
    }
}

void FlatGridControl::resizeEvent(QResizeEvent*)
{
    // A resize delivered late for an unchanged size keeps the current drawing.
    if (m_surface.isNull() || m_surface.size() != size() * devicePixelRatioF())
        Refresh();
}

// ---- input ----------------------------------------------------------------------------------

void FlatGridControl::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The hit is returned as "row.col" text and split back into numbers for Click; a press on no
    // cell raises no Click.
    const QString hit = Refresh(refreshClick, pos.x(), pos.y());
    if (hit.isEmpty())
        return;
    short button = Veneer::mouseButtonCode(event->button());
    short shift = Veneer::shiftCode(event->modifiers());
    emit Click(button, shift, hit.section(QLatin1Char('.'), 0, 0).toInt(),
               hit.section(QLatin1Char('.'), 1, 1).toInt());
}

void FlatGridControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Repaints with hover before the container hears of the move.
    Refresh(refreshMouseMove, pos.x(), pos.y());
    raiseMouse(&FlatGridControl::MouseMove, event);
}

void FlatGridControl::mouseReleaseEvent(QMouseEvent* event)
{
    raiseMouse(&FlatGridControl::MouseUp, event);
}

void FlatGridControl::mouseDoubleClickEvent(QMouseEvent*)
{
    emit DblClick();
}

void FlatGridControl::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls while the bar shows, or while the view is scrolled even with the bar
    // hidden. Each 120 units is one row, and a wheel turned away from the user lowers the value
    // towards the first rows; smaller deltas give 0 steps.
    if (m_vscroll->isVisible() || m_topRow != m_fixedRows + 1) {
        const int steps = event->angleDelta().y() / 120;
        m_vscroll->setValue(m_vscroll->value() - steps);
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

void FlatGridControl::keyPressEvent(QKeyEvent* event)
{
    if (raiseKeyDown(event) == 0)
        return; // the container took the key
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // A page is the rows from the top to the last full row, at least 1: with top row 2 and last
    // full row 4 it is 2.
    const int page = qMax(1, m_lastFullRow - m_topRow);
    // The first usable body row and column, and the last ones found by stepping back from just
    // past the end; all are 0 when none is usable.
    const int firstRow = stepRow(m_fixedRows, 1);
    const int lastRow = stepRow(tableRows() + 1, -1);
    const int firstCol = stepCol(m_fixedCols, 1);
    const int lastCol = stepCol(tableCols() + 1, -1);
    switch (event->key()) {
    // Until focus picks a current cell both coordinates are 0, and moveCurrent ignores the moves.
    case Qt::Key_Up: moveCurrent(stepRow(m_keyRow, -1), m_keyCol); break;
    case Qt::Key_Down: moveCurrent(stepRow(m_keyRow, 1), m_keyCol); break;
    case Qt::Key_Left: moveCurrent(m_keyRow, stepCol(m_keyCol, -1)); break;
    case Qt::Key_Right: moveCurrent(m_keyRow, stepCol(m_keyCol, 1)); break;
    case Qt::Key_PageUp: moveCurrent(stepRow(m_keyRow, -page), m_keyCol); break;
    case Qt::Key_PageDown: moveCurrent(stepRow(m_keyRow, page), m_keyCol); break;
    case Qt::Key_Home: moveCurrent(ctrl ? firstRow : m_keyRow, firstCol); break;
    case Qt::Key_End: moveCurrent(ctrl ? lastRow : m_keyRow, lastCol); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        // Nothing happens when the current cell is hidden or not set.
        if (!usableRow(m_keyRow) || !usableCol(m_keyCol))
            return;
        const int i = index(m_keyRow, m_keyCol);
        if (m_allowEdit && m_formats.at(i) == flbBoolean)
            m_values[i] = !m_values.at(i).toBool();
        // A keyboard press is reported as button 1, as a left click would be.
        short button = 1;
        short shift = Veneer::shiftCode(event->modifiers());
        emit Click(button, shift, m_keyRow, m_keyCol);
        Refresh();
        break;
    }
    // Keys the grid does not use go on to the parent.
    default: event->ignore(); return;
    }
    event->accept();
}

namespace {
// The usable entry |delta| steps on from `from` along one axis (rows or columns, numbered from
// 1, sizes of 0 hidden and skipped), staying after the `fixed` heading entries; 0 when there is
// none.
int stepAlong(const QVector<int>& sizes, int fixed, int from, int delta)
{
    const int first = fixed + 1;
    const int last = static_cast<int>(sizes.size());
    auto usable = [&](int i) { return i >= first && i <= last && sizes.at(i - 1) > 0; };
    // For from 2 and delta 1 over heights 20, 20, 0, 20, 20 with one heading row, row 3 is skipped
    // and 4 is returned. At the end the last usable entry reached is kept, so paging past the end
    // stops on the last row.
    int i = qMax(from, first - 1);
    // Starting on a hidden or out-of-range entry returns 0 unless a step finds a usable one.
    int best = usable(from) ? from : 0;
    for (int left = std::abs(delta); left > 0;) {
        i += delta > 0 ? 1 : -1;
        if (i < first || i > last)
            break;
        if (usable(i)) {
            best = i;
            --left;
        }
    }
    return best;
}
} // namespace

int FlatGridControl::stepRow(int from, int delta) const
{
    return stepAlong(m_rowHeights, m_fixedRows, from, delta);
}

int FlatGridControl::stepCol(int from, int delta) const
{
    return stepAlong(m_colWidths, m_fixedCols, from, delta);
}

void FlatGridControl::moveCurrent(int row, int col)
{
    // A 0 from stepRow or stepCol means no usable cell, and the current cell stays.
    if (row == 0 || col == 0)
        return;
    m_keyRow = row;
    m_keyCol = col;
    // Scroll the rows so the current one is in view.
    if (row < m_topRow)
        m_vscroll->setValue(row - m_fixedRows - 1);
    else if (m_lastFullRow > 0 && row > m_lastFullRow)
        m_vscroll->setValue(m_vscroll->value() + (row - m_lastFullRow));
    // Each setValue above already refreshes through onScroll; this Refresh also covers moves that
    // need no scrolling.
    Refresh();
}

void FlatGridControl::focusInEvent(QFocusEvent* event)
{
    // A missing or hidden current cell is replaced by the first usable body cell.
    if (!usableRow(m_keyRow) || !usableCol(m_keyCol)) {
        m_keyRow = stepRow(m_fixedRows, 1);
        m_keyCol = stepCol(m_fixedCols, 1);
        Refresh();
    }
    QWidget::focusInEvent(event); // repaints, with the frame
}

void FlatGridControl::leaveEvent(QEvent* event)
{
    // The hover highlight goes with the pointer.
    Refresh();
    QWidget::leaveEvent(event);
}

void FlatGridControl::keyReleaseEvent(QKeyEvent* event)
{
    raiseKeyUp(event);
}

void FlatGridControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        changed("Font", true);
    // A grid disabled under the pointer drops its highlight.
    if (event->type() == QEvent::EnabledChange)
        changed("Enabled", true);
    QWidget::changeEvent(event);
}

// ---- property bag ---------------------------------------------------------------------------

const VeneerControl::PropertyTable& FlatGridControl::properties() const
{
    using G = FlatGridControl;
    static const PropertyTable table{
        stored("BackColor", QColor(Qt::white), &G::m_backColor),
        stored("ForeColor", QColor(Qt::black), &G::m_foreColor),
        enabledProperty(true),
        fontProperty(),
        stored("BackColorFixed", QColor(120, 179, 220), &G::m_backColorFixed),
        stored("BorderColorFixed", QColor(Qt::white), &G::m_borderColorFixed),
        stored("BorderColor", QColor(192, 192, 192), &G::m_borderColor),
        stored("ForeColorFixed", QColor(Qt::white), &G::m_foreColorFixed),
        stored("FontSizeFixed", 9, &G::m_fontSizeFixed),
        stored("BackColorSelected", QColor(255, 0, 0), &G::m_backColorSelected),
        // Kept as given (any variant); stored and compared as a colour.
        {"ForeColorSelected", QColor(Qt::white),
         [](const VeneerControl& c) { return QVariant(static_cast<const G&>(c).m_foreColorSelected.value<QColor>()); },
         [](VeneerControl& c, const QVariant& v) { static_cast<G&>(c).m_foreColorSelected = v; }},
        stored("BorderSize", 2, &G::m_borderSize),
        stored("cols", 3, &G::m_cols),
        stored("rows", 2, &G::m_rows),
        stored("col", 0, &G::m_col),
        stored("row", 0, &G::m_row),
        stored("fixedRows", 1, &G::m_fixedRows),
        stored("fixedCols", 1, &G::m_fixedCols),
        stored("SelectionRow", false, &G::m_selectionRow),
        stored("AllowEdit", false, &G::m_allowEdit),
        stored("OutsideColor", Ambient::Window, &G::m_outsideColor),
    };
    return table;
}

void FlatGridControl::propertiesRead()
{
    // The loaded rows and cols size the tables, so all cells, widths and heights go back to their
    // defaults.
    rebuildTables();
    Refresh();
}
