/*
 * Provides a table widget addressed like a classic grid control: row 0 is the heading row, data
 * rows count from 1, and every cell has its own text, background and foreground colour. FlexGrid
 * is what callers use, and it forwards cell access to FlexGridModel, which stores the cells.
 * FlexGridDelegate frames the current cell and shows tooltips for cut texts. FlexGridHeader paints
 * the headings and hands its presses back to the grid. Qt's selection and editing are off, so
 * callers highlight rows by colouring cells. fitColumns shares out a width among columns using
 * naturalWidth, which samples long lists.
 */
#include "ui/FlexGrid.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <numeric>
#include <utility>

// The cells of the grid in flat row-major arrays; row 0 (the headings) is kept apart because the
// view shows it as its header. The texts are either held (m_text) or read from shared database
// rows when asked for (m_source), with the cells changed since kept aside (m_changed): a long
// list then costs nothing per cell until the view paints it.
class FlexGridModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A table has no children, so any valid parent gets 0.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_cols; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // View rows are data rows, so view row 0 is grid row 1. at() takes the heading row off
        // again, which gives a flat index of row*cols+col.
        const qsizetype i = at(index.row() + 1, index.column());
        switch (role) {
        case Qt::DisplayRole:
            return cell(index.row(), index.column(), i);
        case Qt::BackgroundRole:
            return QColor::fromRgb(m_back[i]);
        case Qt::ForegroundRole:
            return QColor::fromRgb(m_fore[i]);
        case Qt::TextAlignmentRole:
            // A column with alignment 0, or one never set, returns no value, and the view then
            // uses its default.
            return m_align.value(index.column()) ? QVariant(m_align.value(index.column())) : QVariant();
        default:
            return {};
        }
    }

    int alignment(int c) const { return m_align.value(c); }
    void setAlignment(int c, int a)
    {
        // Negative columns are ignored. The list grows with zeros up to c, so an alignment can be
        // set before its column exists, and only columns already present are repainted.
        if (c < 0)
            return;
        if (c >= m_align.size())
            m_align.resize(c + 1, 0);
        m_align[c] = a;
        if (m_rows > 0 && c < m_cols)
            emit dataChanged(index(0, c), index(m_rows - 1, c), {Qt::TextAlignmentRole});
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the horizontal header carries data; the vertical one is hidden by the grid.
        if (orientation != Qt::Horizontal || section < 0 || section >= m_cols)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return m_headText[section];
        case Qt::BackgroundRole:
            return QColor::fromRgb(m_headBack[section]);
        case Qt::ForegroundRole:
            return QColor::fromRgb(m_headFore[section]);
        default:
            return {};
        }
    }

    // r counts the heading row as 0.
    bool valid(int r, int c) const { return r >= 0 && r <= m_rows && c >= 0 && c < m_cols; }
    // Meaningful only for r of 1 or more; grid row 1, column 0 is flat index 0.
    qsizetype at(int r, int c) const { return qsizetype(r - 1) * m_cols + c; }

    QString text(int r, int c) const
    {
        if (!valid(r, c))
            return {};
        // Row 0 reads the heading texts; data rows go through cell(), so lazy and held texts are
        // read the same way.
        return r == 0 ? m_headText[c] : cell(r - 1, c, at(r, c));
    }
    QRgb back(int r, int c) const
    {
        if (!valid(r, c))
            return 0;
        // Out-of-range cells read as QRgb 0 for both colours.
        return r == 0 ? m_headBack[c] : m_back[at(r, c)];
    }
    QRgb fore(int r, int c) const
    {
        if (!valid(r, c))
            return 0;
        return r == 0 ? m_headFore[c] : m_fore[at(r, c)];
    }

    void setText(int r, int c, const QString& t)
    {
        if (!valid(r, c))
            return;
        if (r == 0) {
            m_headText[c] = t;
            emit headerDataChanged(Qt::Horizontal, c, c);
        } else {
            // In lazy mode the shared rows are never written. The new text goes into m_changed,
            // which cell() checks before the source.
            if (m_lazy)
                m_changed.insert(at(r, c), t);
            else
                m_text[at(r, c)] = t;
            emit dataChanged(index(r - 1, c), index(r - 1, c), {Qt::DisplayRole});
        }
    }
    void setBack(int r, int c, QRgb rgb)
    {
        if (!valid(r, c))
            return;
        if (r == 0) {
            m_headBack[c] = rgb;
            emit headerDataChanged(Qt::Horizontal, c, c);
        } else {
            m_back[at(r, c)] = rgb;
            emit dataChanged(index(r - 1, c), index(r - 1, c), {Qt::BackgroundRole});
        }
    }
    void setFore(int r, int c, QRgb rgb)
    {
        if (!valid(r, c))
            return;
        if (r == 0) {
            m_headFore[c] = rgb;
            emit headerDataChanged(Qt::Horizontal, c, c);
        } else {
            m_fore[at(r, c)] = rgb;
            emit dataChanged(index(r - 1, c), index(r - 1, c), {Qt::ForegroundRole});
        }
    }
    void setRowBack(int r, QRgb rgb)
    {
        // The heading row, rows out of range and a grid with no columns are ignored. The whole row
        // changes in one dataChanged.
        if (r < 1 || r > m_rows || m_cols == 0)
            return;
        std::fill_n(m_back.begin() + at(r, 0), m_cols, rgb);
        emit dataChanged(index(r - 1, 0), index(r - 1, m_cols - 1), {Qt::BackgroundRole});
    }

    // New shape; cells that existed keep their content, new cells are empty and white.
    void reshape(int dataRows, int cols)
    {
        beginResetModel();
        // Lazy texts are first copied into m_text, because the copy below reads m_text at the old
        // shape.
        materialise();
        QVector<QString> text(qsizetype(dataRows) * cols);
        QVector<QRgb> back(text.size(), kWhite);
        QVector<QRgb> fore(text.size(), kText);
        // Only the overlapping block is kept. From 3 rows by 4 columns to 5 by 2, rows 0–2 keep
        // columns 0–1, and every other cell starts empty, white and in kText.
        for (int r = 0; r < std::min(dataRows, m_rows); ++r)
            for (int c = 0; c < std::min(cols, m_cols); ++c) {
                // Source and target indices differ because the row stride changes from m_cols to
                // cols.
                const qsizetype to = qsizetype(r) * cols + c;
                const qsizetype from = qsizetype(r) * m_cols + c;
                text[to] = std::move(m_text[from]);
                back[to] = m_back[from];
                fore[to] = m_fore[from];
            }
        // Existing headings keep their text and colours; new heading cells get the heading
        // background and white text.
        m_headText.resize(cols);
        m_headBack.resize(cols, kHeadBack);
        m_headFore.resize(cols, kWhite);
        m_text = std::move(text);
        m_back = std::move(back);
        m_fore = std::move(fore);
        m_rows = dataRows;
        m_cols = cols;
        endResetModel();
    }

    void fill(const QStringList& headings, QVector<QString>&& cells, QRgb back)
    {
        beginResetModel();
        dropSource();
        m_cols = int(headings.size());
        // Rows are only whole multiples of the heading count, and trailing cells that do not fill
        // a row are cut. With 3 headings and 10 cells there are 3 rows and the tenth cell is
        // dropped; with no headings there are no rows.
        m_rows = m_cols ? int(cells.size() / m_cols) : 0;
        cells.resize(qsizetype(m_rows) * m_cols);
        m_text = std::move(cells);
        fillRest(headings, back);
        endResetModel();
    }

    void fill(const QStringList& headings, const Recordset& records, QRgb back)
    {
        beginResetModel();
        dropSource();
        m_text = {};
        m_cols = int(headings.size());
        // No headings means no rows, even when records exist.
        m_rows = m_cols ? records.recordCount() : 0;
        m_source = records;
        // Columns beyond the records' field count show as empty texts.
        m_fields = std::min(m_cols, records.fieldCount());
        // From here texts come from m_source until a reshape or another fill drops it.
        m_lazy = true;
        fillRest(headings, back);
        endResetModel();
    }

    int dataRows() const { return m_rows; }

    static constexpr QRgb kWhite = 0xffffffff;
    static constexpr QRgb kText = 0xff282823;     // near-black
    static constexpr QRgb kHeadBack = 0xffafaf80; // 175,175,128

private:
    // Data row r (0-based), column c, flat index i.
    QString cell(int r, int c, qsizetype i) const
    {
        if (!m_lazy)
            return m_text[i];
        // The hash lookup is skipped while nothing has been edited.
        if (!m_changed.isEmpty()) {
            const auto it = m_changed.constFind(i);
            if (it != m_changed.constEnd())
                return *it;
        }
        if (c >= m_fields)
            return {};
        const QVariant& v = m_source.rows()[r][c];
        // A null database value shows as an empty text.
        return v.isNull() ? QString() : v.toString();
    }

    void fillRest(const QStringList& headings, QRgb back)
    {
        const qsizetype n = qsizetype(m_rows) * m_cols;
        // Every data cell gets the one given background and the standard text colour; the headings
        // get the heading colours.
        m_back = QVector<QRgb>(n, back);
        m_fore = QVector<QRgb>(n, kText);
        m_headText = QVector<QString>(headings.begin(), headings.end());
        m_headBack = QVector<QRgb>(m_cols, kHeadBack);
        m_headFore = QVector<QRgb>(m_cols, kWhite);
    }

    // The texts held, for a change of shape.
    void materialise()
    {
        // Held texts need nothing. Lazy ones are read once through cell(), edits included, and
        // then the source is released.
        if (!m_lazy)
            return;
        QVector<QString> text(qsizetype(m_rows) * m_cols);
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c) {
                const qsizetype i = qsizetype(r) * m_cols + c;
                text[i] = cell(r, c, i);
            }
        dropSource();
        m_text = std::move(text);
    }

    void dropSource()
    {
        // Leaves the model in held mode with no source, no field count and no edits; m_text is set
        // by the caller.
        m_lazy = false;
        m_source = Recordset();
        m_fields = 0;
        m_changed.clear();
    }

    int m_rows = 0; // data rows only
    int m_cols = 0;
    QVector<QString> m_text;
    bool m_lazy = false;
    Recordset m_source;
    // How many leading columns are read from the source; later ones are empty unless edited.
    int m_fields = 0;
    // Edited texts of a lazy grid, keyed by flat index.
    QHash<qsizetype, QString> m_changed;
    QVector<QRgb> m_back;
    QVector<QRgb> m_fore;
    QVector<QString> m_headText;
    QVector<QRgb> m_headBack;
    QVector<QRgb> m_headFore;
    QVector<int> m_align; // per column; 0 is the view's own (left)
};

namespace {

// Room a cell keeps beside its text on each side: a little more than the style's own margin, so
// that a text said to fit is never elided. A column is one grid line wider than its cells.
constexpr int kMargineCella = 4;
constexpr int kLineaGriglia = 1;
// The heading row's cells: its text starts 6 px in and is elided 10 px short of the edge.
constexpr int kMargineIntestazione = 12;

int spazioTesto(const QFontMetrics& fm, const QString& text)
{
    // A text 60 px wide needs 68 px of cell.
    return fm.horizontalAdvance(text) + 2 * kMargineCella;
}

QFont fontIntestazione(QFont f)
{
    // Both measuring and painting use this bold font, so widths and drawn headings agree.
    f.setBold(true);
    return f;
}

} // namespace

// Cells keep their own colours; the current cell only gets a thin frame in the accent colour
// instead of the style's focus tint, which would hide the highlight of the row.
class FlexGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        // With selection off, focus is what marks the current cell.
        const bool corrente = opt.state & QStyle::State_HasFocus;
        // Selected and hover states are cleared too, so the cell's own background always shows.
        opt.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected | QStyle::State_MouseOver);
        QStyledItemDelegate::paint(painter, opt, index);
        if (corrente) {
            painter->save();
            painter->setPen(QColor(125, 125, 79));
            // Shrunk by one pixel so the frame's right and bottom edges fall inside the cell.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }

    // A text cut short by its column shows whole in a tooltip; a whole one needs none.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        // A tooltip appears only when the text plus its margins is wider than the cell.
        if (!text.isEmpty() && spazioTesto(option.fontMetrics, text) > option.rect.width())
            QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
        else
            QToolTip::hideText();
        // True for every tooltip event on a valid cell, so the base delegate's own tooltip never
        // shows there.
        return true;
    }
};

// ---- FlexGrid ----------------------------------------------------------------------------------

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), m_model(new FlexGridModel(this))
{
    setModel(m_model);
    setItemDelegate(new FlexGridDelegate(this));
    // Installed before the header settings below, which then apply to this header.
    setHorizontalHeader(new FlexGridHeader(this));
    verticalHeader()->hide();
    // The grid paints its own highlight through the cell colours; Qt's selection stays out of it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Every row is the font height plus 6 px and fixed; the heading row is 2 px taller.
    const int h = fontMetrics().height() + 6;
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(h);
    verticalHeader()->setMinimumSectionSize(h);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFixedHeight(h + 2);
    horizontalHeader()->setHighlightSections(false);
    // With clicks off the header never sorts or selects; presses still reach the grid through
    // FlexGridHeader.
    horizontalHeader()->setSectionsClickable(false);
    setGridStyle(Qt::SolidLine);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: rgb(210,210,195); }"));
}

FlexGrid::~FlexGrid() = default;

// Counts the heading row, so an empty grid still has 1 row.
int FlexGrid::rows() const { return m_model->rowCount() + 1; }
int FlexGrid::cols() const { return m_model->columnCount(); }

void FlexGrid::setRows(int rows)
{
    // Takes the count with the heading row. setRows(1), or any value below it, leaves only the
    // headings.
    m_model->reshape(std::max(0, rows - 1), cols());
}

void FlexGrid::setCols(int cols)
{
    m_model->reshape(m_model->rowCount(), std::max(0, cols));
}

void FlexGrid::fill(const QStringList& headings, QVector<QString>&& cellsRowMajor, const QColor& back)
{
    m_model->fill(headings, std::move(cellsRowMajor), back.rgba());
    // After a fill the first data cell becomes current, when there is one.
    if (m_model->rowCount() > 0 && m_model->columnCount() > 0)
        setCurrentIndex(m_model->index(0, 0));
}

void FlexGrid::fillRecords(const QStringList& headings, const Recordset& records, const QColor& back)
{
    m_model->fill(headings, records, back.rgba());
    if (m_model->rowCount() > 0 && m_model->columnCount() > 0)
        setCurrentIndex(m_model->index(0, 0));
}

int FlexGrid::naturalWidth(int col) const
{
    if (col < 0 || col >= cols())
        return 0;
    // Starts from the heading's bold width plus its margin, so a column is never narrower than its
    // heading text.
    int w = QFontMetrics(fontIntestazione(horizontalHeader()->font())).horizontalAdvance(m_model->text(0, col))
        + kMargineIntestazione;
    // The longest texts by length, measured: every row of a short list, a spread sample of a long
    // one (its first screenful included), so that a list of 50,000 names costs no more than one
    // of 3,000.
    const int n = m_model->dataRows();
    constexpr int kCampione = 3000, kPrime = 200, kMisurati = 8;
    QVector<QString> lunghi;
    auto guarda = [&](int r) {
        QString t = m_model->text(r, col);
        if (t.isEmpty())
            return;
        // Keeps the eight longest texts by character count. Only those are measured in pixels,
        // since measuring is what costs.
        if (lunghi.size() < kMisurati) {
            lunghi.append(std::move(t));
            return;
        }
        auto corto = std::min_element(lunghi.begin(), lunghi.end(),
                                      [](const QString& a, const QString& b) { return a.size() < b.size(); });
        // A text replaces the current shortest only when it is strictly longer, so among equals
        // the first one seen stays.
        if (t.size() > corto->size())
            *corto = std::move(t);
    };
    if (n <= kCampione) {
        for (int r = 1; r <= n; ++r)
            guarda(r);
    } else {
        for (int r = 1; r <= kPrime; ++r)
            guarda(r);
        // For 50,000 rows the step is 50000/2800 = 17, so about 2,930 rows are looked at after the
        // first 200. The step is at least 1 because n is over 3,000, and the last row is always
        // looked at.
        const int passo = n / (kCampione - kPrime);
        for (int r = kPrime + 1; r <= n; r += passo)
            guarda(r);
        guarda(n);
    }
    const QFontMetrics fm(font());
    for (const QString& t : lunghi)
        w = std::max(w, spazioTesto(fm, t) + kLineaGriglia);
    return w;
}

void FlexGrid::fitColumns(const QVector<int>& weights, int available)
{
    const int n = cols();
    if (n == 0)
        return;
    // -1 marks a column not yet given a width.
    QVector<int> naturale(n), intestazione(n), larghezza(n, -1);
    QVector<double> peso(n);
    const QFontMetrics fmTesta(fontIntestazione(horizontalHeader()->font()));
    for (int c = 0; c < n; ++c) {
        naturale[c] = naturalWidth(c);
        intestazione[c] = fmTesta.horizontalAdvance(m_model->text(0, c)) + kMargineIntestazione;
        // Missing weights and weights below 1 count as 1.
        peso[c] = std::max(1, weights.value(c, 1));
    }
    int resto = std::max(0, available);
    QVector<int> aperte(n);
    std::iota(aperte.begin(), aperte.end(), 0);
    auto fissa = [&](auto quota) {
        // Columns whose whole text fits their quota take just that; the others wait for the rest.
        for (bool cambiato = true; cambiato && !aperte.isEmpty();) {
            cambiato = false;
            // Quotas come from the room left at the start of the pass, so columns fixed in this
            // pass change the others' quota only in the next pass. Passes repeat while any column
            // gets fixed.
            const int prima = resto;
            QVector<int> ancora;
            for (int c : aperte) {
                if (naturale[c] <= quota(c, prima)) {
                    larghezza[c] = naturale[c];
                    resto -= naturale[c];
                    cambiato = true;
                } else {
                    ancora.append(c);
                }
            }
            aperte = std::move(ancora);
        }
    };
    // First the narrow columns, each against an equal share: codes and abbreviations whole.
    fissa([&](int, int r) { return r / std::max<qsizetype>(1, aperte.size()); });
    // Then the wide ones against their weighted shares.
    auto pesoAperte = [&] {
        double s = 0;
        for (int c : aperte)
            s += peso[c];
        return s;
    };
    // pesoAperte sums the columns still open at the start of the pass, because aperte is replaced
    // only after the pass.
    fissa([&](int c, int r) { return static_cast<int>(r * peso[c] / pesoAperte()); });
    if (aperte.isEmpty()) {
        // Everything whole, room to spare: it goes to all, by weight, so the list fills the grid.
        double totale = 0;
        for (double p : peso)
            totale += p;
        const int extra = resto;
        for (int c = 0; c < n; ++c) {
            // Each column takes its weighted part of the spare room, rounded down. The leftovers
            // go to the last column so the widths add up to available: 10 px over three equal
            // weights gives 3, 3 and 4.
            const int parte = static_cast<int>(extra * peso[c] / totale);
            larghezza[c] += parte;
            resto -= parte;
        }
        larghezza[n - 1] += resto;
    } else {
        // What is left, by weight; a heading stays readable where the room allows, taken from the
        // widest of the others.
        const double s = pesoAperte();
        const int totale = resto;
        for (int c : aperte) {
            // The open columns share the remaining room by weight, rounding down, and the last
            // open one takes the leftovers; their texts show cut.
            larghezza[c] = static_cast<int>(totale * peso[c] / s);
            resto -= larghezza[c];
        }
        larghezza[aperte.constLast()] += resto;
        for (int c : aperte) {
            // For each open column narrower than its heading, the open column with the most room
            // above its own heading gives up to the shortfall, never going below its heading
            // width. A column needing 20 px from a column 15 px over its heading gets 15.
            const int manca = intestazione[c] - larghezza[c];
            if (manca <= 0)
                continue;
            const auto piuLarga = std::max_element(aperte.begin(), aperte.end(), [&](int a, int b) {
                return larghezza[a] - intestazione[a] < larghezza[b] - intestazione[b];
            });
            const int cede = std::min(manca, larghezza[*piuLarga] - intestazione[*piuLarga]);
            if (cede > 0 && *piuLarga != c) {
                larghezza[*piuLarga] -= cede;
                larghezza[c] += cede;
            }
        }
    }
    for (int c = 0; c < n; ++c)
        setColWidth(c, larghezza[c]);
}

// Row 0 reads or writes the headings. Out-of-range reads give an empty text, and writes there are
// ignored.
QString FlexGrid::textMatrix(int row, int col) const { return m_model->text(row, col); }
void FlexGrid::setTextMatrix(int row, int col, const QString& text) { m_model->setText(row, col, text); }

// Out of range gives QRgb 0, which is a fully transparent colour.
QColor FlexGrid::cellBackColor(int row, int col) const { return QColor::fromRgba(m_model->back(row, col)); }
void FlexGrid::setCellBackColor(int row, int col, const QColor& color) { m_model->setBack(row, col, color.rgba()); }
QColor FlexGrid::cellForeColor(int row, int col) const { return QColor::fromRgba(m_model->fore(row, col)); }
void FlexGrid::setCellForeColor(int row, int col, const QColor& color) { m_model->setFore(row, col, color.rgba()); }
void FlexGrid::setRowBackColor(int row, const QColor& color) { m_model->setRowBack(row, color.rgba()); }

int FlexGrid::colWidth(int col) const { return columnWidth(col); }
// Negative widths become 0.
void FlexGrid::setColWidth(int col, int width) { setColumnWidth(col, std::max(0, width)); }

Qt::Alignment FlexGrid::colAlignment(int col) const
{
    return Qt::Alignment(m_model->alignment(col));
}

void FlexGrid::setColAlignment(int col, Qt::Alignment alignment)
{
    m_model->setAlignment(col, static_cast<int>(alignment));
}

int FlexGrid::row() const
{
    // Gives the grid row of the current cell. With no current cell it gives 1 when there are data
    // rows, otherwise 0.
    const QModelIndex i = currentIndex();
    if (i.isValid())
        return i.row() + 1;
    return m_model->rowCount() > 0 ? 1 : 0;
}

int FlexGrid::col() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : 0;
}

void FlexGrid::setRow(int row)
{
    // The heading row and rows out of range are ignored. The current column is kept, clamped into
    // range.
    if (row < 1 || row > m_model->rowCount() || cols() == 0)
        return;
    const QModelIndex i = m_model->index(row - 1, std::clamp(col(), 0, cols() - 1));
    // Moves only the current cell; with selection off there is nothing else to update.
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    scrollTo(i);
}

void FlexGrid::setCol(int col)
{
    if (col < 0 || col >= cols() || m_model->rowCount() == 0)
        return;
    // row() is at least 1 here, since data rows exist.
    const QModelIndex i = m_model->index(row() - 1, col);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    scrollTo(i);
}

int FlexGrid::topRow() const
{
    // The grid row at the viewport's top edge; 0 when no row is there, as in an empty grid.
    const int r = rowAt(0);
    return r < 0 ? 0 : r + 1;
}

void FlexGrid::setTopRow(int row)
{
    if (row >= 1 && row <= m_model->rowCount())
        scrollTo(m_model->index(row - 1, 0), QAbstractItemView::PositionAtTop);
}

// One height for every row, since their size mode is fixed.
int FlexGrid::rowHeightPx() const { return verticalHeader()->defaultSectionSize(); }

void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    // The grid moves its current cell on the press, before its owner hears of it.
    const QPoint p = event->position().toPoint();
    const QModelIndex i = indexAt(p);
    const int c = columnAt(p.x());
    // -1 for a press outside the cells, for example below the last row; the column is -1 past the
    // last column.
    m_mouseRow = i.isValid() ? i.row() + 1 : -1;
    m_mouseCol = c;
    if (i.isValid())
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    setFocus(Qt::MouseFocusReason);
    // Mapped from viewport to grid coordinates, the same frame headingPressed reports in.
    emit mouseDown(event->button(), viewport()->mapTo(this, p), m_mouseRow, c);
    // QTableView's own press handling never runs.
    event->accept();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // Owners get the double click without a position; they read the current cell, which the first
    // press already moved.
    emit dblClick();
}

void FlexGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    emit gotFocus();
}

void FlexGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    emit lostFocus();
}

void FlexGrid::headingPressed(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const int c = horizontalHeader()->logicalIndexAt(p.x());
    // Heading presses report row 0 and leave the current cell where it is.
    m_mouseRow = 0;
    m_mouseCol = c;
    setFocus(Qt::MouseFocusReason);
    emit mouseDown(event->button(), horizontalHeader()->mapTo(this, p), 0, c);
}

// ---- FlexGridHeader ---------------------------------------------------------------------------

FlexGridHeader::FlexGridHeader(FlexGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

void FlexGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const QAbstractItemModel* m = model();
    // Painted from the model's header roles instead of the style, so each heading shows its own
    // colours.
    const QColor back = m->headerData(logicalIndex, Qt::Horizontal, Qt::BackgroundRole).value<QColor>();
    const QColor fore = m->headerData(logicalIndex, Qt::Horizontal, Qt::ForegroundRole).value<QColor>();
    const QString text = m->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    painter->save();
    painter->fillRect(rect, back);
    painter->setPen(QColor(255, 255, 255, 160));
    // A translucent white line on the right edge separates neighbouring headings.
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->setFont(fontIntestazione(font()));
    const QRect area = rect.adjusted(6, 0, -4, 0);
    // The text starts 6 px in and is elided at the section width minus 10; kMargineIntestazione's
    // 12 px covers this in the width sums.
    const QString scritta = painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width() - 10);
    // Light text on the light olive cell reads only with a dark edge under it.
    if (fore.lightness() > back.lightness()) {
        painter->setPen(QColor(70, 70, 40, 200));
        // The dark copy is offset one pixel right and down, and the real text is drawn over it.
        painter->drawText(area.translated(1, 1), Qt::AlignVCenter | Qt::AlignLeft, scritta);
    }
    painter->setPen(fore);
    painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft, scritta);
    painter->restore();
}

bool FlexGridHeader::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QHeaderView::viewportEvent(event);
    // Tooltip events reaching a viewport are help events.
    auto* he = static_cast<QHelpEvent*>(event);
    const int c = logicalIndexAt(he->pos());
    const QString text = c < 0 ? QString() : model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // A tooltip appears only when the bold heading plus its margin is wider than its section;
    // outside any section none is shown.
    if (!text.isEmpty()
        && QFontMetrics(fontIntestazione(font())).horizontalAdvance(text) + kMargineIntestazione > sectionSize(c))
        QToolTip::showText(he->globalPos(), text, viewport());
    else
        QToolTip::hideText();
    return true;
}

// The heading row belongs to the grid: presses go to the grid's owner, never to sorting or
// resizing of the header itself.
void FlexGridHeader::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    m_grid->headingPressed(event);
}

// A quick second click on a heading is a second heading click, not a double click on a row.
void FlexGridHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    m_grid->headingPressed(event);
}
// Moves and releases are swallowed, so section resizing and dragging never start.
void FlexGridHeader::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void FlexGridHeader::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
