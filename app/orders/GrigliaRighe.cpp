#include "orders/GrigliaRighe.h"

#include "data/CopiaLavoro.h"
#include "orders/ModelloRighe.h"
#include "ui/Aspetto.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

GrigliaRighe::GrigliaRighe(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("grdDati"));
    setItemDelegate(new DelegatoRighe(this));
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setMinimumSectionSize(8);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Colours through the palette and the frame of the current cell drawn by the delegate: a style
    // sheet here would send every cell through the slow style-sheet painter.
    QPalette p = palette();
    p.setColor(QPalette::Highlight, QColor(236, 236, 214));
    p.setColor(QPalette::HighlightedText, QColor(40, 40, 35));
    setPalette(p);
}

ModelloRighe* GrigliaRighe::modello() const
{
    return qobject_cast<ModelloRighe*>(model());
}

void GrigliaRighe::vaiA(int riga, int colonna)
{
    if (!model() || riga < 0 || riga >= model()->rowCount() || colonna < 0 || colonna >= model()->columnCount())
        return;
    setCurrentIndex(model()->index(riga, colonna));
}

int GrigliaRighe::righeVisibili() const
{
    const int h = verticalHeader()->defaultSectionSize();
    return h > 0 ? viewport()->height() / h : 0;
}

std::pair<int, int> GrigliaRighe::righeIntere() const
{
    if (!model() || model()->rowCount() == 0)
        return {-1, -1};
    const int altezza = viewport()->height();
    int primo = std::max(0, rowAt(0));
    if (rowViewportPosition(primo) < 0 && primo + 1 < model()->rowCount())
        ++primo;
    int ultima = rowAt(altezza - 1);
    if (ultima < 0)
        ultima = model()->rowCount() - 1;
    else if (rowViewportPosition(ultima) + rowHeight(ultima) > altezza && ultima > primo)
        --ultima;
    return {primo, ultima};
}

QString GrigliaRighe::testoCorrente() const
{
    if (auto* e = qobject_cast<QLineEdit*>(m_editor))
        return e->text();
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.data(Qt::EditRole).toString() : QString();
}

void GrigliaRighe::chiudiEditor()
{
    if (m_editor) {
        QWidget* e = m_editor;
        commitData(e);
        closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

bool GrigliaRighe::tastoQuantitaAmmesso(const QString& testoCella, QChar carattere, bool backspace)
{
    if (testoCella.size() >= 3)
        return false;
    return backspace || (carattere >= QLatin1Char('0') && carattere <= QLatin1Char('9'));
}

bool GrigliaRighe::filtraCarattere(QKeyEvent* event, const QString& testoCella) const
{
    const int col = colonnaCorrente();
    if (col < colPrimaTaglia || col > colUltimaTaglia)
        return false;
    const bool backspace = event->key() == Qt::Key_Backspace;
    const QString t = event->text();
    if (!backspace && (t.isEmpty() || !t.at(0).isPrint()))
        return false; // not a character: navigation and function keys are not filtered
    // A cell that takes no input swallows the key rather than let the view search for it.
    if (!(currentIndex().flags() & Qt::ItemIsEditable))
        return true;
    return !tastoQuantitaAmmesso(testoCella, backspace ? QChar() : t.at(0), backspace);
}

void GrigliaRighe::keyPressEvent(QKeyEvent* event)
{
    bool gestito = false;
    emit tasto(event->key(), event->modifiers(), &gestito);
    if (gestito) {
        event->accept();
        return;
    }
    if (filtraCarattere(event, testoCorrente())) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool GrigliaRighe::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const int k = ke->key();
        const bool comando = k == Qt::Key_Return || k == Qt::Key_Enter || (k >= Qt::Key_F1 && k <= Qt::Key_F12);
        const bool tab = k == Qt::Key_Tab || k == Qt::Key_Backtab;
        if (comando || tab) {
            // The typed text is kept, then the key acts as on the grid. Tab moves on without opening
            // the next cell for editing, so that the row checks can put the cursor where they want.
            chiudiEditor();
            keyPressEvent(ke);
            return true;
        }
        auto* le = qobject_cast<QLineEdit*>(m_editor);
        // A selection is replaced by what is typed, so it counts as gone.
        const QString testo = le ? (le->hasSelectedText() ? QString() : le->text()) : QString();
        if (filtraCarattere(ke, testo))
            return true;
    }
    return watched == m_editor ? false : QTableView::eventFilter(watched, event);
}

void GrigliaRighe::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        emit tastoDestro(event->position().toPoint());
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

QItemSelectionModel::SelectionFlags GrigliaRighe::selectionCommand(const QModelIndex&, const QEvent* event) const
{
    // The selection is the rows F5 picked: moving the cursor leaves it, a click elsewhere drops it.
    if (event && event->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<const QMouseEvent*>(event);
        if (!(me->modifiers() & Qt::ControlModifier))
            return QItemSelectionModel::Clear;
    }
    return QItemSelectionModel::NoUpdate;
}

DelegatoRighe::DelegatoRighe(GrigliaRighe* griglia) : QStyledItemDelegate(griglia), m_griglia(griglia) {}

QRect DelegatoRighe::rettangoloTesto(const QRect& cella)
{
    return cella.adjusted(margineTesto, 0, -margineTesto, 0);
}

QWidget* DelegatoRighe::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* e = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* le = qobject_cast<QLineEdit*>(e)) {
        le->setFrame(false);
        le->setTextMargins(0, 0, 0, 0);
        // A quantity being typed shows its three digits whole, as the cell does.
        if (index.column() >= colPrimaTaglia && index.column() <= colUltimaTaglia)
            le->setFont(Aspetto::fontCheCi(option.font, QStringLiteral("888"),
                                           option.rect.width() - 2 * margineEditor));
        le->setAlignment(index.column() >= colPrimaTaglia && index.column() <= colUltimaTaglia ? Qt::AlignCenter
                                                                                                : Qt::AlignLeft);
    }
    m_griglia->m_editor = e;
    return e;
}

void DelegatoRighe::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    if (m_griglia->m_editor == editor)
        m_griglia->m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void DelegatoRighe::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    o.state &= ~QStyle::State_HasFocus;
    // The cell's ground from the style, the text drawn here: with one pixel of padding and, where a
    // narrow size column would cut a three-digit quantity, a font that holds it whole.
    const QString testo = o.text;
    o.text.clear();
    const QWidget* w = o.widget;
    QStyle* stile = w ? w->style() : QApplication::style();
    stile->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
    if (!testo.isEmpty()) {
        const QRect r = rettangoloTesto(option.rect);
        const QFont f = Aspetto::fontCheCi(o.font, testo, r.width());
        painter->save();
        painter->setFont(f);
        const QPalette::ColorGroup gruppo = o.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        painter->setPen(o.palette.color(gruppo, o.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
        painter->drawText(r, o.displayAlignment.toInt(),
                          QFontMetrics(f).elidedText(testo, Qt::ElideRight, r.width()));
        painter->restore();
    }
    if (index == m_griglia->currentIndex()) {
        painter->save();
        painter->setPen(QPen(QColor(125, 125, 79), 2));
        painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

bool DelegatoRighe::eventFilter(QObject* watched, QEvent* event)
{
    // The grid sees the editor's keys before the delegate's own Enter and Tab handling.
    if (m_griglia->eventFilter(watched, event))
        return true;
    return QStyledItemDelegate::eventFilter(watched, event);
}
