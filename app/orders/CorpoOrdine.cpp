/*
 * Builds the order-rows panel: the command strip, two size-heading strips above and below the rows
 * grid, and read-only boxes for customer, article and colour descriptions, with the grid bound to
 * a data control over either the stored order rows or the working-copy table. lega chooses the
 * source and what may be edited. cambioCella runs on each cursor move: it writes the row just
 * left, checks a typed article or colour against master data, fills the price and loads the
 * article's sizes into the strips. tasto handles the grid's keys and passes the rest on as
 * tastoGriglia. The price, size and strip caches are cleared at each binding, and m_inCambio keeps
 * the cursor moves made inside cambioCella and ApriRicercaRiga from running it again.
 */
#include "orders/CorpoOrdine.h"

#include "FlatButton.h"
#include "Veneer.h"
#include "data/CopiaLavoro.h"
#include "data/Formati.h"
#include "data/Globali.h"
#include "data/Ordini.h"
#include "ui/Controlli.h"
#include "orders/GrigliaRighe.h"
#include "orders/ModelloRighe.h"
#include "ui/Aspetto.h"
#include "ui/FlexGrid.h"
#include "ui/Lingua.h"
#include "ui/MessageBox.h"
#include "ui/Ricerca.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

// Failures kept from the agent, such as a row not written or a price not read, are logged here
// through registra.
Q_LOGGING_CATEGORY(logRighe, "ordivo.ordini.righe")

namespace {

using controlliOrdine::etichetta;

FlatButton* comando(QWidget* parent, const char* nome, const QString& testo, int tag)
{
    // Every row command has the same fixed 104 by 28 pixel size.
    return controlliOrdine::bottone(parent, nome, testo, tag, QSize(104, 28));
}

int twips(int t)
{
    // Twips are converted and rounded to whole pixels.
    return qRound(Veneer::twipsToPixels(t));
}

// The size strips' heading: size names centred over their narrow columns, whole.
class IntestazioneStriscia : public QHeaderView
{
public:
    // Where a heading's text is drawn: the column less one pixel each side.
    static QRect rettangoloTesto(const QRect& colonna) { return colonna.adjusted(1, 0, -1, 0); }

    // Fixed widths, no highlight and no click, so the heading only shows the size names.
    explicit IntestazioneStriscia(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setHighlightSections(false);
        setSectionsClickable(false);
    }

protected:
    // The background comes from the model's BackgroundRole; a translucent white line at the right
    // edge separates the cells. Columns 0 and 1 (article and colour) are left aligned, the sizes
    // centred; fontCheCi picks a font that fits and elision is the last resort.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        const QAbstractItemModel* m = model();
        painter->save();
        painter->fillRect(rect, m->headerData(logicalIndex, Qt::Horizontal, Qt::BackgroundRole).value<QColor>());
        painter->setPen(QColor(255, 255, 255, 160));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        const QString testo = m->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
        const QRect r = rettangoloTesto(rect);
        // Bold where it fits; a long size name ("XXXL") gives up bold, then size, before any cut.
        QFont f = font();
        f.setBold(true);
        painter->setFont(Aspetto::fontCheCi(f, testo, r.width()));
        painter->setPen(m->headerData(logicalIndex, Qt::Horizontal, Qt::ForegroundRole).value<QColor>());
        const Qt::Alignment a = logicalIndex < 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
        painter->drawText(r, a, painter->fontMetrics().elidedText(testo, Qt::ElideRight, r.width()));
        painter->restore();
    }
    // The press is accepted and dropped, so clicking a heading does nothing.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

FlexGrid* striscia(QWidget* parent, const char* nome)
{
    auto* s = new FlexGrid(parent);
    // The default header height is taken before the header is replaced, then fixed on the new one.
    const int altezza = s->horizontalHeader()->height();
    s->setHorizontalHeader(new IntestazioneStriscia(s));
    s->horizontalHeader()->setFixedHeight(altezza);
    s->setObjectName(QString::fromLatin1(nome));
    // One row and 24 columns: article, colour, 20 sizes, total and price. The widget is only as
    // tall as its heading, so the row itself never shows.
    s->setRows(1);
    s->setCols(24);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setFocusPolicy(Qt::NoFocus);
    s->setFrameShape(QFrame::NoFrame);
    s->setFixedHeight(s->horizontalHeader()->height());
    return s;
}

// The grey of heading cells that hold no size.
const QColor grigioTaglia(175, 175, 128);

} // namespace

// The data control works on the orders file; the constructor ends with caricaload, which sets the
// widths and headings.
CorpoOrdine::CorpoOrdine(Globali& g, QWidget* parent) : QWidget(parent), m_g(g), m_dati(g.fileOrdini())
{
    auto* esterno = new QVBoxLayout(this);
    esterno->setContentsMargins(0, 0, 0, 0);
    cornice = new QGroupBox(QStringLiteral(" Ordine "), this);
    cornice->setObjectName(QStringLiteral("cornice_frmOrdineCorpo"));
    cornice->setProperty("Tag", QStringLiteral("500"));
    esterno->addWidget(cornice);
    QWidget* f = cornice;
    auto* v = new QVBoxLayout(f);
    v->setSpacing(4);

    auto* comandi = new QHBoxLayout;
    comandi->setSpacing(6);
    cmdf2 = comando(f, "cmdf2", QStringLiteral("F2 Copia Sotto"), 501);
    cmdf3 = comando(f, "cmdf3", QStringLiteral("Canc Cancella"), 506);
    cmdf4 = comando(f, "cmdf4", QStringLiteral("F4 Duplica "), 502);
    cmdf5 = comando(f, "cmdf5", QStringLiteral("F5 Seleziona"), 503);
    cmdf10 = comando(f, "cmdf10", QStringLiteral("F10 Dati"), 505);
    cmdf9 = comando(f, "cmdf9", QStringLiteral("F9 Colori"), 504);
    cmdReset = comando(f, "cmdReset", QStringLiteral("Salva"), 507);
    // The strip order follows comandiRiga's order.
    for (FlatButton* b : comandiRiga()) {
        comandi->addWidget(b);
        b->setFocusPolicy(Qt::NoFocus); // the grid keeps the keyboard; every command has its key
    }
    comandi->addStretch(1);
    Label34 = etichetta(f, "Label34", QStringLiteral("Attendere elaborazione dati......."), 759);
    Label50 = etichetta(f, "Label50", QStringLiteral("Attendere salvataggio dati......."), 763);
    Label34->hide();
    Label50->hide();
    comandi->addWidget(Label34);
    comandi->addWidget(Label50);
    // The outcome label that mostraEsito fills after a saved copy.
    lblEsito = controlliOrdine::esito(f, "lblEsitoSalva");
    comandi->addWidget(lblEsito);
    v->addLayout(comandi);

    Label26 = etichetta(f, "Label26", QStringLiteral("Dettaglio Taglie"), 511);
    v->addWidget(Label26);
    flxGrid = striscia(f, "flxGrid");
    v->addWidget(flxGrid);
    grdDati = new GrigliaRighe(f);
    v->addWidget(grdDati, 1);
    flxGridSotto = striscia(f, "flxGridSotto");
    v->addWidget(flxGridSotto);

    auto* riga = new QHBoxLayout;
    auto* Label52 = etichetta(f, "Label52", QStringLiteral("Cliente"), 508);
    Text1 = new QLineEdit(f);
    Text1->setObjectName(QStringLiteral("Text1"));
    auto* Label35 = etichetta(f, "Label35", QStringLiteral("Art."), 509);
    txtDescArticolo = new QLineEdit(f);
    txtDescArticolo->setObjectName(QStringLiteral("txtDescArticolo"));
    auto* Label36 = etichetta(f, "Label36", QStringLiteral("Col."), 510);
    txtDescColore = new QLineEdit(f);
    txtDescColore->setObjectName(QStringLiteral("txtDescColore"));
    for (QLineEdit* e : {Text1, txtDescArticolo, txtDescColore}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    riga->addWidget(Label52);
    riga->addWidget(Text1, 3);
    riga->addWidget(Label35);
    riga->addWidget(txtDescArticolo, 3);
    riga->addWidget(Label36);
    riga->addWidget(txtDescColore, 2);
    v->addLayout(riga);

    // Working values of the current row, never shown.
    txtQta = new QLineEdit(QStringLiteral("0"), f);
    txtQta->setObjectName(QStringLiteral("txtQta"));
    txtQta->hide();
    txtPrezzo = new QLineEdit(f);
    txtPrezzo->setObjectName(QStringLiteral("txtPrezzo"));
    txtPrezzo->hide();

    // The model reads and writes through m_dati; the callback lets it ask whether a size column is
    // open for the row's article.
    m_modello = std::make_unique<ModelloRighe>(m_dati);
    grdDati->setModel(m_modello.get());
    m_modello->setTagliaAmmessa([this](int riga, int col) { return tagliaAmmessa(riga, col); });
    connect(grdDati->selectionModel(), &QItemSelectionModel::currentChanged, this, &CorpoOrdine::cambioCella);
    // The description columns are hidden again after every model reset, so a reset never shows
    // them.
    connect(m_modello.get(), &QAbstractItemModel::modelReset, this, [this] {
        grdDati->setColumnHidden(colDescArticolo, true);
        grdDati->setColumnHidden(colDescColore, true);
    });
    // Any change to the rows clears the saved-copy message, so it never describes rows changed
    // since.
    auto dimentica = [this] { mostraEsito(QString()); };
    connect(m_modello.get(), &QAbstractItemModel::dataChanged, this, dimentica);
    connect(m_modello.get(), &QAbstractItemModel::rowsInserted, this, dimentica);
    connect(m_modello.get(), &QAbstractItemModel::rowsRemoved, this, dimentica);
    connect(grdDati, &GrigliaRighe::tasto, this, &CorpoOrdine::tasto);
    connect(grdDati, &GrigliaRighe::tastoDestro, this, &CorpoOrdine::tastoDestro);
    // The F10 button only explains; the lookup itself is opened by the F10 key or the right mouse
    // button.
    connect(cmdf10, &FlatButton::Click, this, [this] {
        if (cmdf10->isEnabled() && !solaLettura())
            avvisa(m_g, this,
                   QStringLiteral("Premere il tasto destro del muose o il tasto funzione F10 della tastiera sulla "
                                  "casella di inserimento"),
                   QStringLiteral("Please press mouse right button or the F10 function key on the input box"));
    });
    // The strips follow the grid when it scrolls sideways.
    connect(grdDati->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int x) {
        flxGrid->horizontalScrollBar()->setValue(x);
        flxGridSotto->horizontalScrollBar()->setValue(x);
    });
    grdDati->setColumnHidden(colDescArticolo, true);
    grdDati->setColumnHidden(colDescColore, true);
    caricaload();
}

CorpoOrdine::~CorpoOrdine()
{
    // The grid goes before the model it shows.
    delete grdDati;
    grdDati = nullptr;
}

void CorpoOrdine::caricaload()
{
    // Article wide enough for its heading, total wide enough for "Tot" and three digits.
    const int w0 = twips(1700), w1 = twips(900), wt = twips(420), wtot = twips(540);
    grdDati->setColumnWidth(colArticolo, w0);
    grdDati->setColumnWidth(colColore, w1);
    for (int c = colPrimaTaglia; c <= colUltimaTaglia; ++c)
        grdDati->setColumnWidth(c, wt);
    grdDati->setColumnWidth(colTotale, wtot);
    grdDati->setColumnWidth(colPrezzo, twips(900));
    const int bordo = grdDati->frameWidth();
    for (FlexGrid* s : {flxGrid, flxGridSotto}) {
        // The strips have no frame, so their first column is widened by the grid's frame width to
        // keep every later column lined up with the grid's.
        s->setColWidth(0, w0 + bordo);
        s->setColWidth(1, w1);
        for (int c = colPrimaTaglia; c <= colUltimaTaglia; ++c)
            s->setColWidth(c, wt);
        s->setColWidth(22, wtot);
        s->setColWidth(23, grdDati->columnWidth(colPrezzo));
        s->setTextMatrix(0, 0, m_g.testo(QStringLiteral("           Articolo"), QStringLiteral("           Product")));
        s->setTextMatrix(0, 1, m_g.testo(QStringLiteral("Colore"), QStringLiteral("Color")));
        s->setTextMatrix(0, 22, QStringLiteral("Tot"));
        s->setTextMatrix(0, 23, QStringLiteral(" "));
        s->setCellBackColor(0, 0, grigioTaglia);
        s->setCellBackColor(0, 1, grigioTaglia);
        s->setCellBackColor(0, 22, grigioTaglia);
        s->setCellBackColor(0, 23, grigioTaglia);
        for (int c = 0; c < 24; ++c)
            s->setCellForeColor(0, c, Aspetto::testo);
    }
    pulisciTaglie();
}

// Only logged as a warning; the agent sees nothing.
void CorpoOrdine::registra(const QString& evento)
{
    qCWarning(logRighe).noquote() << evento;
}

// ---- Binding ----------------------------------------------------------------------------------

bool CorpoOrdine::lega(Legame legame, const QString& numero)
{
    // Every binding forgets the cached price and sizes, which belong to the rows just left.
    m_prezzoLetto.reset();
    m_taglieArticoli.clear();
    grdDati->chiudiEditor();
    m_legame = legame;
    ControlloDati::Sorgente s;
    // Read-only binds the stored rows of one order, in progressive order, with the typed number
    // trimmed, read as a number and passed through formatoZeri to six digits; any other binding
    // uses the working-copy table.
    if (legame == Legame::SolaLettura) {
        s.tabella = QStringLiteral("ORDNETC");
        s.condizione = QStringLiteral("NETT_RIFORDINE = ?");
        s.ordine = QStringLiteral("NETC_PROGRESSIVO");
        s.parametri = {formatoZeri(static_cast<qlonglong>(valOf(numero.trimmed())), 6)};
    } else {
        s.tabella = QStringLiteral("Temp_ordnetc");
        // Rows added while a stored order is changed have no position yet: they follow the stored
        // ones, in the order typed, as the save numbers them.
        if (legame == Legame::Modifica)
            s.ordine = QStringLiteral("NETC_PROGRESSIVO IS NULL, NETC_PROGRESSIVO");
    }
    m_dati.setRecordSource(s);
    m_dati.setReadOnly(legame == Legame::SolaLettura);
    // Additions stay off while the rows are read and the model reloaded, then are allowed again
    // unless read-only.
    m_modello->setConsentiAggiunte(false);
    bool ok = true;
    try {
        m_dati.refresh();
    } catch (const DbError& e) {
        ok = false;
        avvisa(m_g, this, QStringLiteral("Errore nella lettura delle righe dell'ordine.\n") + e.message(),
               QStringLiteral("Error while reading the order rows.\n") + e.message(), MessageBox::Critical);
    }
    m_modello->ricarica();
    m_modello->setConsentiModifiche(!solaLettura());
    m_modello->setConsentiAggiunte(!solaLettura());
    m_articoloStrisce.clear();
    pulisciTaglie();
    txtDescArticolo->clear();
    txtDescColore->clear();
    txtQta->setText(QStringLiteral("0"));
    txtPrezzo->setText(QStringLiteral("0"));
    // false only when the rows could not be read; the model is reloaded and the boxes cleared
    // either way.
    return ok;
}

bool CorpoOrdine::salvaRiga(int riga)
{
    // A row with no pending change counts as written.
    if (!m_dati.dirtyAt(riga))
        return true;
    try {
        m_dati.updateAt(riga);
        return true;
    } catch (const DbError& e) {
        // The failure is only logged: the row stays dirty and on screen, and the caller decides
        // whether to warn.
        registra(QStringLiteral("row %1 not written, kept on screen: %2").arg(riga + 1).arg(e.message()));
        return false;
    }
}

void CorpoOrdine::avvisaRigaNonScritta(int riga)
{
    avvisa(m_g, this,
           QStringLiteral("La riga %1 non è stata registrata nella copia di lavoro: i dati digitati restano "
                          "sullo schermo. Riprovare.").arg(riga + 1),
           QStringLiteral("Row %1 could not be written to the working copy: what was typed stays on "
                          "screen. Please try again.").arg(riga + 1),
           MessageBox::Critical);
}

bool CorpoOrdine::salvaRigheInSospeso()
{
    grdDati->chiudiEditor();
    // Rows are written in order and the first failure stops the loop, with a warning and the
    // cursor on that row.
    for (int r = 0; r < m_dati.recordCount(); ++r) {
        if (!salvaRiga(r)) {
            avvisaRigaNonScritta(r);
            grdDati->vaiA(r, colArticolo);
            return false;
        }
    }
    return true;
}

// ---- Cells ------------------------------------------------------------------------------------

QString CorpoOrdine::cella(int riga, int col) const
{
    return m_modello->testo(riga, col);
}

void CorpoOrdine::imposta(int riga, int col, const QVariant& valore)
{
    try {
        // A database error when setting a cell is only logged; the cell keeps its old value on the
        // caller's side of things.
        m_modello->imposta(riga, col, valore);
    } catch (const DbError& e) {
        registra(QStringLiteral("cell %1,%2 not set: %3").arg(riga + 1).arg(col).arg(e.message()));
    }
}

qlonglong CorpoOrdine::quantitaRiga(int riga) const
{
    QStringList q;
    for (int c = colPrimaTaglia; c <= colUltimaTaglia; ++c)
        q << cella(riga, c);
    // The row's total of its 20 size cells, as totaleTaglie counts them.
    return totaleTaglie(q);
}

double CorpoOrdine::prezzoArticolo(const QString& articolo, QString* messaggio)
{
    // Moving along a stored order's row asks for the same price at every column.
    const QStringList chiave{articolo, m_g.gDitta, m_g.gListino, m_g.gStagione};
    // One entry is cached, keyed by article, company, list and season; only a read that gave no
    // message is stored, so a failed read is retried next time.
    if (m_prezzoLetto && m_prezzoLetto->first == chiave)
        return m_prezzoLetto->second;
    const double prezzo = LeggiPrezzo(m_g, m_g.gDitta, articolo, m_g.gListino, m_g.gStagione, 1, messaggio);
    if (messaggio->isEmpty())
        m_prezzoLetto = std::make_pair(chiave, prezzo);
    return prezzo;
}

void CorpoOrdine::scriviPrezzo(int riga, const QString& articolo)
{
    QString messaggio;
    const double prezzo = prezzoArticolo(articolo, &messaggio);
    if (!messaggio.isEmpty())
        registra(QStringLiteral("price of %1 not read: %2").arg(articolo, messaggio));
    // The price box shows whatever LeggiPrezzo returned, also when the read failed.
    txtPrezzo->setText(formattaNumero(prezzo, QStringLiteral("##0.#0")));
    imposta(riga, colPrezzo, prezzo);
}

// ---- Size strips ------------------------------------------------------------------------------

void CorpoOrdine::mostraTaglie(const TaglieArticolo& t)
{
    for (FlexGrid* s : {flxGrid, flxGridSotto}) {
        for (int k = 0; k < 20; ++k) {
            const bool c = t.disponibile[k];
            // Strip columns 2 to 21 show sizes 0 to 19; a size the article lacks is blank and
            // grey.
            s->setTextMatrix(0, k + 2, c ? t.nomi[k] : QString());
            s->setCellBackColor(0, k + 2, c ? QColor(Qt::white) : grigioTaglia);
        }
    }
}

void CorpoOrdine::pulisciTaglie()
{
    // Clearing the strips' article makes the next cambioCella load the sizes again.
    m_articoloStrisce.clear();
    for (FlexGrid* s : {flxGrid, flxGridSotto})
        for (int c = 2; c <= 21; ++c) {
            s->setTextMatrix(0, c, QString());
            s->setCellBackColor(0, c, grigioTaglia);
        }
}

void CorpoOrdine::togliTaglieMancanti(int riga, const TaglieArticolo& t)
{
    // A row may hold quantities in sizes its article lacks: a stored order, an article changed
    // after its quantities were typed. They go, on every row the article is confirmed on.
    if (solaLettura() || !t.esito)
        return;
    // Only sizes the article lacks are emptied, and only when they hold something.
    for (int k = 0; k < 20; ++k)
        if (!t.disponibile[k] && !cella(riga, colPrimaTaglia + k).isEmpty())
            imposta(riga, colPrimaTaglia + k, QString());
}

bool CorpoOrdine::tagliaAmmessa(int riga, int col)
{
    // A row without an article allows every column.
    const QString articolo = cella(riga, colArticolo).trimmed().toUpper();
    if (articolo.isEmpty())
        return true;
    auto it = m_taglieArticoli.constFind(articolo);
    if (it == m_taglieArticoli.constEnd()) {
        // Asked while painting: the strips and the first size of the current row stay as they are.
        const bool strisce = articolo == m_articoloStrisce && m_taglieStrisce.esito;
        // Sizes are cached per upper-cased article; when the strips already show that article
        // their sizes are reused without a new lookup.
        it = m_taglieArticoli.insert(articolo, strisce ? m_taglieStrisce.disponibile : taglieOrdinabili(m_g, articolo));
    }
    // Columns outside the 20 sizes are always allowed; colPrimaTaglia + 3, for example, checks
    // size 3.
    const int k = col - colPrimaTaglia;
    return k < 0 || k >= 20 || (*it)[k];
}

QString CorpoOrdine::nomeTaglia(int colonnaStriscia) const
{
    // The top strip's heading; an empty one means the article has no size in that column.
    return flxGrid->textMatrix(0, colonnaStriscia);
}

// ---- Row and column change --------------------------------------------------------------------

void CorpoOrdine::cambioCella(const QModelIndex& attuale, const QModelIndex& precedente)
{
    // Set before the work and cleared by fine, so the cursor moves made below do not run this
    // method again.
    if (m_inCambio || !attuale.isValid())
        return;
    m_inCambio = true;
    const int riga = attuale.row();
    const int col = attuale.column();
    const bool stessaRiga = precedente.isValid() && precedente.row() == riga;
    const int colPrec = precedente.isValid() ? precedente.column() : -1;

    // Leaving a row writes what was typed in it, so no typed row is ever lost.
    if (precedente.isValid() && !stessaRiga && !solaLettura())
        salvaRiga(precedente.row());

    auto fine = [this] { m_inCambio = false; };

    // Article and colour are checked only when moving within the same row or during an F2 copy,
    // and only for the column just left.
    if ((stessaRiga || CopiaInCorso) && !solaLettura()) {
        if (colPrec == colArticolo && !cella(riga, colArticolo).trimmed().isEmpty()) {
            const QString articolo = cella(riga, colArticolo).trimmed().toUpper();
            // The article is stored upper-cased, as typed but trimmed.
            imposta(riga, colArticolo, articolo);
            if (articolo.isEmpty())
                return fine();
            QString messaggio;
            const QString descrizione = LeggiDescrizione(m_g, articolo, QStringLiteral("articolo"), &messaggio);
            if (!messaggio.isEmpty()) {
                // The master data cannot be read: say so and keep what the agent typed.
                registra(QStringLiteral("description of %1 not read: %2").arg(articolo, messaggio));
                MessageBox::inform(this, MessageBox::Critical, titoloProgramma(), messaggio);
                return fine();
            }
            // An unknown article clears both article and colour, so the agent looks it up again.
            if (descrizione.isEmpty()) {
                avvisa(m_g, this,
                       QStringLiteral("Articolo  ") + articolo + QStringLiteral(" non corretto! Ricercare articolo e colore da F10"),
                       QStringLiteral("Product  ") + articolo + QStringLiteral(" not matching! Please look for the product by using F10 function"));
                imposta(riga, colArticolo, QString());
                imposta(riga, colColore, QString());
            } else {
                imposta(riga, colDescArticolo, descrizione);
                scriviPrezzo(riga, articolo);
            }
        } else if (colPrec == colColore && !cella(riga, colColore).trimmed().isEmpty()
                   && !cella(riga, colArticolo).trimmed().isEmpty()) {
            // The colour is stored in its normalised form; an empty optional means it was not
            // found, and the cursor goes back to the colour cell.
            const QString colore = normalizzaColore(cella(riga, colColore));
            imposta(riga, colColore, colore);
            if (colore.isEmpty())
                return fine();
            try {
                const std::optional<QString> d = descrizioneColore(m_g, cella(riga, colArticolo), colore);
                if (!d)
                    grdDati->vaiA(riga, colColore);
                else
                    imposta(riga, colDescColore, *d);
            } catch (const DbError& e) {
                registra(QStringLiteral("colour %1 not checked: %2").arg(colore, e.message()));
            }
        }
    }

    txtDescArticolo->setText(cella(riga, colDescArticolo));
    txtDescColore->setText(cella(riga, colDescColore));

    const QString articolo = cella(riga, colArticolo).trimmed();
    const bool conColore = !cella(riga, colColore).trimmed().isEmpty();
    // Sizes are loaded only for a row with both article and colour, and only when its article
    // differs from the one the strips show.
    if (!articolo.isEmpty() && conColore) {
        if (articolo != m_articoloStrisce) {
            const TaglieArticolo t = CaricaTaglie(m_g, articolo);
            if (!t.messaggio.isEmpty())
                MessageBox::inform(this, MessageBox::Warning, titoloProgramma(), t.messaggio);
            if (!t.esito) {
                pulisciTaglie();
                // An article without sizes goes; one that could not be looked up stays as typed.
                const bool illeggibile = t.messaggio == m_g.testo(QStringLiteral("Errore connessione database "),
                                                                  QStringLiteral("Connection database error "));
                if (!solaLettura() && !illeggibile)
                    imposta(riga, colArticolo, QString());
                return fine();
            }
            mostraTaglie(t);
            m_articoloStrisce = articolo;
            m_taglieStrisce = t;
        }
        togliTaglieMancanti(riga, m_taglieStrisce);
    } else if (articolo.isEmpty()) {
        pulisciTaglie();
    }

    // Past the total column nothing else is done.
    if (grdDati->colonnaCorrente() > colTotale)
        return fine();
    // On a shown order the quantity and price boxes follow each change of column; the price comes
    // from the cache.
    if (m_g.gOrdineMostrato && colPrec != col) {
        txtQta->setText(QString::number(quantitaRiga(riga)));
        QString messaggio;
        txtPrezzo->setText(formattaNumero(prezzoArticolo(articolo, &messaggio), QStringLiteral("##0.#0")));
    }
    const int ora = grdDati->colonnaCorrente();
    // Entering the first size column jumps to the article's first real size; on a row with no
    // article, moves within the row or on the new-row line go back to the article column.
    if (ora == colPrimaTaglia && !articolo.isEmpty() && !solaLettura())
        grdDati->vaiA(riga, m_g.gPrimaTaglia);
    else if ((stessaRiga || m_modello->rigaNuova(riga)) && articolo.isEmpty() && ora != colArticolo)
        grdDati->vaiA(riga, colArticolo);
    fine();
}

// ---- Keys -------------------------------------------------------------------------------------

void CorpoOrdine::tasto(int key, Qt::KeyboardModifiers modificatori, bool* gestito)
{
    // Keys are tried in this order: F1, Enter, F10, edits in the price column; anything else goes
    // out as tastoGriglia.
    if (key == Qt::Key_F1) {
        *gestito = true;
        if (!solaLettura())
            vaiAllaGriglia();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        *gestito = true;
        // In read-only binding Enter only moves on, without checks or writing.
        if (!solaLettura())
            confermaRiga();
        else
            vaiDopo(grdDati->rigaCorrente(), grdDati->colonnaCorrente());
        return;
    }
    if (key == Qt::Key_F10) {
        *gestito = true;
        if (solaLettura())
            return;
        const int col = grdDati->colonnaCorrente();
        const int riga = grdDati->rigaCorrente();
        if (col == colArticolo) {
            // The zoom globals tell ApriRicercaRiga which row and which lookup it serves.
            m_g.gColonnaZoom = 1;
            m_g.gRigaZoom = riga;
            ApriRicercaRiga(riga, 1);
        } else if (col == colColore) {
            m_g.gColonnaZoom = 2;
            m_g.gRigaZoom = riga;
            if (!cella(riga, colArticolo).trimmed().isEmpty())
                ApriRicercaRiga(riga, 2);
        } else if (!cella(riga, colArticolo).trimmed().isEmpty()) {
            // Elsewhere in the row F10 offers the colours and a choice lands in the colour cell.
            m_g.gColonnaZoom = 2;
            m_g.gRigaZoom = riga;
            ApriRicercaRiga(riga, 2);
        }
        return;
    }
    if (grdDati->colonnaCorrente() == colPrezzo && !solaLettura()) {
        // Backspace, Delete and printable keys without Ctrl are refused on the price; Ctrl
        // combinations still reach the grid.
        const bool modifica = key == Qt::Key_Backspace || key == Qt::Key_Delete
                              || (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde && !(modificatori & Qt::ControlModifier));
        if (modifica) {
            *gestito = true;
            avvisa(m_g, this,
                   QStringLiteral("Non è possibile azzerare o Cancellare il prezzo! Selezionare l'intera riga e premere CANC."),
                   QStringLiteral("Can't delete the price field! Please select the whole row and press CANC key"));
            return;
        }
    }
    emit tastoGriglia(key, modificatori, gestito);
}

void CorpoOrdine::vaiAllaGriglia()
{
    grdDati->setFocus(Qt::OtherFocusReason);
    // The last row wholly on screen: a scrolled grid is no exception.
    grdDati->vaiA(qMax(0, grdDati->righeIntere().second), colArticolo);
}

void CorpoOrdine::mostraEsito(const QString& testo)
{
    lblEsito->setText(testo);
    lblEsito->setVisible(!testo.isEmpty());
}

void CorpoOrdine::vaiDopo(int riga, int col)
{
    // The grid's own Enter: the next cell to the right, then the next row.
    int c = col + 1;
    // Hidden columns are skipped; past the last column the cursor goes to the next row's article
    // column.
    while (c < colonneGriglia && grdDati->isColumnHidden(c))
        ++c;
    if (c < colonneGriglia)
        grdDati->vaiA(riga, c);
    else
        grdDati->vaiA(riga + 1, colArticolo);
}

void CorpoOrdine::confermaRiga()
{
    const int riga = grdDati->rigaCorrente();
    const int col = grdDati->colonnaCorrente();
    // With no current row the working boxes are reset to zero.
    if (riga < 0) {
        txtQta->setText(QStringLiteral("0"));
        txtPrezzo->setText(QStringLiteral("0"));
        return;
    }
    const QString articolo = cella(riga, colArticolo).trimmed();
    if (articolo.isEmpty())
        return;
    // The total is recomputed from the sizes and the price read again before the row is written.
    txtQta->setText(QString::number(quantitaRiga(riga)));
    scriviPrezzo(riga, articolo.toUpper());
    imposta(riga, colTotale, txtQta->text());
    if (!salvaRiga(riga))
        avvisaRigaNonScritta(riga);
    m_dati.moveLast();
    m_modello->aggiornaRiga(riga);
    // After the last size the article has, the next row: also when it has a single size.
    if (col >= colPrimaTaglia && col < colUltimaTaglia + 1 && nomeTaglia(col + 1).isEmpty())
        grdDati->vaiA(riga + 1, colArticolo);
    else if (col > colUltimaTaglia)
        grdDati->vaiA(riga + 1, colArticolo);
    else
        vaiDopo(riga, col);
    // Confirming the row ends any F2 copy in progress.
    CopiaInCorso = false;
}

// ---- Lookups ----------------------------------------------------------------------------------

void CorpoOrdine::tastoDestro(const QPoint& pos)
{
    // The zoom globals are reset on every right click, read-only binding included.
    m_g.gColonnaZoom = 0;
    m_g.gRigaZoom = 0;
    m_g.gValoreZoom.clear();
    if (solaLettura())
        return;
    const int riga = grdDati->rigaCorrente();
    if (riga < 0)
        return;
    // The click's x is taken in content coordinates by adding the horizontal scroll, then matched
    // against the article and colour column widths; the colour lookup needs an article on the row.
    const int x = pos.x() + grdDati->horizontalScrollBar()->value();
    const int w0 = grdDati->columnWidth(colArticolo);
    const int w1 = grdDati->columnWidth(colColore);
    int tipo = 0;
    if (x <= w0)
        tipo = 1;
    else if (x <= w0 + w1 && !cella(riga, colArticolo).trimmed().isEmpty())
        tipo = 2;
    if (tipo == 0)
        return;
    // Only a click over a row opens the lookup; it acts on the current row.
    const int h = grdDati->verticalHeader()->defaultSectionSize();
    // A click below the last row, or with no row height, opens nothing.
    if (h <= 0 || grdDati->rowAt(pos.y()) < 0 || pos.y() / h >= 22)
        return;
    m_g.gColonnaZoom = tipo;
    m_g.gRigaZoom = riga;
    ApriRicercaRiga(riga, tipo);
}

void CorpoOrdine::ApriRicercaRiga(int, int tipo)
{
    grdDati->chiudiEditor();
    // The row comes from gRigaZoom, the current row only when that is negative; the first
    // parameter is not used.
    const int riga = m_g.gRigaZoom >= 0 ? m_g.gRigaZoom : grdDati->rigaCorrente();
    const bool articolo = tipo == 1;
    // The colour lookup is limited to the current row's article.
    const QString articoloRiga = cella(grdDati->rigaCorrente(), colArticolo).trimmed().toUpper();
    const bool scelto = articolo
        ? Ricerca::scegli(m_g, this, QStringLiteral("articolo"), QStringLiteral("  Articoli"), QStringLiteral("Products"),
                          8025, 5355)
        : Ricerca::scegli(m_g, this, QStringLiteral("colori"), QStringLiteral("   Colori"), QStringLiteral("Colors"),
                          8025, 5355, articoloRiga);
    // The window and grid get the focus back after the lookup closes, chosen or not.
    window()->activateWindow();
    grdDati->setFocus(Qt::OtherFocusReason);
    if (!scelto)
        return; // Esc leaves the row as it was
    // Set so the cells written and the cursor move below do not run cambioCella's checks.
    m_inCambio = true;
    if (articolo) {
        imposta(riga, colArticolo, m_g.gValoreZoom);
        imposta(riga, colDescArticolo, m_g.gDescrizioneZoom);
        scriviPrezzo(riga, m_g.gValoreZoom);
        txtDescArticolo->setText(m_g.gDescrizioneZoom);
        const TaglieArticolo t = CaricaTaglie(m_g, m_g.gValoreZoom);
        // An article choice also loads its sizes into the strips and empties sizes it lacks; when
        // the sizes cannot be loaded the strips stay as they were.
        if (t.esito) {
            mostraTaglie(t);
            m_articoloStrisce = m_g.gValoreZoom;
            m_taglieStrisce = t;
            togliTaglieMancanti(riga, t);
        }
    } else {
        const int r = grdDati->rigaCorrente();
        imposta(r, colColore, m_g.gValoreZoom);
        imposta(r, colDescColore, m_g.gDescrizioneZoom);
        txtDescColore->setText(m_g.gDescrizioneZoom);
        // The row now has article and colour: its sizes head the columns at once, as when typed.
        const QString art = cella(r, colArticolo).trimmed();
        if (!art.isEmpty() && art != m_articoloStrisce) {
            const TaglieArticolo t = CaricaTaglie(m_g, art);
            if (t.esito) {
                mostraTaglie(t);
                m_articoloStrisce = art;
                togliTaglieMancanti(r, t);
            }
        }
    }
    // The cursor lands on the column gColonnaZoom names, kept within the grid's columns.
    int destinazione = qBound(0, m_g.gColonnaZoom, colonneGriglia - 1);
    // Landing on the first size column means the article's first real size.
    if (!articolo && destinazione == colPrimaTaglia && !m_articoloStrisce.isEmpty())
        destinazione = m_g.gPrimaTaglia;
    grdDati->vaiA(articolo ? riga : grdDati->rigaCorrente(), destinazione);
    m_inCambio = false;
}
