/*
 * Builds the order summary panel and keeps its parts lined up: a seven-column grid stacked with a
 * wait label, a strip of two totals, a notes box held to lunghezzaNote characters, and a button
 * row with status labels. MostraRiepilogo turns what calcolaRiepilogo computes from a
 * ControlloDati into grid cells and totals. dimensiona shares the viewport width among the columns
 * and places the totals under columns 4 and 6; it runs after each fill, on resize and on show, so
 * the totals follow the columns. mostraAttesa swaps grid and wait label, and mostraEsito shows a
 * result that any edit of the notes clears.
 */
#include "ui/Controlli.h"
#include "orders/RiepilogoOrdine.h"

#include "FlatButton.h"
#include "data/ControlloDati.h"
#include "data/CopiaLavoro.h"
#include "data/Formati.h"
#include "data/Globali.h"
#include "ui/Aspetto.h"
#include "ui/FlexGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

using controlliOrdine::etichetta;

// Share of the viewport width, in percent, for each of the seven columns in order; dimensiona
// gives the last column whatever the first six leave.
constexpr int percentuali[7] = {10, 30, 10, 22, 8, 8, 10};

}

RiepilogoOrdine::RiepilogoOrdine(Globali& g, QWidget* parent) : QWidget(parent), m_g(g)
{
    auto* esterno = new QVBoxLayout(this);
    esterno->setContentsMargins(0, 0, 0, 0);
    cornice = new QGroupBox(QStringLiteral(" Riepilogo "), this);
    cornice->setObjectName(QStringLiteral("cornice_frmRegistra"));
    cornice->setProperty("Tag", QStringLiteral("450"));
    esterno->addWidget(cornice);
    QWidget* f = cornice;
    auto* v = new QVBoxLayout(f);

    // The grid and the wait label share one place: the label is seen while the grid is hidden.
    m_areaGriglia = new QWidget(f);
    auto* pila = new QStackedLayout(m_areaGriglia);
    // With StackAll both pages lie over each other and stay visible unless hidden, so mostraAttesa
    // toggles grid and label explicitly instead of switching the current page.
    pila->setStackingMode(QStackedLayout::StackAll);
    pila->setContentsMargins(0, 0, 0, 0);
    flxRiepilogo = new FlexGrid(m_areaGriglia);
    flxRiepilogo->setObjectName(QStringLiteral("flxRiepilogo"));
    flxRiepilogo->setCols(7);
    flxRiepilogo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the vertical bar always shown, the viewport width does not change when rows start to
    // overflow, so the widths set by dimensiona keep filling it exactly.
    flxRiepilogo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Label41 = etichetta(m_areaGriglia, "Label41", QStringLiteral("Attendere controllo dati in corso..."), 761);
    Label41->setAlignment(Qt::AlignCenter);
    Label41->setStyleSheet(QStringLiteral("font-size: 12pt; font-weight: 600;"));
    Label41->hide();
    pila->addWidget(flxRiepilogo);
    pila->addWidget(Label41);
    v->addWidget(m_areaGriglia, 1);

    // Totals sit under the quantity and amount columns; placed by dimensiona().
    m_totali = new QWidget(f);
    m_totali->setFixedHeight(flxRiepilogo->rowHeightPx() + 4);
    Label37 = etichetta(m_totali, "Label37", QStringLiteral("Tot."), 452);
    txtTotQta = new QLineEdit(m_totali);
    txtTotQta->setObjectName(QStringLiteral("txtTotQta"));
    txtTotPrezzo = new QLineEdit(m_totali);
    txtTotPrezzo->setObjectName(QStringLiteral("txtTotPrezzo"));
    for (QLineEdit* e : {txtTotQta, txtTotPrezzo}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setFocusPolicy(Qt::NoFocus);
    }
    v->addWidget(m_totali);

    Label31 = etichetta(f, "Label31", QStringLiteral("Note"), 451);
    v->addWidget(Label31);
    txtNote = new QPlainTextEdit(f);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNote->setTabChangesFocus(true);
    txtNote->setFixedHeight(90);
    connect(txtNote, &QPlainTextEdit::textChanged, this, [this] {
        // The notes hold at most 600 characters; what is typed beyond is refused.
        const QString t = txtNote->toPlainText();
        if (t.size() > lunghezzaNote) {
            QString corto = t.left(lunghezzaNote);
            // Cutting at 600 UTF-16 units can split a surrogate pair; dropping the lone high half
            // keeps the text valid, so the kept text may be 599 units.
            if (corto.size() && corto.back().isHighSurrogate())
                corto.chop(1);
            // Blocks textChanged while the text is replaced, so neither this handler nor the one
            // that clears the result runs again for the shortened text.
            const QSignalBlocker b(txtNote);
            txtNote->setPlainText(corto);
            // setPlainText leaves the cursor at the start; moving it to the end lets typing
            // continue after the kept text.
            txtNote->moveCursor(QTextCursor::End);
        }
    });
    v->addWidget(txtNote);

    auto* bottoni = new QHBoxLayout;
    cmdRegistra = controlliOrdine::bottone(f, "cmdRegistra", QStringLiteral("Registra"), 453, QSize(120, 32));
    cmdAnnullaOrdine = controlliOrdine::bottone(f, "cmdAnnullaOrdine", QStringLiteral("Annulla"), 454, QSize(120, 32));
    bottoni->addWidget(cmdRegistra);
    bottoni->addWidget(cmdAnnullaOrdine);
    Label39 = etichetta(f, "Label39", QStringLiteral("Attendere controllo dati......"), 758);
    Label33 = etichetta(f, "Label33", QStringLiteral("Attendere elaborazione dati......."), 760);
    for (QLabel* l : {Label39, Label33}) {
        l->hide();
        bottoni->addWidget(l);
    }
    bottoni->addSpacing(12);
    lblEsito = controlliOrdine::esito(f, "lblEsitoRegistra");
    bottoni->addWidget(lblEsito);
    bottoni->addStretch(1);
    v->addLayout(bottoni);
    // What is hidden while the rows are checked keeps its place, so nothing jumps around.
    QSizePolicy sp = m_totali->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    m_totali->setSizePolicy(sp);
    // Any edit of the notes clears the shown result, so it no longer stands beside changed notes.
    connect(txtNote, &QPlainTextEdit::textChanged, this, [this] { mostraEsito(QString()); });
}

void RiepilogoOrdine::mostraAttesa(bool attesa)
{
    flxRiepilogo->setVisible(!attesa);
    Label41->setVisible(attesa);
    m_totali->setVisible(!attesa);
    // Entering the wait disables the notes and clears the result; leaving it enables the notes
    // again but leaves the result as it is.
    txtNote->setEnabled(!attesa);
    if (attesa)
        mostraEsito(QString());
}

void RiepilogoOrdine::mostraEsito(const QString& testo)
{
    lblEsito->setText(testo);
    lblEsito->setVisible(!testo.isEmpty());
}

void RiepilogoOrdine::dimensiona()
{
    const int larghezza = flxRiepilogo->viewport()->width();
    int somma = 0;
    for (int i = 0; i < 7; ++i) {
        // Each of the first six columns gets its percent of the width, rounded down; the last gets
        // the rest, so the widths sum exactly to the viewport. With 1000 px: 100, 300, 100, 220,
        // 80, 80, then 1000 - 880 = 120.
        const int w = i == 6 ? larghezza - somma : percentuali[i] * larghezza / 100;
        flxRiepilogo->setColWidth(i, w);
        somma += w;
    }
    // Offset from the grid viewport's coordinates to those of the totals strip: the viewport
    // origin mapped into cornice, less the strip's own x in cornice, its parent. Adding a column's
    // viewport position gives that column's x inside the strip.
    const int x0 = flxRiepilogo->viewport()->mapTo(cornice, QPoint(0, 0)).x() - m_totali->x();
    const int h = m_totali->height();
    auto x = [this, x0](int col) { return x0 + flxRiepilogo->columnViewportPosition(col); };
    txtTotQta->setGeometry(x(4), 0, flxRiepilogo->colWidth(4), h);
    txtTotPrezzo->setGeometry(x(6), 0, flxRiepilogo->colWidth(6), h);
    Label37->adjustSize();
    // "Tot." ends 8 pixels left of the quantity box and is centred on the strip's height.
    Label37->move(x(4) - Label37->width() - 8, (h - Label37->height()) / 2);
}

void RiepilogoOrdine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    dimensiona();
}

void RiepilogoOrdine::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Widths are computed again on show because the viewport may not have its final width before
    // the panel first appears.
    dimensiona();
}

void RiepilogoOrdine::MostraRiepilogo(const ControlloDati& dati)
{
    const QStringList titoli = m_g.inglese()
        ? QStringList{QStringLiteral("Product"), QStringLiteral("Description Prod."), QStringLiteral("Color"),
                      QStringLiteral("Description Color"), QStringLiteral("Qta"), QStringLiteral("Price Uni."),
                      QStringLiteral("Price Tot")}
        : QStringList{QStringLiteral("Articolo"), QStringLiteral("Descrizione Articolo"), QStringLiteral("Colore"),
                      QStringLiteral("Descrizione Colore"), QStringLiteral("Quantità"), QStringLiteral("Prezzo Uni."),
                      QStringLiteral("Prezzo Tot")};
    const Riepilogo r = calcolaRiepilogo(dati);
    QVector<QString> celle;
    celle.reserve(r.righe.size() * 7);
    // Cells are flattened row by row, seven per row, in the order of the titles.
    for (const RigaRiepilogo& riga : r.righe)
        celle << riga.articolo << riga.descArticolo << riga.colore << riga.descColore << riga.quantita << riga.prezzo
              << riga.importo;
    flxRiepilogo->fill(titoli, std::move(celle));
    for (int c : {4, 5, 6})
        flxRiepilogo->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    for (int c = 0; c < 7; ++c) {
        // Row 0 is the heading row that fill builds from titoli; only its cells get the heading
        // colours.
        flxRiepilogo->setCellBackColor(0, c, Aspetto::intestazione);
        flxRiepilogo->setCellForeColor(0, c, Aspetto::testo);
    }
    txtTotQta->setText(QString::number(r.totaleQuantita));
    txtTotPrezzo->setText(formattaNumero(r.totaleImporto, QStringLiteral("###,##0.#0")));
    // Realigns the totals with the columns of the refilled grid.
    dimensiona();
}
