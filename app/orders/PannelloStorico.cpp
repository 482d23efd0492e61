/*
 * Shows one customer's order history and hands orders or rows of it back for copying. `mostra`
 * reads the history with `leggiStoricoCliente` into `m_storico`, sets every text with `testi`,
 * fills the orders and products tables, then selects the first order. Changing the current order
 * refills the rows table from `righeOrdineStorico` into `m_righe`, but only in the panel built
 * with rows. The two copy actions emit `copia`: the whole order is read again from the database,
 * while chosen rows are taken from `m_righe` by their table index.
 */
#include "orders/PannelloStorico.h"

#include "data/Database.h"
#include "data/Formati.h"
#include "data/Globali.h"
#include "ui/Aspetto.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace {

// Each table is read-only with whole-row selection and 22-pixel rows; `multipla` turns on
// Ctrl/Shift selection, which only the rows table uses.
QTableWidget* tabella(QWidget* parent, const char* nome, bool multipla)
{
    auto* t = new QTableWidget(parent);
    t->setObjectName(QString::fromLatin1(nome));
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(22);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(multipla ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setWordWrap(false);
    t->setAlternatingRowColors(false);
    t->horizontalHeader()->setHighlightSections(false);
    t->horizontalHeader()->setStretchLastSection(false);
    t->setStyleSheet(QStringLiteral("QTableWidget { selection-background-color: rgb(214,214,188); selection-color: rgb(40,40,35); }"
                                    "QHeaderView::section { background: rgb(175,175,128); color: white; font-weight: 600;"
                                    " border: 0px; border-right: 1px solid rgb(200,200,180); padding: 2px 4px; }"));
    return t;
}

// Before filling: columns that follow their contents would be measured again at every cell.
void ferma(QTableWidget* t)
{
    // With Interactive sections, the widths that `larghezze` sets afterwards hold, and filling
    // does not remeasure columns; `larghezze` then switches only the stretching columns to
    // Stretch.
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

// The columns that hold text take what is left; the others fit what they show: its longest text
// measured once with the font, cheaper than asking every cell for its size.
void larghezze(QTableWidget* t, const QList<int>& elastiche)
{
    // Each fixed column gets the larger of its header text, measured in the demibold header font,
    // and its longest cell text, measured in the table font, plus 14 pixels. The longest text is
    // chosen by character count, and the first one wins on a tie because the test is strict. An
    // empty column gets only its header width plus the margin.
    QHeaderView* h = t->horizontalHeader();
    const QFontMetrics fm(t->font());
    QFont grassetto = h->font();
    grassetto.setWeight(QFont::DemiBold);
    const QFontMetrics fmTesta(grassetto);
    constexpr int margine = 14;
    for (int c = 0; c < t->columnCount(); ++c) {
        if (elastiche.contains(c)) {
            h->setSectionResizeMode(c, QHeaderView::Stretch);
            continue;
        }
        const QTableWidgetItem* testa = t->horizontalHeaderItem(c);
        int w = testa ? fmTesta.horizontalAdvance(testa->text()) : 0;
        // Starting at -1 lets a column whose cells are all empty still pick a sample, which then
        // measures as zero.
        qsizetype piuLungo = -1;
        QString campione;
        for (int r = 0; r < t->rowCount(); ++r)
            if (const QTableWidgetItem* i = t->item(r, c); i && i->text().size() > piuLungo) {
                piuLungo = i->text().size();
                campione = i->text();
            }
        // Digits share one width: the longest text is the widest one.
        w = std::max(w, fm.horizontalAdvance(campione));
        t->setColumnWidth(c, w + margine);
    }
}

// The tooltip shows the full text when a stretched or narrow column clips it.
QTableWidgetItem* testo(const QString& s)
{
    auto* i = new QTableWidgetItem(s);
    i->setToolTip(s);
    return i;
}

// Quantities and amounts are right-aligned and have no tooltip.
QTableWidgetItem* numero(const QString& s)
{
    auto* i = new QTableWidgetItem(s);
    i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

QString pezzi(qlonglong n)
{
    return formattaNumero(static_cast<double>(n), QStringLiteral("###,##0"));
}

QString valore(double v)
{
    return formattaNumero(v, QStringLiteral("###,##0.#0"));
}

// Zero shows as "=". Otherwise the sign comes first, a plus or the minus sign U+2212, followed by
// the formatted size. For example, -5 becomes "−" followed by `pezzi(5)`.
QString variazione(qlonglong n)
{
    if (n == 0)
        return QStringLiteral("=");
    return (n > 0 ? QStringLiteral("+") : QStringLiteral("−")) + pezzi(n > 0 ? n : -n);
}

// The state colour goes behind the state text in the orders table. A value outside the three known
// cases falls through to white.
QColor coloreStato(StatoStorico s)
{
    switch (s) {
    case StatoStorico::DaInviare: return {255, 187, 187};
    case StatoStorico::Sospeso: return {255, 255, 192};
    case StatoStorico::Inviato: return {192, 255, 192};
    }
    return Qt::white;
}

} // namespace

// `tblRighe` and `cmdCopiaRighe` exist only when `conRighe` is true, and every use is guarded by
// `m_conRighe` or by a connection made only in that case. With rows, orders and rows sit side by
// side (5:6) above the buttons, and products sit below them (3:2 vertically). Without rows, orders
// and products sit side by side (4:6) with the buttons under them.
PannelloStorico::PannelloStorico(Globali& g, bool conRighe, QWidget* parent)
    : QWidget(parent), m_g(g), m_conRighe(conRighe)
{
    setObjectName(conRighe ? QStringLiteral("pannelloStoricoRighe") : QStringLiteral("pannelloStorico"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(6);

    lblTitolo = new QLabel(this);
    lblTitolo->setObjectName(QStringLiteral("lblStoricoTitolo"));
    QFont f = lblTitolo->font();
    f.setPointSizeF(f.pointSizeF() + 1);
    f.setWeight(QFont::DemiBold);
    lblTitolo->setFont(f);
    lblTitolo->setStyleSheet(QStringLiteral("color: rgb(125,125,79);"));
    lblTitolo->setTextFormat(Qt::PlainText);
    v->addWidget(lblTitolo);

    lblPrimoOrdine = new QLabel(this);
    lblPrimoOrdine->setObjectName(QStringLiteral("lblPrimoOrdine"));
    lblPrimoOrdine->setTextFormat(Qt::PlainText);
    lblPrimoOrdine->setWordWrap(true);
    v->addWidget(lblPrimoOrdine);

    auto etichetta = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        QFont fl = l->font();
        fl.setWeight(QFont::DemiBold);
        l->setFont(fl);
        return l;
    };
    lblOrdini = etichetta("lblOrdiniStorico");
    lblArticoli = etichetta("lblArticoliStorico");
    tblOrdini = tabella(this, "tblOrdiniStorico", false);
    tblOrdini->setColumnCount(6);
    tblArticoli = tabella(this, "tblArticoliStorico", false);
    tblArticoli->setColumnCount(7);
    // The products table is for display only: nothing in it can be selected or focused.
    tblArticoli->setSelectionMode(QAbstractItemView::NoSelection);
    tblArticoli->setFocusPolicy(Qt::NoFocus);

    cmdCopiaOrdine = new QPushButton(this);
    cmdCopiaOrdine->setObjectName(QStringLiteral("cmdCopiaOrdine"));
    cmdCopiaOrdine->setAutoDefault(false);

    auto* colOrdini = new QVBoxLayout;
    colOrdini->addWidget(lblOrdini);
    colOrdini->addWidget(tblOrdini, 1);
    auto* colArticoli = new QVBoxLayout;
    colArticoli->addWidget(lblArticoli);
    colArticoli->addWidget(tblArticoli, 1);
    auto* bottoni = new QHBoxLayout;
    bottoni->addWidget(cmdCopiaOrdine);

    if (m_conRighe) {
        tblRighe = tabella(this, "tblRigheStorico", true);
        tblRighe->setColumnCount(7);
        cmdCopiaRighe = new QPushButton(this);
        cmdCopiaRighe->setObjectName(QStringLiteral("cmdCopiaRighe"));
        cmdCopiaRighe->setAutoDefault(false);
        bottoni->addWidget(cmdCopiaRighe);
        auto* sopra = new QHBoxLayout;
        sopra->addLayout(colOrdini, 5);
        auto* colRighe = new QVBoxLayout;
        auto* lblRighe = etichetta("lblRigheStorico");
        lblRighe->setProperty("righe", true);
        colRighe->addWidget(lblRighe);
        colRighe->addWidget(tblRighe, 1);
        sopra->addLayout(colRighe, 6);
        v->addLayout(sopra, 3);
        v->addLayout(bottoni);
        v->addLayout(colArticoli, 2);
        // A double click on a row copies the whole current selection, not only the row that was
        // clicked.
        connect(tblRighe, &QTableWidget::itemDoubleClicked, this, [this] { copiaRigheScelte(); });
        connect(cmdCopiaRighe, &QPushButton::clicked, this, &PannelloStorico::copiaRigheScelte);
    } else {
        auto* h = new QHBoxLayout;
        h->addLayout(colOrdini, 4);
        h->addLayout(colArticoli, 6);
        v->addLayout(h, 1);
        v->addLayout(bottoni);
    }
    // The stretch is added after both buttons, so they stay together on the left.
    bottoni->addStretch(1);
    connect(cmdCopiaOrdine, &QPushButton::clicked, this, &PannelloStorico::copiaOrdine);
    // Rows are refilled only when the current row really changes; moving between cells of the same
    // order reads nothing.
    connect(tblOrdini, &QTableWidget::currentCellChanged, this, [this](int riga, int, int prima, int) {
        if (riga != prima)
            riempiRighe();
    });
    // `testi` runs last because it needs every label, table and button created above.
    testi();
}

// The season captions use `stagioneCorrente`, or `gStagione` when that is empty, and
// `stagionePrecedente`, or a dash when that is empty. `mostra` calls `testi` again after each read
// so the captions follow the customer's seasons. The rows label is not a member, so it is found by
// object name.
void PannelloStorico::testi()
{
    const bool en = m_g.inglese();
    lblOrdini->setText(m_g.testo(QStringLiteral("Ordini del cliente"), QStringLiteral("Customer's orders")));
    tblOrdini->setHorizontalHeaderLabels(
        en ? QStringList{"Number", "Date", "Season", "State", "Pieces", "Value"}
           : QStringList{"Numero", "Data", "Stagione", "Stato", "Pezzi", "Valore"});
    const QString cor = m_storico.stagioneCorrente.isEmpty() ? m_g.gStagione : m_storico.stagioneCorrente;
    const QString prec = m_storico.stagionePrecedente.isEmpty() ? QStringLiteral("–") : m_storico.stagionePrecedente;
    lblArticoli->setText(m_g.testo(QStringLiteral("Articoli acquistati: stagione %1 e stagione precedente %2"),
                                   QStringLiteral("Products bought: season %1 and season before %2"))
                             .arg(cor, prec));
    tblArticoli->setHorizontalHeaderLabels(
        {m_g.testo(QStringLiteral("Articolo"), QStringLiteral("Product")),
         m_g.testo(QStringLiteral("Descrizione"), QStringLiteral("Description")),
         m_g.testo(QStringLiteral("Pezzi %1"), QStringLiteral("Pieces %1")).arg(cor),
         m_g.testo(QStringLiteral("Valore %1"), QStringLiteral("Value %1")).arg(cor),
         m_g.testo(QStringLiteral("Pezzi %1"), QStringLiteral("Pieces %1")).arg(prec),
         m_g.testo(QStringLiteral("Valore %1"), QStringLiteral("Value %1")).arg(prec),
         m_g.testo(QStringLiteral("Variazione pezzi"), QStringLiteral("Change in pieces"))});
    cmdCopiaOrdine->setText(m_g.testo(QStringLiteral("Copia l'ordine nell'ordine in corso"),
                                      QStringLiteral("Copy the order into the current order")));
    if (m_conRighe) {
        tblRighe->setHorizontalHeaderLabels(
            en ? QStringList{"Row", "Product", "Description", "Color", "Color description", "Pieces", "Price"}
               : QStringList{"Riga", "Articolo", "Descrizione", "Colore", "Descrizione colore", "Pezzi", "Prezzo"});
        cmdCopiaRighe->setText(m_g.testo(QStringLiteral("Copia le righe scelte"), QStringLiteral("Copy the chosen rows")));
        if (auto* l = findChild<QLabel*>(QStringLiteral("lblRigheStorico")))
            l->setText(m_g.testo(QStringLiteral("Righe dell'ordine scelto (Ctrl o Maiusc per sceglierne più d'una)"),
                                 QStringLiteral("Rows of the chosen order (Ctrl or Shift to choose several)")));
    }
}

// If the read fails, `m_storico` becomes an empty history that keeps only the trimmed customer
// code. The database message then goes into `lblPrimoOrdine` and the result is false. Since the
// failed history has no orders, the message is always visible in that case.
bool PannelloStorico::mostra(const QString& cliente, const QString& nome)
{
    m_nome = nome.trimmed();
    bool ok = true;
    QString errore;
    try {
        m_storico = leggiStoricoCliente(m_g, cliente);
    } catch (const DbError& e) {
        ok = false;
        m_storico = StoricoCliente();
        m_storico.cliente = cliente.trimmed();
        errore = e.message();
    }
    // Repainting is held off while the panel is refilled, so the panel does not redraw after each
    // step.
    setUpdatesEnabled(false);
    testi();
    const int n = static_cast<int>(m_storico.ordini.size());
    // The title reads "code name", or only the code when the name is blank after trimming.
    const QString chi = m_nome.isEmpty() ? m_storico.cliente : m_storico.cliente + QStringLiteral(" ") + m_nome;
    lblTitolo->setText(m_g.testo(QStringLiteral("Storico del cliente %1: %2 ordini"),
                                 QStringLiteral("History of customer %1: %2 orders"))
                           .arg(chi)
                           .arg(n));
    if (!ok)
        lblPrimoOrdine->setText(m_g.testo(QStringLiteral("Gli ordini non si possono leggere: "),
                                          QStringLiteral("The orders cannot be read: "))
                                + errore);
    else
        lblPrimoOrdine->setText(m_g.testo(QStringLiteral("Primo ordine di questo cliente: nessun ordine in archivio."),
                                          QStringLiteral("First order of this customer: no orders in the archive.")));
    // With no orders, only the title and the message stay visible. With orders, the message is
    // hidden and the tables and buttons are shown.
    const bool vuoto = n == 0;
    lblPrimoOrdine->setVisible(vuoto);
    for (QWidget* w : {static_cast<QWidget*>(lblOrdini), static_cast<QWidget*>(lblArticoli),
                       static_cast<QWidget*>(tblOrdini), static_cast<QWidget*>(tblArticoli),
                       static_cast<QWidget*>(cmdCopiaOrdine)})
        w->setVisible(!vuoto);
    if (m_conRighe) {
        tblRighe->setVisible(!vuoto);
        cmdCopiaRighe->setVisible(!vuoto);
        if (auto* l = findChild<QLabel*>(QStringLiteral("lblRigheStorico")))
            l->setVisible(!vuoto);
    }
    riempiOrdini();
    riempiArticoli();
    // Selecting row 0 also fills the rows table. With no orders, the selection is skipped, but the
    // rows are still cleared.
    scegliOrdine(0);
    setUpdatesEnabled(true);
    return ok;
}

void PannelloStorico::riempiOrdini()
{
    QTableWidget* t = tblOrdini;
    // Signals are blocked while the table is rebuilt, so resetting the rows does not fire
    // `currentCellChanged`, which would read order rows once for each change. `mostra` selects the
    // order afterwards.
    t->blockSignals(true);
    ferma(t);
    t->clearContents();
    t->setRowCount(static_cast<int>(m_storico.ordini.size()));
    for (int r = 0; r < m_storico.ordini.size(); ++r) {
        const OrdineStorico& o = m_storico.ordini.at(r);
        t->setItem(r, 0, testo(o.numero));
        t->setItem(r, 1, testo(formatoData(o.data)));
        t->setItem(r, 2, testo(o.stagione));
        QTableWidgetItem* stato = testo(testoStato(m_g, o.stato));
        stato->setBackground(coloreStato(o.stato));
        t->setItem(r, 3, stato);
        t->setItem(r, 4, numero(pezzi(o.pezzi)));
        t->setItem(r, 5, numero(valore(o.valore)));
    }
    larghezze(t, {});
    t->blockSignals(false);
}

// Column 6 holds the difference from `variazionePezzi`. It is coloured red when negative and green
// when positive, and the sign from `variazione` carries the same meaning. The description column
// stretches.
void PannelloStorico::riempiArticoli()
{
    QTableWidget* t = tblArticoli;
    ferma(t);
    t->clearContents();
    t->setRowCount(static_cast<int>(m_storico.articoli.size()));
    for (int r = 0; r < m_storico.articoli.size(); ++r) {
        const ArticoloStorico& a = m_storico.articoli.at(r);
        t->setItem(r, 0, testo(a.articolo));
        t->setItem(r, 1, testo(a.descrizione));
        t->setItem(r, 2, numero(pezzi(a.pezzi[0])));
        t->setItem(r, 3, numero(valore(a.valore[0])));
        t->setItem(r, 4, numero(pezzi(a.pezzi[1])));
        t->setItem(r, 5, numero(valore(a.valore[1])));
        QTableWidgetItem* d = numero(variazione(a.variazionePezzi()));
        // Never colour alone: the sign says it too.
        if (a.variazionePezzi() < 0)
            d->setForeground(QColor(150, 30, 30));
        else if (a.variazionePezzi() > 0)
            d->setForeground(QColor(28, 94, 40));
        t->setItem(r, 6, d);
    }
    larghezze(t, {1});
}

// The current table row indexes `m_storico.ordini` directly; `riempiOrdini` keeps the two the same
// size and order. The result is empty when no row is current.
QString PannelloStorico::ordineScelto() const
{
    const int r = tblOrdini->currentRow();
    return r >= 0 && r < m_storico.ordini.size() ? m_storico.ordini.at(r).numero : QString();
}

// A row out of range leaves the current cell as it is. The explicit `riempiRighe` covers the case
// where the row does not change, for example when the same row is already current after a refill
// with signals blocked, because then the cell signal does not fire.
void PannelloStorico::scegliOrdine(int riga)
{
    if (riga >= 0 && riga < tblOrdini->rowCount())
        tblOrdini->setCurrentCell(riga, 0);
    riempiRighe();
}

// In the panel without rows this does nothing, and `m_righe` stays empty. A read failure leaves
// the table empty, with no message. Row r of `m_righe` is row r of the table, which
// `copiaRigheScelte` relies on. `::numero` names the helper function, because the local `numero`
// hides it.
void PannelloStorico::riempiRighe()
{
    if (!m_conRighe)
        return;
    m_righe.clear();
    const QString numero = ordineScelto();
    if (!numero.isEmpty()) {
        try {
            m_righe = righeOrdineStorico(m_g, numero);
        } catch (const DbError&) {
            m_righe.clear();
        }
    }
    QTableWidget* t = tblRighe;
    ferma(t);
    t->clearContents();
    t->setRowCount(static_cast<int>(m_righe.size()));
    for (int r = 0; r < m_righe.size(); ++r) {
        const RigaStorica& x = m_righe.at(r);
        t->setItem(r, 0, ::numero(QString::number(static_cast<qlonglong>(valOf(x.progressivo)))));
        t->setItem(r, 1, testo(x.articolo));
        t->setItem(r, 2, testo(x.descArticolo));
        t->setItem(r, 3, testo(x.colore));
        t->setItem(r, 4, testo(x.descColore));
        t->setItem(r, 5, ::numero(pezzi(static_cast<qlonglong>(valOf(x.totale)))));
        t->setItem(r, 6, ::numero(formattaPrezzo(x.prezzo)));
    }
    // The article and colour description columns share the remaining width.
    larghezze(t, {2, 4});
}

// The rows are read from the database and not from `m_righe`, which stays empty in the panel
// without rows. After a read failure, `copia` is still emitted, with no rows.
void PannelloStorico::copiaOrdine()
{
    const QString numero = ordineScelto();
    if (numero.isEmpty())
        return;
    QVector<RigaStorica> righe;
    try {
        righe = righeOrdineStorico(m_g, numero);
    } catch (const DbError&) {
        righe.clear();
    }
    emit copia(righe);
}

// The selected rows are sorted by table index, so they are copied in the order shown, whatever the
// order of clicks. Indices outside `m_righe` are dropped, and nothing is emitted when nothing is
// left.
void PannelloStorico::copiaRigheScelte()
{
    QVector<RigaStorica> righe;
    const QModelIndexList scelte = tblRighe->selectionModel()->selectedRows();
    QList<int> indici;
    for (const QModelIndex& i : scelte)
        indici << i.row();
    std::sort(indici.begin(), indici.end());
    for (int r : indici)
        if (r >= 0 && r < m_righe.size())
            righe.append(m_righe.at(r));
    if (righe.isEmpty())
        return;
    emit copia(righe);
}
