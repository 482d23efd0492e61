/*
 * The orders window hosts three panels: the order archive list, the order copy frame and the
 * statistics panel, plus a statistics print preview that is created the first time it is needed.
 * Most click handlers only forward to a panel. The window itself decides which panel and which
 * exit button is visible, routes Esc, reloads the list when the window is activated, and hands
 * control back to the menu on leaving. m_daDialogo carries state from a deactivation to the next
 * activation, and m_vspStat, once built, is reused by every later print.
 */
#include "archive/frmVisualizzaOrd.h"

#include "FlatButton.h"
#include "archive/ComandiPannello.h"
#include "archive/PannelloArchivio.h"
#include "archive/PannelloDuplica.h"
#include "archive/PannelloStatistiche.h"
#include "archive/StampaStatistiche.h"
#include "print/DocumentoStampa.h"
#include "print/frmStampa.h"
#include "data/Globali.h"
#include "ui/Aspetto.h"
#include "ui/RegistroFinestre.h"
#include "ui/Lingua.h"
#include "ui/Controlli.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

using namespace comandiPannello;
using controlliOrdine::etichetta;

namespace {

// Builds a 104×32 FlatButton owned by `parent`, storing `tag` as text in its "Tag" property.
FlatButton* bottone(QWidget* parent, const char* nome, const QString& testo, int tag)
{
    auto* b = new FlatButton(parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(testo);
    b->setProperty("Tag", QString::number(tag));
    b->setFixedSize(104, 32);
    return b;
}

} // namespace

frmVisualizzaOrd::frmVisualizzaOrd(Globali& g, RegistroFinestre* registro, QWidget* parent)
    : QWidget(parent), m_g(g), m_registro(registro)
{
    if (m_registro)
        m_registro->registra(QStringLiteral("frmVisualizzaOrd"), this);
    setObjectName(QStringLiteral("frmVisualizzaOrd"));
    setWindowTitle(QStringLiteral("Ordivo"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1180, 760);
    // The buttons must exist before the style pass and collega(), since both find them with
    // findChildren.
    costruisci();
    Aspetto::applica(this);
    for (FlatButton* b : findChildren<FlatButton*>())
        Aspetto::preparaBottone(b);
    collega();

    if (m_g.inglese())
        applicaTesti(this);
    m_g.gOrdineMostrato = false;
}

frmVisualizzaOrd::~frmVisualizzaOrd() = default;

void frmVisualizzaOrd::costruisci()
{
    auto* finestra = new QVBoxLayout(this);
    finestra->setContentsMargins(0, 0, 0, 0);
    finestra->setSpacing(0);

    auto* titolo = etichetta(this, "Label2", QString(), 0);
    titolo->setFixedHeight(48);
    auto* lt = new QHBoxLayout(titolo);
    lt->setContentsMargins(16, 0, 16, 0);
    lt->addWidget(etichetta(titolo, "lblModuli", QStringLiteral("Ordivo"), 0));
    lt->addWidget(etichetta(titolo, "Label27", QStringLiteral("-  Ordini"), 700));
    lt->addStretch();
    finestra->addWidget(titolo);

    m_corpo = new QWidget(this);
    m_corpo->setObjectName(QStringLiteral("pannelli"));
    auto* lc = new QVBoxLayout(m_corpo);
    lc->setContentsMargins(16, 12, 16, 12);
    lc->setSpacing(8);
    m_archivio = new PannelloArchivio(m_g, m_corpo);
    // The archive and statistics panels take the spare height (stretch 1). The copy frame keeps
    // its natural size, and statistics stays hidden until mostraStatistiche().
    lc->addWidget(m_archivio, 1);
    m_duplica = new PannelloDuplica(m_g, m_corpo);
    lc->addWidget(m_duplica);
    m_statistiche = new PannelloStatistiche(m_g, m_corpo);
    m_statistiche->hide();
    lc->addWidget(m_statistiche, 1);

    // The window's own way out, and the report preview's while it is up.
    auto* barra = new QHBoxLayout;
    barra->setSpacing(8);
    barra->addStretch();
    m_esciAnteprima = bottone(m_corpo, "FlatButton1", QStringLiteral("Esci"), 701);
    m_cmdEsci = bottone(m_corpo, "cmdEsci", QStringLiteral("Esci"), 726);
    barra->addWidget(m_esciAnteprima);
    barra->addWidget(m_cmdEsci);
    // The preview's exit starts hidden and is shown only while the report preview is up.
    m_esciAnteprima->hide();
    lc->addLayout(barra);
    finestra->addWidget(m_corpo, 1);
}

void frmVisualizzaOrd::collega()
{
    connect(m_archivio, &PannelloArchivio::dettagliRichiesti, this, &frmVisualizzaOrd::cmdDettagli_Click);
    connect(m_archivio, &PannelloArchivio::duplicaRichiesta, this, &frmVisualizzaOrd::cmdDuplicaOrdine_Click);
    connect(m_duplica, &PannelloDuplica::duplicaRichiesta, this, &frmVisualizzaOrd::cmdAvviaDuplica_Click);
    connect(m_duplica, &PannelloDuplica::esciRichiesto, this, &frmVisualizzaOrd::cmdEsciDuplicaOrdine_Click);
    connect(m_statistiche, &PannelloStatistiche::stampaRichiesta, this, &frmVisualizzaOrd::cmdStat_Stampa_Click);
    alClic(m_cmdEsci, this, [this] { esci(); });
    alClic(m_esciAnteprima, this, [this] { chiudiAnteprima(); });

    // Esc is the "Esci" in view: the copy frame's, the report preview's, else the window's.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, [this] {
        if (m_duplica->isVisible()) {
            m_duplica->premiEsci();
            return;
        }
        for (FlatButton* b : {m_esciAnteprima, m_cmdEsci})
            if (b->isVisible()) {
                // A visible but disabled button still consumes Esc, so the key never falls through
                // to the window's exit behind it.
                if (b->isEnabled())
                    emit b->Click();
                return;
            }
    });

    // Only the button under the mouse keeps its hover look.
    const auto bottoni = findChildren<FlatButton*>();
    for (FlatButton* b : bottoni)
        connect(b, &FlatButton::MouseMove, this, [b, bottoni](short&, short&, float&, float&) {
            for (FlatButton* altro : bottoni)
                if (altro != b)
                    altro->Refresh();
        });
}

// ---- Opening and leaving ----------------------------------------------------------------------

void frmVisualizzaOrd::mostraArchivio()
{
    if (m_vspStat)
        m_vspStat->hide();
    // The preview and statistics are hidden before the archive is shown, so the window opens on
    // the list whatever it showed last.
    m_statistiche->hide();
    m_archivio->show();
    // A duplication left open when the window was closed is closed with its buttons back.
    cmdEsciDuplicaOrdine_Click();
    m_archivio->svuota();
    m_esciAnteprima->hide();
    m_archivio->mostraComandi(true);
    m_cmdEsci->show();
    show();
    raise();
    activateWindow();
    emit nascondiMenu();
    // The load count taken before attendi() lets the check below tell whether the activation
    // handler already loaded the list meanwhile.
    const int caricamenti = m_archivio->caricamenti();
    attendi();
    // The list is filled on activation; a platform that activates nothing still gets it, once.
    if (m_archivio->caricamenti() == caricamenti && !m_archivio->inAttesa())
        cmdMostra_Click();
}

void frmVisualizzaOrd::mostraStatistiche()
{
    if (m_vspStat)
        m_vspStat->hide();
    // The panel is prepared before it is shown, and the copy frame is hidden since it belongs to
    // the archive view.
    m_statistiche->apri();
    m_archivio->hide();
    m_duplica->hide();
    m_statistiche->show();
    m_esciAnteprima->hide();
    m_cmdEsci->show();
    show();
    raise();
    activateWindow();
    emit nascondiMenu();
    attendi();
}

void frmVisualizzaOrd::esci()
{
    setVisible(false);
    hide();
    emit mostraMenu();
    // The archive's commands stay disabled until mostraArchivio() shows them again.
    m_archivio->abilitaComandi(false);
}

bool frmVisualizzaOrd::event(QEvent* e)
{
    if (e->type() == QEvent::WindowDeactivate) {
        // A message box or lookup of our own takes the activation for a moment: coming back from
        // it must not reload the list (an empty archive would ask again and again).
        QWidget* modale = QApplication::activeModalWidget();
        // The flag is set only when a modal widget other than this window holds the activation at
        // the moment of leaving.
        m_daDialogo = modale && modale != this;
    } else if (e->type() == QEvent::WindowActivate) {
        // std::exchange consumes the flag, so only the one activation after a dialog is skipped,
        // and later ones reload again.
        const bool daDialogo = std::exchange(m_daDialogo, false);
        // The list is reloaded only in the archive view and never during a copy, so an activation
        // does not disturb an open copy frame.
        if (!daDialogo && isVisible() && m_archivio->isVisible() && !m_duplica->isVisible())
            cmdMostra_Click();
    }
    return QWidget::event(e);
}

void frmVisualizzaOrd::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Both panels re-fit their columns on every resize, even the hidden one, so switching views
    // needs no extra layout pass.
    m_archivio->dimensionaColonne();
    m_statistiche->dimensionaColonne();
}

void frmVisualizzaOrd::setMostraOrdine(std::function<bool(const QString&)> mostra)
{
    m_mostraOrdine = std::move(mostra);
}

void frmVisualizzaOrd::closeEvent(QCloseEvent* event)
{
    // When a registry is set it decides whether the close goes ahead, given esci() as a callback;
    // if it refuses, the event is not accepted here and the window stays.
    if (m_registro && !m_registro->chiusuraDaAccettare(this, event, [this] { esci(); }))
        return;
    event->accept();
    if (m_registro)
        m_registro->chiusa(this);
}

// ---- The list ---------------------------------------------------------------------------------

void frmVisualizzaOrd::cmdMostra_Click()
{
    m_archivio->caricaLista();
}

void frmVisualizzaOrd::selezionaRiga(int riga)
{
    m_archivio->selezionaRiga(riga);
}

void frmVisualizzaOrd::cmdCancella_Click()
{
    m_archivio->cancella();
}

void frmVisualizzaOrd::cmdSospendi_Click()
{
    m_archivio->sospendi();
}

void frmVisualizzaOrd::cmdInvia_Click()
{
    m_archivio->invia();
}

// ---- Details and duplication ------------------------------------------------------------------

void frmVisualizzaOrd::cmdDettagli_Click()
{
    const QString n = m_archivio->numeroCorrente();
    // A blank number means no order is selected, so the user is warned.
    if (n.trimmed().isEmpty()) {
        avvisa(m_g, this, QStringLiteral("Errore recupero dati"), QStringLiteral("Error in retrieving data"));
        return;
    }
    // Without a callback from setMostraOrdine() the click does nothing.
    if (!m_mostraOrdine)
        return;
    attendi();
    // The main window shows the order read-only, "Modifica" only for an order not yet sent.
    if (!m_mostraOrdine(n)) {
        // An order deleted meanwhile: the list is no longer true.
        avvisa(m_g, this, QStringLiteral("Errore recupero dati"), QStringLiteral("Error in retrieving data"));
        return;
    }
    // The window leaves only after the callback has accepted the order, so a failed look-up keeps
    // the user on the list.
    setVisible(false);
    emit mostraMenu();
    hide();
    attendi();
}

void frmVisualizzaOrd::cmdDuplicaOrdine_Click()
{
    // Nothing happens unless the selected row index is at least 1.
    if (m_archivio->rigaSelezionata() < 1)
        return;
    // The archive commands and the window's exit are hidden, so the copy frame's own buttons, and
    // Esc through premiEsci(), are the only ways back.
    m_archivio->mostraComandi(false);
    m_cmdEsci->hide();
    m_duplica->apri(m_archivio->rigaCorrente());
}

void frmVisualizzaOrd::cmdEsciDuplicaOrdine_Click()
{
    m_duplica->hide();
    m_archivio->mostraComandi(true);
    m_cmdEsci->show();
}

void frmVisualizzaOrd::cmdAvviaDuplica_Click()
{
    // On a failed copy the frame stays open with what the user typed.
    if (!m_duplica->duplica())
        return;
    cmdEsciDuplicaOrdine_Click();
    attendi();
    // The list is reloaded after closing the frame so that the new copy appears.
    cmdMostra_Click();
    attendi();
}

// ---- Statistics -------------------------------------------------------------------------------

void frmVisualizzaOrd::cmdStat_Click(ModoStatistica modo)
{
    m_statistiche->calcola(modo);
}

bool frmVisualizzaOrd::ControllaFiltri()
{
    return m_statistiche->ControllaFiltri();
}

void frmVisualizzaOrd::CaricaStatistiche(const QString& colonna)
{
    m_statistiche->CaricaStatistiche(colonna);
}

const RisultatoStatistica& frmVisualizzaOrd::risultato() const
{
    return m_statistiche->risultato();
}

int frmVisualizzaOrd::righeMostrate() const
{
    return m_statistiche->righeMostrate();
}

void frmVisualizzaOrd::cmdEsportaCsv_Click()
{
    m_statistiche->esportaCsv();
}

void frmVisualizzaOrd::cmdStat_Stampa_Click()
{
    // With no rows there is nothing to print, and the view is left unchanged.
    if (!m_statistiche->haRighe())
        return;
    m_esciAnteprima->show();
    m_cmdEsci->hide();
    // The lambda below captures `d` by value, so the report shows the panel's figures as they were
    // at the click, even if the panel changes later.
    const DatiStampaStatistiche d = m_statistiche->datiStampa();
    if (!m_vspStat) {
        m_vspStat = new frmStampa(m_g, m_corpo);
        m_vspStat->setObjectName(QStringLiteral("VSP_Stat"));
        // In the panels' place, above the window's own buttons.
        auto* corpo = static_cast<QVBoxLayout*>(m_corpo->layout());
        corpo->insertWidget(corpo->indexOf(m_statistiche) + 1, m_vspStat, 1);
        // FlatButton1 is the one way out; the panel's own Esc leads there too.
        if (QWidget* annulla = m_vspStat->findChild<QWidget*>(QStringLiteral("FlatButton2")))
            annulla->hide();
        connect(m_vspStat, &frmStampa::chiuso, this, [this] {
            // The check stops a second pass when chiudiAnteprima() has already closed the view and
            // the preview then reports itself closed.
            if (m_esciAnteprima->isVisible())
                chiudiAnteprima();
        });
    }
    m_statistiche->hide();
    m_vspStat->apriDocumento(nullptr, [d] { return costruisciStampaStatistiche(d); }, m_statistiche->nomeStampa());
}

void frmVisualizzaOrd::chiudiAnteprima()
{
    // This undoes cmdStat_Stampa_Click(): the preview and its exit go away, and the statistics
    // panel and the window's exit come back.
    m_esciAnteprima->hide();
    if (m_vspStat)
        m_vspStat->hide();
    m_statistiche->show();
    m_cmdEsci->show();
}
