/*
 * Runs the modal lookup dialog. CaricaZoom reads rows of one kind into g.gRsZoom and
 * g.gZoomTitoli, the FlexGrid shows them, and the agent picks a row; its code and description end
 * up in g.gValoreZoom and g.gDescrizioneZoom. The usual sequence is scegli, which builds the
 * dialog, then prepara, which sets the kind, lays out the controls and loads the first part of the
 * list, then esegui, which centres the dialog and runs exec. Keys are collected from every child
 * through the event filter and acted on by the 50 ms Timer1 tick. A long list is shown from its
 * first kPrimaLettura rows and completed right after, and a generation counter drops completions
 * that belong to an earlier load. In RipetiColori mode the rows are ticked instead of chosen, and
 * confirming passes the ticked colours to RipetiColori.
 */
#include "ui/frmZoom.h"

#include "ui_frmZoom.h"

#include "FlatButton.h"
#include "Veneer.h"
#include "data/Anagrafica.h"
#include "data/Globali.h"
#include "data/RipetiColori.h"
#include "ui/Aspetto.h"
#include "ui/RegistroFinestre.h"
#include "ui/FlexGrid.h"
#include "ui/Lingua.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

// A row's background is also its state. CheckRiga and ripetiColori compare cell colours exactly
// against this value to find the chosen row or the ticked rows.
const QColor frmZoom::coloreEvidenziato(224, 224, 224);
const QColor frmZoom::coloreIntestazione(175, 175, 128);
const QColor frmZoom::coloreTestoColonna(125, 125, 79);
// Marks the colour being repeated. CheckRiga refuses to tick a row that has this background.
const QColor frmZoom::coloreSorgente(216, 179, 179);

namespace {

// Rounds to the nearest pixel by adding 0.5 before truncating; for example, 36.6 pixels becomes
// 37. This rounding holds for non-negative sizes.
int px(int twips)
{
    return static_cast<int>(Veneer::twipsToPixels(twips) + 0.5);
}

// Keys the polling timer looks at; everything else is left to the widgets.
bool tastoSorvegliato(int key)
{
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
        return true;
    default:
        return false;
    }
}

void vestiPulsante(FlatButton* b)
{
    Aspetto::preparaBottone(b, Aspetto::intestazione);
}

// The lower-cased Italian headings that prepara accepts directly as a kind key. Any other heading
// makes it derive the key from the kind instead.
const QStringList& chiaviNote()
{
    static const QStringList k{QStringLiteral("ditta"),    QStringLiteral("agente"),   QStringLiteral("stagione"),
                               QStringLiteral("clienti"),  QStringLiteral("listino"),  QStringLiteral("consegna"),
                               QStringLiteral("articoli"), QStringLiteral("colori")};
    return k;
}

} // namespace

// The registry is the one passed in, or else the one found from the parent's window chain. It may
// be null for a dialog made outside the program's registry.
frmZoom::frmZoom(Globali& glob, QWidget* parent, RegistroFinestre* registro)
    : QDialog(parent), g(glob), m_registro(registro ? registro : RegistroFinestre::di(parent)), ui(std::make_unique<Ui::frmZoom>()), Timer1(new QTimer(this))
{
    ui->setupUi(this);
    // The heading strip is the title bar: no system frame.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    // scegli creates the dialog on the stack, so deleting it on close would destroy an object the
    // function still owns.
    setAttribute(Qt::WA_DeleteOnClose, false);

    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Keys tapped and released between two ticks are still counted, through m_tastiPremuti, so a
    // short interval only sets how quickly the dialog reacts.
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &frmZoom::tick);

    setStyleSheet(QStringLiteral(
        "QDialog#frmZoom { background: rgb(247,246,240); }"
        "QLabel#lblIntestazione { background: rgb(175,175,128); }"
        "QFrame#Shape1 { border: 1px solid rgb(125,125,79); background: transparent; }"
        "QLabel#lblTestata, QLabel#lblTestataIN { color: white; font-weight: 600; }"
        "QLabel#Label1, QLabel#Label2 { color: rgb(92,92,56); background: transparent; }"
        "QLineEdit#txtCodice { color: rgb(40,40,35); }"));
    QFont f = ui->lblTestata->font();
    f.setPointSizeF(f.pointSizeF() + 2);
    ui->lblTestata->setFont(f);
    ui->lblTestataIN->setFont(f);
    // Presses on the heading texts reach the strip under them, which drags the dialog.
    ui->lblTestata->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->lblTestataIN->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->lblIntestazione->installEventFilter(this);

    vestiPulsante(ui->cmdInviaZoom);
    vestiPulsante(ui->cmdEsciZoom);
    connect(ui->cmdInviaZoom, &FlatButton::Click, this, &frmZoom::conferma);
    connect(ui->cmdEsciZoom, &FlatButton::Click, this, &frmZoom::esci);
    connect(ui->cmdInviaZoom, &FlatButton::MouseMove, this,
            [this](short&, short&, float&, float&) { ui->cmdEsciZoom->Refresh(); });
    connect(ui->cmdEsciZoom, &FlatButton::MouseMove, this,
            [this](short&, short&, float&, float&) { ui->cmdInviaZoom->Refresh(); });

    FlexGrid* grid = ui->flxGridZoom;
    connect(grid, &FlexGrid::mouseDown, this, &frmZoom::grigliaMouseDown);
    // In colour mode the press has already toggled the tick, and in browsing mode there is nothing
    // to confirm, so a double click confirms only in neither case.
    connect(grid, &FlexGrid::dblClick, this, [this] {
        if (!coloriRipetuti() && !consultazione())
            conferma();
    });
    connect(grid, &FlexGrid::gotFocus, this, [this] { m_grigliaFocus = true; });
    // Leaving the grid ends a typed-letter search, so typing after coming back starts a new one.
    connect(grid, &FlexGrid::lostFocus, this, [this] {
        m_grigliaFocus = false;
        m_digitato.clear();
    });
    // The list follows the search box as the agent types, once the keys pause; Enter acts at once.
    m_pausa = new QTimer(this);
    m_pausa->setSingleShot(true);
    m_pausa->setInterval(kPausaRicerca);
    connect(m_pausa, &QTimer::timeout, this, &frmZoom::cercaDigitato);
    // textEdited is not emitted for setText calls, so the texts that CheckRiga and digita write
    // into the box do not restart the pause.
    connect(ui->txtCodice, &QLineEdit::textEdited, this, [this] {
        if (!coloriRipetuti() && conFiltro())
            m_pausa->start();
    });
    connect(ui->txtCodice, &QLineEdit::returnPressed, this, &frmZoom::invioRicerca);

    // Key state is gathered from every control of the dialog, whichever has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != ui->lblIntestazione)
            w->installEventFilter(this);

    // The caption stays hidden until mostraDidascalia shows it, and the English heading stays
    // hidden until prepara finds that English is in force.
    ui->Label2->hide();
    ui->lblTestataIN->hide();

    // The one lookup dialog of the run: it takes the place of a hidden one loaded earlier.
    if (m_registro) {
        // The earlier window is fetched before registering, because afterwards caricata would
        // return this dialog. Only a hidden earlier window is deleted.
        QWidget* prima = m_registro->caricata(QStringLiteral("frmZoom"));
        m_registro->registra(QStringLiteral("frmZoom"), this);
        if (prima && prima != this && !prima->isVisible())
            prima->deleteLater();
    }
    // Through the registry, the frmZoom scope also sets the archive window's texts. Without a
    // registry, only this dialog gets its English texts.
    if (g.inglese()) {
        if (m_registro)
            ImpostaLingua(m_registro, QStringLiteral("frmZoom"));
        else
            applicaTesti(this);
    }
}

frmZoom::~frmZoom()
{
    Timer1->stop();
    // The children are destroyed after this body has run: they must not call back into it.
    ui->flxGridZoom->disconnect(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
    // done also reports the close. This call covers a dialog that is destroyed without ever going
    // through done.
    if (m_registro)
        m_registro->chiusa(this);
}

// Both timers stop before the dialog closes, so no tick and no pending search runs on a closed
// dialog.
void frmZoom::done(int result)
{
    Timer1->stop();
    m_pausa->stop();
    QDialog::done(result);
    if (m_registro)
        m_registro->chiusa(this);
}

// The dialog is built without a registry argument, so it finds the registry through the opener. It
// lives only for the duration of this call.
bool frmZoom::scegli(Globali& g, QWidget* opener, const QString& kind, const QString& titoloIt,
                     const QString& titoloEn, int larghezzaTwips, int altezzaTwips, Modo modo,
                     const QString& articolo, RichiestaColori* colori)
{
    frmZoom dlg(g, opener);
    dlg.prepara(kind, titoloIt, titoloEn, larghezzaTwips, altezzaTwips, modo, articolo, colori);
    return dlg.esegui();
}

// m_colori points either at the caller's request or at the dialog's own m_senzaRiga, so the rest
// of the code never sees it null.
void frmZoom::prepara(const QString& kind, const QString& titoloIt, const QString& titoloEn, int larghezzaTwips,
                      int altezzaTwips, Modo modo, const QString& articolo, RichiestaColori* colori)
{
    m_modo = modo;
    m_colori = colori ? colori : &m_senzaRiga;
    m_tipo = kind.trimmed().toLower();
    m_articolo = articolo;
    // In colour mode with no article given, the request's source article is used instead.
    if (m_articolo.trimmed().isEmpty() && m_modo == Modo::RipetiColori)
        m_articolo = m_colori->gArticoloSorgente;
    m_articolo = m_articolo.trimmed();

    ui->lblTestata->setText(titoloIt);
    if (g.inglese()) {
        ui->lblTestata->hide();
        ui->lblTestataIN->show();
        ui->lblTestataIN->setText(titoloEn);
    } else {
        ui->lblTestataIN->hide();
        ui->lblTestata->show();
    }
    // The kind key is the Italian heading; an opener with another heading falls back on its kind.
    m_chiave = ui->lblTestata->text().trimmed().toLower();
    // For example, a heading such as "Elenco clienti" is not a known key, so the kind "cliente"
    // supplies the key "clienti". An unknown kind is used as the key unchanged.
    if (!chiaviNote().contains(m_chiave)) {
        if (m_tipo == QLatin1String("agenti"))
            m_chiave = QStringLiteral("agente");
        else if (m_tipo == QLatin1String("articolo"))
            m_chiave = QStringLiteral("articoli");
        else if (m_tipo == QLatin1String("colore"))
            m_chiave = QStringLiteral("colori");
        else if (m_tipo == QLatin1String("cliente"))
            m_chiave = QStringLiteral("clienti");
        else
            m_chiave = m_tipo;
    }

    m_colonnaScelta = false;
    m_cercatoValido = false;
    m_ordineRicercaFissato = false;
    // Sizes are raised to at least 3000 by 2500 twips, so the fixed layout of ImpostaZoom has room
    // to fit.
    m_larghezzaTwips = std::max(larghezzaTwips, 3000);
    m_altezzaTwips = std::max(altezzaTwips, 2500);
    // The layout comes before the load, because RiempiGrigliaZoom sizes the columns from the
    // grid's current width.
    ImpostaZoom();
    m_colonna = 0;
    // Column -1 keeps the default order, and through CheckRiga it puts the first row's
    // description, not its code, into the search box.
    carica(m_tipo, -1, QString());
}

// Places every control in twips converted to pixels: a 555-twip heading strip, two buttons on its
// right, the search row, the grid, and the bottom caption lines. It also resets the caption state
// so that mostraDidascalia can shrink the grid again.
void frmZoom::ImpostaZoom()
{
    const int w = px(m_larghezzaTwips);
    const int h = px(m_altezzaTwips);
    setFixedSize(w, h);
    ui->Label2->hide();
    m_didascalia = false;

    const int striscia = px(555);
    ui->lblIntestazione->setGeometry(0, 0, w, striscia);
    ui->Shape1->setGeometry(0, 0, w, striscia);
    const int bw = px(1500), bh = px(405), by = px(75);
    // Exit sits against the right edge and Confirm sits just to its left. The title takes whatever
    // width is left before them, never less than zero.
    ui->cmdEsciZoom->setGeometry(w - px(120) - bw, by, bw, bh);
    ui->cmdInviaZoom->setGeometry(w - 2 * (px(120) + bw), by, bw, bh);
    ui->lblTestata->setGeometry(px(120), by, std::max(0, w - 2 * (px(120) + bw) - px(240)), bh);
    ui->lblTestataIN->setGeometry(ui->lblTestata->geometry());
    vestiPulsante(ui->cmdInviaZoom);
    vestiPulsante(ui->cmdEsciZoom);

    const int riga = px(660), alta = px(345);
    ui->txtCodice->setGeometry(px(110), riga, w - px(220), alta);
    // The two options share the search box's row. showEvent shows either the box or the options,
    // never both.
    ui->Option1->setGeometry(px(110), riga, px(3300), alta);
    ui->Option2->setGeometry(px(110) + px(3400), riga, px(4200), alta);

    const int top = px(1110);
    const bool colori = m_modo == Modo::RipetiColori;
    // Colour mode leaves 300 twips below the grid for Label1, other modes leave 120. The grid is
    // never shorter than 600 twips.
    ui->flxGridZoom->setGeometry(px(110), top, w - px(220), std::max(px(600), h - top - px(colori ? 300 : 120)));
    ui->Label1->setGeometry(px(110), h - px(300), w - px(220), px(285));
    ui->Label2->setGeometry(ui->Label1->geometry());
}

void frmZoom::mostraDidascalia(const QString& testo)
{
    ui->Label2->setText(testo);
    ui->Label2->setToolTip(testo);
    ui->Label2->show();
    // m_didascalia makes sure the grid is shortened only once per layout, however many captions
    // are shown.
    if (!m_didascalia) {
        // Room under the list for the caption line.
        QRect r = ui->flxGridZoom->geometry();
        r.setHeight(std::max(px(600), height() - r.top() - px(300)));
        ui->flxGridZoom->setGeometry(r);
        m_didascalia = true;
    }
}

bool frmZoom::esegui()
{
    // The dialog is centred on the opener's window when that window is visible, and otherwise on
    // the available area of the primary screen.
    QWidget* opener = parentWidget() ? parentWidget()->window() : nullptr;
    QRect centro;
    if (opener && opener->isVisible())
        centro = opener->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        centro = s->availableGeometry();
    if (centro.isValid())
        move(centro.center() - QPoint(width() / 2, height() / 2));
    // The result is reset before exec. Only conferma and ripetiColori set it back to true.
    m_confermato = false;
    exec();
    Timer1->stop();
    return m_confermato;
}

void frmZoom::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const bool colori = m_modo == Modo::RipetiColori;
    ui->cmdInviaZoom->show();
    ui->txtCodice->setVisible(!colori);
    ui->Option1->setVisible(colori);
    ui->Option2->setVisible(colori);
    ui->Label1->setVisible(colori);
    if (colori)
        ui->Option1->setChecked(true);
    // Browsing only: nothing to confirm.
    if (consultazione())
        ui->cmdInviaZoom->hide();
    // Keys held or tapped before the dialog appeared must not count on the first tick.
    m_tastiGiu.clear();
    m_tastiPremuti.clear();
    m_grigliaFocus = ui->flxGridZoom->hasFocus();
    ui->flxGridZoom->setFocus(Qt::ActiveWindowFocusReason);
    Timer1->start();
}

bool frmZoom::coloriRipetuti() const
{
    return m_modo == Modo::RipetiColori;
}

// Maps the kind key back to the kind name that CaricaZoom expects. For example, "articoli" becomes
// "articolo", and "colori" becomes "colore" for searches but stays "colori" for reordering.
QString frmZoom::tipoRicerca(bool perRicerca) const
{
    if (m_chiave == QLatin1String("agente"))
        return QStringLiteral("agenti");
    if (m_chiave == QLatin1String("articoli"))
        return QStringLiteral("articolo");
    if (m_chiave == QLatin1String("colori"))
        return perRicerca ? QStringLiteral("colore") : QStringLiteral("colori");
    return m_chiave;
}

// ---- The list ---------------------------------------------------------------------------------

void frmZoom::carica(const QString& kind, int column, const QString& filter)
{
    QString messaggio;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The direction is read before the load, which may flip g.gOrdineAsc. completaLista needs the
    // direction the first part was read in.
    const bool asc = g.gOrdineAsc;
    // Ticks of colour repeat live in the rows: that list is read whole.
    const bool ok = CaricaZoom(g, kind, column, filter, m_articolo, &messaggio, coloriRipetuti() ? 0 : kPrimaLettura);
    QApplication::restoreOverrideCursor();
    // Every load bumps the generation, so a completion still pending from an earlier load finds a
    // different number and does nothing.
    const int generazione = ++m_generazione;
    // The list counts as partial only when the first read reached the limit. Colour lists are read
    // without a limit, so they are never partial.
    m_parziale = ok && !coloriRipetuti() && g.gRsZoom.recordCount() >= kPrimaLettura;
    if (m_parziale) {
        m_caricoTipo = kind;
        m_caricoColonna = column;
        m_caricoFiltro = filter;
        m_caricoAsc = asc;
        // The zero-delay timer lets the first part be painted and the event loop run before the
        // full read starts.
        QTimer::singleShot(0, this, [this, generazione] { completaLista(generazione); });
    }
    if (!ok) {
        if (!messaggio.isEmpty())
            MessageBox::inform(this, MessageBox::Critical, titoloProgramma(), messaggio);
        // The list stays as it was; a list never filled shows its headings, so the dialog can still
        // be left or confirmed (which then says there is nothing to choose).
        if (ui->flxGridZoom->cols() == 0) {
            const ZoomLayout lay = layoutZoom(kind, g.inglese());
            ui->flxGridZoom->fill(lay.titoli, {});
            segnaColonna(m_colonna);
            CheckRiga(0, 0, column);
        }
        return;
    }
    RiempiGrigliaZoom(column);
}

void frmZoom::completaLista(int generazione)
{
    // The completion is dropped if the list has been reloaded since, or if it has already been
    // completed.
    if (!m_parziale || generazione != m_generazione)
        return;
    m_parziale = false;
    // The same query without the limit, in the same direction as the first part.
    const bool dopo = g.gOrdineAsc;
    g.gOrdineAsc = m_caricoAsc;
    const bool ok = CaricaZoom(g, m_caricoTipo, m_caricoColonna, m_caricoFiltro, m_articolo, nullptr);
    g.gOrdineAsc = dopo;
    if (!ok)
        return;
    FlexGrid* grid = ui->flxGridZoom;
    const int riga = grid->row();
    const int col = grid->col();
    // Widths are saved before the refill, because fillRecords resets the grid.
    QVector<int> larghezze(grid->cols());
    for (int c = 0; c < grid->cols(); ++c)
        larghezze[c] = grid->colWidth(c);
    grid->setUpdatesEnabled(false);
    grid->fillRecords(g.gZoomTitoli, g.gRsZoom);
    // The columns keep the widths the agent has been looking at.
    for (int c = 0; c < grid->cols() && c < larghezze.size(); ++c)
        grid->setColWidth(c, larghezze[c]);
    segnaColonna(m_colonna);
    // The current row is restored only if it still exists. m_tieniTesto keeps CheckRiga from
    // overwriting what the agent may be typing in the box.
    if (riga >= 1 && riga < grid->rows()) {
        grid->setRow(riga);
        grid->setCol(std::max(0, col));
        m_tieniTesto = true;
        CheckRiga(0, 0, std::max(0, col));
        m_tieniTesto = false;
    }
    grid->setUpdatesEnabled(true);
}

void frmZoom::RiempiGrigliaZoom(int column)
{
    FlexGrid* grid = ui->flxGridZoom;
    const Recordset& rs = g.gRsZoom;
    const QStringList& titoli = g.gZoomTitoli;
    const int cols = int(titoli.size());
    const int n = rs.recordCount();

    grid->setUpdatesEnabled(false);
    // The grid reads the rows as it paints them: a long list costs no text per cell up front.
    grid->fillRecords(titoli, rs);

    // The columns share what the grid shows, without a horizontal bar: those that can be whole
    // are, the others by the kind's percentages (what still does not fit shows in a tooltip).
    int larghezza = grid->width() - 2 * grid->frameWidth();
    // Counts the data rows that fit below the heading. If there are more records than that, a
    // vertical bar will appear, so its width is taken out; for example, 280 spare pixels at 20 per
    // row fit 14 rows, and 15 records take the bar's width away.
    const int visibili = (grid->height() - grid->horizontalHeader()->height()) / std::max(1, grid->rowHeightPx());
    if (n > visibili)
        larghezza -= grid->verticalScrollBar()->sizeHint().width();
    grid->fitColumns(g.gZoomLarghezze, larghezza);

    // The source colour is matched against column 0 trimmed and ignoring case, and its row gets
    // the colour that blocks ticking.
    if (coloriRipetuti()) {
        const QString sorgente = m_colori->gColoreSorgente.trimmed().toUpper();
        for (int i = 1; i <= n; ++i)
            if (grid->textMatrix(i, 0).trimmed().toUpper() == sorgente)
                grid->setRowBackColor(i, coloreSorgente);
    }
    // A column chosen in an earlier list may not exist in the new headings, in which case the
    // first column is used.
    if (m_colonna >= cols)
        m_colonna = 0;
    segnaColonna(m_colonna);
    // In colour mode a highlighted row means a ticked row, so the list starts with nothing
    // highlighted.
    if (!coloriRipetuti()) {
        if (grid->rows() > 1)
            grid->setRow(1);
        CheckRiga(0, 0, column);
    }
    grid->setUpdatesEnabled(true);
}

// Syncs the highlight and the pending choice with the grid's current row. In normal mode exactly
// one row ends up highlighted; in colour mode the current row's tick is toggled. column -1 means
// column 0 with the description in the box; any other column puts that cell's text in the box.
void frmZoom::CheckRiga(float /*x*/, float /*y*/, int column)
{
    FlexGrid* grid = ui->flxGridZoom;
    const int r = grid->row();
    const int rows = grid->rows();
    if (!coloriRipetuti()) {
        // Only rows that have exactly the highlight colour are reset, so the source row and other
        // colours are kept.
        for (int i = 1; i < rows; ++i)
            if (i != r && grid->cellBackColor(i, 0) == coloreEvidenziato)
                grid->setRowBackColor(i, Qt::white);
        if (r >= 1)
            grid->setRowBackColor(r, coloreEvidenziato);
    } else if (r >= 1 && grid->cellBackColor(r, 0) != coloreSorgente) {
        // A tick toggles; the colour being repeated cannot be ticked.
        grid->setRowBackColor(r, grid->cellBackColor(r, 0) == coloreEvidenziato ? QColor(Qt::white)
                                                                                 : coloreEvidenziato);
    }
    grid->setRow(r);
    if (column == -1)
        grid->setCol(0);
    // The code is taken trimmed, while the description is kept as it is. conferma tests the
    // description for emptiness.
    g.gValoreZoom = grid->textMatrix(r, 0).trimmed();
    g.gDescrizioneZoom = grid->textMatrix(r, 1);
    if (column != -1)
        grid->setCol(column);
    // With no data row, the box and both globals are cleared, so conferma finds nothing chosen.
    if (r != 0 && rows > 1) {
        if (!m_tieniTesto)
            ui->txtCodice->setText(column == -1 ? grid->textMatrix(r, 1) : grid->text());
    } else {
        if (!m_tieniTesto)
            ui->txtCodice->clear();
        g.gValoreZoom.clear();
        g.gDescrizioneZoom.clear();
    }
}

// The marked heading is white with coloreTestoColonna text, and the others use the reverse. A
// negative column marks no heading and leaves m_colonna unchanged.
void frmZoom::segnaColonna(int column)
{
    FlexGrid* grid = ui->flxGridZoom;
    for (int c = 0; c < grid->cols(); ++c) {
        const bool corrente = c == column;
        grid->setCellBackColor(0, c, corrente ? QColor(Qt::white) : coloreIntestazione);
        grid->setCellForeColor(0, c, corrente ? coloreTestoColonna : QColor(Qt::white));
    }
    if (column >= 0)
        m_colonna = column;
}

void frmZoom::riordina(int column)
{
    // A column outside the headings is ignored. A valid one reloads the whole list, without a
    // filter, ordered by that column.
    if (column < 0 || column >= ui->flxGridZoom->cols())
        return;
    segnaColonna(column);
    carica(tipoRicerca(false), column, QString());
}

void frmZoom::scegliColonna(int column)
{
    m_colonnaScelta = true;
    segnaColonna(column);
}

// Text made only of digits picks column 0 (the code), and anything else picks column 1 when there
// are at least two columns. For example, "0123" gives 0, while "rossi" and "12a" give 1. Empty
// text gives 1 with two or more columns, and 0 otherwise.
int frmZoom::colonnaPerTesto(const QString& testo, int colonne)
{
    const QString t = testo.trimmed();
    bool cifre = !t.isEmpty();
    for (const QChar ch : t)
        cifre = cifre && ch.isDigit();
    return cifre || colonne < 2 ? 0 : 1;
}

bool frmZoom::conFiltro() const
{
    // Kinds whose layout has no filter are not searched while typing; Enter still searches them.
    return layoutZoom(tipoRicerca(true), g.inglese()).filtro;
}

void frmZoom::cerca()
{
    if (coloriRipetuti())
        return;
    const QString testo = ui->txtCodice->text().trimmed();
    // Until the agent picks a column, what is typed picks it; the marked heading shows where.
    if (!m_colonnaScelta && !testo.isEmpty())
        segnaColonna(colonnaPerTesto(testo, ui->flxGridZoom->cols()));
    // The filter is lower-cased. m_cercato keeps the box text untrimmed, so the same text is not
    // searched twice.
    carica(tipoRicerca(true), m_colonna, testo.toLower());
    m_cercato = ui->txtCodice->text();
    m_cercatoValido = true;
}

void frmZoom::cercaDigitato()
{
    m_pausa->stop();
    if (coloriRipetuti() || !conFiltro())
        return;
    // The pause ran out on text that has already been searched, for example after Enter searched
    // it.
    if (m_cercatoValido && m_cercato == ui->txtCodice->text())
        return;
    // Every search flips the order; the searches of one typing keep the direction of the first.
    if (!m_ordineRicercaFissato) {
        m_ordineRicerca = g.gOrdineAsc;
        m_ordineRicercaFissato = true;
    } else {
        g.gOrdineAsc = m_ordineRicerca;
    }
    // The box belongs to the agent while they type, so the row found must not replace its text.
    m_tieniTesto = true;
    cerca();
    m_tieniTesto = false;
}

void frmZoom::invioRicerca()
{
    if (coloriRipetuti())
        return;
    m_pausa->stop();
    const QString testo = ui->txtCodice->text();
    // A search is run only if the box changed since the last one, in the direction fixed for this
    // typing, if there is one.
    if (!m_cercatoValido || m_cercato != testo) {
        if (m_ordineRicercaFissato)
            g.gOrdineAsc = m_ordineRicerca;
        m_tieniTesto = true;
        cerca();
        m_tieniTesto = false;
    }
    // Enter ends the typing, so the next search takes a new direction.
    m_ordineRicercaFissato = false;
    FlexGrid* grid = ui->flxGridZoom;
    const int trovate = grid->rows() - 1;
    if (trovate <= 0) {
        MessageBox::inform(this, MessageBox::Information, titoloProgramma(),
                           g.testo(QStringLiteral("Nessun elemento trovato per \"%1\".").arg(testo.trimmed()),
                                   QStringLiteral("Nothing found for \"%1\".").arg(testo.trimmed())));
        ui->txtCodice->setFocus(Qt::OtherFocusReason);
        return;
    }
    grid->setRow(1);
    CheckRiga(0, 0, m_colonna);
    // Exactly one match is confirmed at once. No match shows a message and puts the focus back in
    // the box.
    if (trovate == 1) {
        conferma();
        return;
    }
    grid->setFocus(Qt::OtherFocusReason);
}

// ---- Mouse ------------------------------------------------------------------------------------

void frmZoom::grigliaMouseDown(Qt::MouseButton button, const QPoint& /*pos*/, int row, int col)
{
    if (coloriRipetuti()) {
        // The grid has already made the row under the pointer current.
        if (row >= 1)
            CheckRiga(0, 0, 0);
        return;
    }
    // Only a left press on a column counts. col is -1 to the right of the last column.
    if (button != Qt::LeftButton || col < 0)
        return;
    m_colonnaScelta = true;
    m_ordineRicercaFissato = false;
    // A press on the heading reorders by that column. A press on a data row marks its column and
    // makes the row the choice.
    if (row == 0) {
        riordina(col);
        return;
    }
    segnaColonna(col);
    CheckRiga(0, 0, col);
}

// ---- Keyboard ---------------------------------------------------------------------------------

void frmZoom::tastoGiu(int key, bool autoRepeat)
{
    if (!tastoSorvegliato(key))
        return;
    // m_tastiGiu holds the keys that are currently down. m_tastiPremuti counts fresh presses since
    // the last tick, and auto-repeat does not add to it.
    m_tastiGiu.insert(key);
    if (!autoRepeat)
        ++m_tastiPremuti[key];
}

void frmZoom::tastoSu(int key, bool autoRepeat)
{
    // Auto-repeat sends release events while the key is still held, so only a real release drops
    // the key.
    if (!autoRepeat)
        m_tastiGiu.remove(key);
}

bool frmZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->lblIntestazione) {
        // Dragging the heading strip moves the dialog.
        const QEvent::Type t = event->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
            return QDialog::eventFilter(watched, event);
        auto* me = static_cast<QMouseEvent*>(event);
        switch (t) {
        case QEvent::MouseButtonPress:
            if (me->button() == Qt::LeftButton) {
                m_trascinando = true;
                // m_trascina is the offset between the pointer and the dialog's corner. Each move
                // keeps that offset constant.
                m_trascina = me->globalPosition().toPoint() - pos();
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (m_trascinando && (me->buttons() & Qt::LeftButton)) {
                move(me->globalPosition().toPoint() - m_trascina);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            m_trascinando = false;
            break;
        default:
            break;
        }
        return QDialog::eventFilter(watched, event);
    }

    // Every key on every child is recorded for the tick, whether or not that child then handles
    // it.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress)
            tastoGiu(ke->key(), ke->isAutoRepeat());
        else
            tastoSu(ke->key(), ke->isAutoRepeat());

        if (watched == ui->flxGridZoom && event->type() == QEvent::KeyPress) {
            if (digita(ke))
                return true;
            switch (ke->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // A held Enter does not confirm again. Enter is consumed even when nothing is
                // confirmed.
                if (!consultazione() && !ke->isAutoRepeat())
                    conferma();
                return true;
            // In a list, Home and End go to the first and the last row.
            case Qt::Key_Home:
            case Qt::Key_End:
                if (ui->flxGridZoom->rows() > 1)
                    ui->flxGridZoom->setRow(ke->key() == Qt::Key_Home ? 1 : ui->flxGridZoom->rows() - 1);
                return true;
            // Columns move and Space acts through the polling, not through the grid itself.
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Space:
                return true;
            default:
                break;
            }
        }
        // Releases of the keys whose presses were kept from the grid are kept from it too.
        if (watched == ui->flxGridZoom && event->type() == QEvent::KeyRelease)
            return ke->key() == Qt::Key_Left || ke->key() == Qt::Key_Right || ke->key() == Qt::Key_Space;
    }
    return QDialog::eventFilter(watched, event);
}

bool frmZoom::digita(const QKeyEvent* ke)
{
    // Letters typed on the list search it, as the search box and Enter do: those typed in one go
    // (less than a second apart) make the start searched for, Backspace takes the last one back.
    constexpr qint64 kPausa = 1000;
    if (coloriRipetuti())
        return false;
    bool nuova = false;
    // Backspace on an empty word is not handled here: its text is not printable, so the word is
    // cleared and the grid gets the key.
    if (ke->key() == Qt::Key_Backspace && !m_digitato.isEmpty()) {
        m_digitato.chop(1);
    } else {
        const QString t = ke->text();
        bool lettere = !t.isEmpty() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        for (const QChar ch : t)
            lettere = lettere && ch.isPrint() && !ch.isSpace(); // Space orders the list
        if (!lettere) {
            m_digitato.clear();
            return false;
        }
        // A gap of more than 1000 ms starts a new word. For example, "r" then "o" half a second
        // apart searches "ro", while an "m" 1.5 s later searches "m".
        if (!m_ultimoTasto.isValid() || m_ultimoTasto.elapsed() > kPausa)
            m_digitato.clear();
        nuova = m_digitato.isEmpty();
        m_digitato += t;
    }
    // Every search flips the order; the letters of one go are one search, in one order.
    if (nuova)
        m_ordineDigitato = g.gOrdineAsc;
    else
        g.gOrdineAsc = m_ordineDigitato;
    m_ultimoTasto.start();
    // cerca reads the box, so the word has to be put there before searching.
    ui->txtCodice->setText(m_digitato);
    cerca();
    // The box keeps what was typed, not the text of the row found.
    ui->txtCodice->setText(m_digitato);
    return true;
}

void frmZoom::keyPressEvent(QKeyEvent* event)
{
    // Esc is handled by the polling like the other keys.
    tastoGiu(event->key(), event->isAutoRepeat());
    // QDialog would reject the dialog at once on Esc, so Esc is left for the tick to handle.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void frmZoom::keyReleaseEvent(QKeyEvent* event)
{
    tastoSu(event->key(), event->isAutoRepeat());
    QDialog::keyReleaseEvent(event);
}

void frmZoom::tick()
{
    // A key counts while it is held, and once for each tap that came and went between two ticks.
    const QHash<int, int> premuti = std::exchange(m_tastiPremuti, {});
    // A key tapped twice and released between ticks counts 2. A key held with no new press counts
    // 1 on each tick.
    auto volte = [&](int k) { return std::max(premuti.value(k), m_tastiGiu.contains(k) ? 1 : 0); };

    // Esc is acted on first, and whichever control has the focus.
    if (volte(Qt::Key_Escape) > 0) {
        esci();
        return;
    }
    // All other keys act only while the grid has the focus, so arrows and Space typed in the
    // search box do not move the list.
    if (!m_grigliaFocus)
        return;
    FlexGrid* grid = ui->flxGridZoom;

    if (coloriRipetuti()) {
        // A toggle repeated by a held key would leave the outcome to the tick: one per press.
        for (int i = premuti.value(Qt::Key_Space); i > 0; --i)
            CheckRiga(0, 0, 0);
        return;
    }
    // Moves stop at the first and the last column, even if more presses were counted.
    for (int i = volte(Qt::Key_Left); i > 0 && m_colonna > 0; --i) {
        scegliColonna(m_colonna - 1);
        CheckRiga(0, 0, m_colonna);
    }
    for (int i = volte(Qt::Key_Right); i > 0 && m_colonna < grid->cols() - 1; --i) {
        scegliColonna(m_colonna + 1);
        CheckRiga(0, 0, m_colonna);
    }
    // The grid has moved its row already; the highlight and the pending choice follow it.
    for (int k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End})
        if (volte(k) > 0) {
            CheckRiga(0, 0, m_colonna);
            break;
        }
    // Ordering alternates: a held Space would flip it on every tick, so one per press.
    for (int i = premuti.value(Qt::Key_Space); i > 0; --i) {
        m_colonnaScelta = true;
        m_ordineRicercaFissato = false;
        riordina(m_colonna);
    }
}

// ---- Confirmation -----------------------------------------------------------------------------

void frmZoom::conferma()
{
    // In colour mode the dialog always accepts. m_confermato, set by ripetiColori, tells whether
    // any rows were changed.
    if (coloriRipetuti()) {
        ripetiColori();
        QCoreApplication::processEvents();
        Timer1->stop();
        accept();
        return;
    }
    if (consultazione())
        return;
    FlexGrid* grid = ui->flxGridZoom;
    // Confirming needs a current data row. Otherwise the warning is shown and the dialog stays
    // open.
    if (grid->row() == 0 || grid->rows() <= 1) {
        MessageBox::inform(this, MessageBox::Warning, titoloProgramma(),
                           g.testo(QStringLiteral("Dato non valido! Premere Esci per tornare alla finestra principale. "),
                                   QStringLiteral("Invalid data! Please press Exit to resume main window. ")));
        return;
    }

    struct Avviso { const char* chiave; const char* it; const char* en; };
    static const Avviso avvisi[] = {
        {"ditta", "Non è stato selezionato una ditta valida", "No valid Enterprise has been choosen"},
        {"agente", "Non è stato selezionato un'Agente valido", "No valid Agent has been choosen"},
        {"stagione", "Non è stato selezionato una Stagione valida", "No valid Season has been choosen"},
        {"consegna", "Non è stato selezionato una Data Consegna valida", "No valid Delivery Date has been choosen"},
        {"listino", "Non è stato selezionato un Listino valido", "No valid Price List has been choosen"},
        {"clienti", "Non è stato selezionato un Cliente valido", "No valid Customer has been choosen"},
    };
    bool scelto = true;
    // For kinds that require a choice, an empty description shows the warning, and the dialog then
    // closes as rejected.
    for (const Avviso& a : avvisi) {
        if (m_chiave != QLatin1String(a.chiave))
            continue;
        if (g.gDescrizioneZoom.isEmpty()) {
            MessageBox::inform(this, MessageBox::Warning, titoloProgramma(),
                               g.testo(QString::fromUtf8(a.it), QString::fromUtf8(a.en)));
            scelto = false;
        }
    }
    // A failed size check keeps the dialog open, so the agent can choose again.
    if (m_chiave == QLatin1String("articoli")) {
        // An article without sizes cannot go into a row: say why and let the agent choose again.
        const TaglieArticolo taglie = CaricaTaglie(g, g.gValoreZoom);
        if (!taglie.esito) {
            if (!taglie.messaggio.isEmpty())
                MessageBox::inform(this, MessageBox::Warning, titoloProgramma(), taglie.messaggio);
            return;
        }
    }
    m_confermato = scelto;
    // The order flag is reset before closing, so the next list starts from the same direction.
    g.gOrdineAsc = false;
    Timer1->stop();
    done(scelto ? QDialog::Accepted : QDialog::Rejected);
}

void frmZoom::ripetiColori()
{
    FlexGrid* grid = ui->flxGridZoom;
    m_colori->gColoriScelti.clear();
    // Each ticked row gives its code and its description, both trimmed. With no tick, nothing is
    // repeated and m_confermato keeps its value.
    for (int i = 1; i < grid->rows(); ++i)
        if (grid->cellBackColor(i, 0) == coloreEvidenziato)
            m_colori->gColoriScelti.append({grid->textMatrix(i, 0).trimmed(), grid->textMatrix(i, 1).trimmed()});
    if (m_colori->gColoriScelti.isEmpty())
        return;
    // The first option's state is passed to RipetiColori as its flag. A failure shows
    // RipetiColori's message and leaves m_confermato as it was.
    const EsitoRipetiColori esito = RipetiColori(g, *m_colori, ui->Option1->isChecked());
    if (!esito.ok) {
        MessageBox::inform(this, MessageBox::Critical, titoloProgramma(), esito.messaggio);
        return;
    }
    m_confermato = esito.righe > 0;
}

void frmZoom::esci()
{
    Timer1->stop();
    // Rejecting leaves m_confermato as it was, so esegui returns false unless a confirmation
    // already set it.
    reject();
}
