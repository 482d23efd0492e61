/*
 * A group box that lists archived orders in a FlexGrid, with headings in row 0 and orders from row
 * 1 on, and runs the state commands on the chosen order. m_rigaSelezionata holds the chosen grid
 * row (0 for none), and m_coloreRiga holds that row's state colour so it can be restored when
 * another row is chosen. Cancel, suspend and send first check the selection and the displayed
 * state, then call EseguiOperazioneOrdine, then reload the list through caricaLista. Details and
 * duplication are only emitted as signals.
 */
#include "archive/PannelloArchivio.h"
#include "ui_PannelloArchivio.h"

#include "archive/ComandiPannello.h"
#include "data/Database.h"
#include "data/Globali.h"
#include "ui/MessageBox.h"

using namespace comandiPannello;

PannelloArchivio::PannelloArchivio(Globali& g, QWidget* parent) : QGroupBox(parent), m_g(g), ui(new Ui::PannelloArchivio)
{
    ui->setupUi(this);
    nomiOriginali({{ui->lblAttesaLista, "Label33"}, {ui->lblOpzioni, "Label3"}});
    ui->flxOrdini->setCols(5);
    // Columns run date, number, code, name, state; the state column's text is what ordineInviato
    // reads.
    ui->flxOrdini->setColAlignment(1, Qt::AlignRight | Qt::AlignVCenter); // the order number

    alClic(ui->cmdMostra, this, [this] { caricaLista(); });
    alClic(ui->cmdCancella, this, [this] { cancella(); });
    alClic(ui->cmdSospendi, this, [this] { sospendi(); });
    alClic(ui->cmdInvia, this, [this] { invia(); });
    alClic(ui->cmdDettagli, this, [this] { emit dettagliRichiesti(); });
    alClic(ui->cmdDuplicaOrdine, this, [this] { emit duplicaRichiesta(); });

    connect(ui->flxOrdini, &FlexGrid::mouseDown, this, [this](Qt::MouseButton, const QPoint&, int riga, int) {
        // A click on heading row 0 is ignored.
        if (riga >= 1)
            selezionaRiga(riga);
    });
    connect(ui->flxOrdini, &FlexGrid::dblClick, this, [this] {
        if (ui->cmdDettagli->isEnabled())
            emit dettagliRichiesti();
    });
    connect(ui->flxOrdini->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                // The keyboard moves the selection as a click does.
                if (cur.isValid() && cur.row() + 1 != m_rigaSelezionata && ui->flxOrdini->hasFocus())
                    selezionaRiga(cur.row() + 1);
            });

    // Load steps: headings for the language, grid shown, order buttons off.
    intestazioni();
    ui->flxOrdini->show();
    ui->lblAttesaLista->hide();
    abilitaComandi(false);
    // Duplication stays available even before any row is chosen.
    ui->cmdDuplicaOrdine->setEnabled(true);
}

PannelloArchivio::~PannelloArchivio() = default;

void PannelloArchivio::intestazioni()
{
    const QStringList h = m_g.inglese()
                              ? QStringList{QStringLiteral("Data"), QStringLiteral("N° Order"), QStringLiteral("Code"),
                                            QStringLiteral("Description"), QStringLiteral("State")}
                              : QStringList{QStringLiteral("Data"), QStringLiteral("N° Ordine"), QStringLiteral("Codice"),
                                            QStringLiteral("Ragione Sociale"), QStringLiteral("Stato")};
    ui->flxOrdini->setCols(5);
    for (int c = 0; c < 5; ++c)
        ui->flxOrdini->setTextMatrix(0, c, h[c]);
    dimensionaColonne();
}

void PannelloArchivio::dimensionaColonne()
{
    FlexGrid* grid = ui->flxOrdini;
    // The percentages add up to 100 of the width.
    const QVector<int> percento{15, 15, 10, 45, 15};
    // Before the grid is laid out its viewport can be 0 px wide, so the widget's width is used
    // instead.
    const int larghezza = grid->viewport()->width() > 0 ? grid->viewport()->width() : grid->width();
    for (int c = 0; c < percento.size() && c < grid->cols(); ++c)
        grid->setColWidth(c, larghezza * percento[c] / 100);
}

void PannelloArchivio::abilitaComandi(bool on)
{
    for (FlatButton* b : {ui->cmdCancella, ui->cmdSospendi, ui->cmdInvia, ui->cmdDettagli})
        b->setEnabled(on);
}

void PannelloArchivio::mostraComandi(bool on)
{
    for (FlatButton* b : {ui->cmdCancella, ui->cmdSospendi, ui->cmdInvia, ui->cmdDettagli, ui->cmdDuplicaOrdine, ui->cmdMostra})
        b->setVisible(on);
    ui->lblOpzioni->setVisible(on);
}

bool PannelloArchivio::inAttesa() const
{
    return ui->lblAttesaLista->isVisible();
}

void PannelloArchivio::svuota()
{
    if (ui->flxOrdini->rows() > 1)
        ui->flxOrdini->setRows(1);
    m_rigaSelezionata = 0;
    abilitaComandi(false);
    // Unlike the constructor, this also turns off duplication.
    ui->cmdDuplicaOrdine->setEnabled(false);
}

void PannelloArchivio::caricaLista()
{
    ++m_caricamenti;
    ui->flxOrdini->hide();
    ui->lblAttesaLista->show();
    // processEvents lets the waiting label paint before the query blocks.
    attendi();
    const StatiMostrati stati{ui->chkTipoVisualizza_0->isChecked(), ui->chkTipoVisualizza_1->isChecked(),
                              ui->chkTipoVisualizza_2->isChecked()};
    if (stati.nessuno()) {
        avvisa(m_g, this, QStringLiteral("Selezionare almeno uno stato ordine!"),
               QStringLiteral("Please select at least one order state"));
        return;
    }
    riempiLista(queryArchivio(stati));
    ui->lblAttesaLista->hide();
    ui->flxOrdini->show();
    attendi();
}

bool PannelloArchivio::riempiLista(const QString& query)
{
    FlexGrid* lista = ui->flxOrdini;
    QVector<RigaArchivio> righe;
    try {
        righe = ::CaricaOrdini(m_g.fileOrdini(), query);
    } catch (const DbError& e) {
        // On a database error the grid keeps only its heading row.
        lista->setRows(1);
        m_rigaSelezionata = 0;
        avvisaErrore(m_g, this, e.message());
        return false;
    }
    if (righe.isEmpty()) {
        avvisa(m_g, this, QStringLiteral("Nessun ordine trovato"), QStringLiteral("No order found"));
        lista->setRows(1);
        m_rigaSelezionata = 0;
        return false;
    }
    QStringList intestazioni;
    // The current headings are passed back so that fill keeps them.
    for (int c = 0; c < 5; ++c)
        intestazioni << lista->textMatrix(0, c);
    QVector<QString> celle;
    celle.reserve(righe.size() * 5);
    for (const RigaArchivio& r : righe)
        celle << r.data << r.numero << r.cliente << r.ragioneSociale << testoStato(r.stato);
    lista->fill(intestazioni, std::move(celle));
    for (int i = 0; i < righe.size(); ++i)
        lista->setRowBackColor(i + 1, coloreStato(righe[i].stato));
    dimensionaColonne();
    // Reset first so that selezionaRiga does not repaint a row of the old list with a stale
    // colour.
    m_rigaSelezionata = 0;
    const int ultima = lista->rows() - 1;
    lista->setRow(ultima);
    selezionaRiga(ultima);
    m_g.gOrdineMostrato = false;
    // The last order is selected and scrolled into view.
    lista->setTopRow(ultima);
    attendi();
    return true;
}

void PannelloArchivio::selezionaRiga(int riga)
{
    FlexGrid* lista = ui->flxOrdini;
    // Out-of-range rows, heading row 0 and an empty list are ignored.
    if (lista->rows() <= 1 || riga < 1 || riga >= lista->rows())
        return;
    // The previous row gets back the state colour it had before it was chosen.
    if (m_rigaSelezionata >= 1 && m_rigaSelezionata < lista->rows())
        lista->setRowBackColor(m_rigaSelezionata, m_coloreRiga);
    m_rigaSelezionata = riga;
    // The row's own colour is saved before the selection colour covers it.
    m_coloreRiga = lista->cellBackColor(riga, 0);
    lista->setRowBackColor(riga, coloreSelezione);
    if (lista->row() != riga)
        lista->setRow(riga);
    abilitaComandi(true);
    ui->cmdDuplicaOrdine->setEnabled(true);
}

RigaArchivio PannelloArchivio::rigaCorrente() const
{
    RigaArchivio r;
    if (m_rigaSelezionata < 1)
        return r;
    const FlexGrid* lista = ui->flxOrdini;
    r.data = lista->textMatrix(m_rigaSelezionata, 0);
    r.numero = lista->textMatrix(m_rigaSelezionata, 1);
    r.cliente = lista->textMatrix(m_rigaSelezionata, 2);
    r.ragioneSociale = lista->textMatrix(m_rigaSelezionata, 3);
    return r;
}

QString PannelloArchivio::numeroCorrente() const
{
    return m_rigaSelezionata >= 1 ? ui->flxOrdini->textMatrix(m_rigaSelezionata, 1) : QString();
}

bool PannelloArchivio::ordineInviato() const
{
    // testoStato always writes the Italian text, so this comparison holds in either language.
    return m_rigaSelezionata >= 1 && ui->flxOrdini->textMatrix(m_rigaSelezionata, 4) == QLatin1String("Inviato");
}

// Database errors are reported here and not rethrown; the caller reloads the list either way.
void PannelloArchivio::operazione(const QString& codice)
{
    try {
        ::EseguiOperazioneOrdine(m_g.fileOrdini(), codice, numeroCorrente());
    } catch (const DbError& e) {
        avvisaErrore(m_g, this, e.message());
    }
}

void PannelloArchivio::cancella()
{
    if (m_rigaSelezionata < 1)
        return;
    const QString n = numeroCorrente();
    // The question defaults to No.
    if (!MessageBox::ask(this, titoloProgramma(),
                         m_g.testo(QStringLiteral("Procedere con la cancellazione dell'ordine N° ") + n + QStringLiteral(" !!"),
                                   QStringLiteral("Do you want to proceed with deletion of order N° ") + n + QStringLiteral(" !!")),
                         MessageBox::Predefinita::No))
        return;
    // A sent order is refused only after the confirmation, and nothing is changed.
    if (ordineInviato()) {
        avvisa(m_g, this, QStringLiteral("Operazione non consentita su un Ordine già inviato"),
               QStringLiteral("Operation not allowed on an already sent Order"));
        return;
    }
    operazione(QStringLiteral("cancella"));
    caricaLista();
}

void PannelloArchivio::sospendi()
{
    if (m_rigaSelezionata < 1)
        return;
    if (ordineInviato()) {
        avvisa(m_g, this, QStringLiteral("Operazione non consentita su un Ordine già inviato"),
               QStringLiteral("Operation not allowed on an already sent order"));
        return;
    }
    operazione(QStringLiteral("sospendi"));
    caricaLista();
}

void PannelloArchivio::invia()
{
    if (m_rigaSelezionata < 1)
        return;
    if (ordineInviato()) {
        if (!MessageBox::ask(this, titoloProgramma(),
                             m_g.testo(QStringLiteral("Ordine già Inviato! Vuoi renderlo disponibile per un nuovo invio? "),
                                       QStringLiteral("Order already sent! Do you want to mark as available for a new "
                                                      "sending operation? ")),
                             MessageBox::Predefinita::No))
            return;
        // After confirmation, "libera" runs first, then "invia" below; both write the same pair of
        // flags.
        operazione(QStringLiteral("libera"));
    }
    operazione(QStringLiteral("invia"));
    // Orders that are not yet sent go straight to "invia"; the list is reloaded afterwards.
    caricaLista();
}
