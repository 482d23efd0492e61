/*
 * Builds the main window: a frameless shell with its own title strip and a set of panels stacked
 * in one grid cell. The order-in-progress objects are attached to it. The constructor registers
 * the window, makes the settings and consultation panels, wires the menu buttons, and then runs
 * the load. The load resets the globals, reads the settings (a missing row or agent sends the
 * agent to the install window), applies the language and fills the strip with the agent and
 * season. Panels are found by name under ui->pannelli, and the print panel is made on first use.
 * Menu commands either swap panels here or emit a request and hide this window.
 */
#include "shell/frmMenu.h"
#include "ui_frmMenu.h"

#include "Veneer.h"
#include "data/Anagrafica.h"
#include "data/Database.h"
#include "data/Globali.h"
#include "data/Ordini.h"
#include "orders/ComandiOrdine.h"
#include "print/frmStampa.h"
#include "orders/OrdineInCorso.h"
#include "orders/StoricoOrdine.h"
#include "ui/Aspetto.h"
#include "shell/Finestre.h"
#include "ui/Lingua.h"
#include "shell/frmInstall.h"
#include "shell/frmSettaggi.h"
#include "shell/frmConsulta.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// Returns the length in twips as a rounded number of pixels, using Veneer's conversion.
int twips(int t)
{
    return qRound(Veneer::twipsToPixels(t));
}

// The object names of the eight menu buttons that collegaMenu() wires.
const QStringList& nomiMenu()
{
    static const QStringList nomi{QStringLiteral("flbNuovo"),    QStringLiteral("flbMostra"),
                                  QStringLiteral("flbAggiorna"), QStringLiteral("flbBackup"),
                                  QStringLiteral("flbSettaggi"), QStringLiteral("flbConsulta"),
                                  QStringLiteral("flbStatistiche"), QStringLiteral("flbEsci")};
    return nomi;
}

}

frmMenu::frmMenu(Globali& g, Finestre* finestre, QWidget* parent)
    : QWidget(parent), m_g(g), m_finestre(finestre), ui(new Ui::frmMenu)
{
    // Known by name from the start, so that the load below can refer to this very window.
    if (m_finestre)
        m_finestre->registra(QStringLiteral("frmMenu"), this);
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The title strip stands in for the system caption while the window is shown normally.
    setWindowFlag(Qt::FramelessWindowHint, true);
    Aspetto::applica(this);
    setMinimumSize(twips(12000), twips(8400));

    // The settings panel shares grid cell 0,0 and starts hidden. Saving redraws the title strip,
    // and closing brings back the menu panel.
    m_settaggi = new frmSettaggi(m_g, ui->pannelli);
    m_settaggi->hide();
    ui->layoutPannelli->addWidget(m_settaggi, 0, 0);
    connect(m_settaggi, &frmSettaggi::salvato, this,
            [this] { aggiornaTitolo(m_settaggi->descrizione(QStringLiteral("agente")),
                                    m_settaggi->descrizione(QStringLiteral("stagione"))); });
    connect(m_settaggi, &frmSettaggi::chiuso, this, [this] { mostraPannello(QStringLiteral("frmMostraMenu")); });

    // The consultation panel also goes in cell 0,0. Its background is filled so that the panel
    // beneath does not show through.
    auto* consulta = new frmConsulta(m_g, ui->pannelli);
    m_consulta = consulta;
    m_consulta->setObjectName(QStringLiteral("frmConsulta"));
    m_consulta->setAutoFillBackground(true);
    m_consulta->hide();
    ui->layoutPannelli->addWidget(m_consulta, 0, 0);
    connect(consulta, &frmConsulta::esciConsultazione, this, [this] { mostraPannello(QStringLiteral("frmMostraMenu")); });
    // The order and print panels of the form paint their own background for the same reason.
    for (const char* nome : {"frmOrdineTestata", "frmOrdineCorpo", "frmRegistra", "frmStampa"})
        if (QWidget* p = pannello(QString::fromLatin1(nome)))
            p->setAutoFillBackground(true);

    // The order in progress takes this window as its host. The command and history objects are
    // given the order and are not kept here.
    m_ordine = new OrdineInCorso(m_g, *this);
    new ComandiOrdine(m_g, m_ordine);
    new StoricoOrdine(m_g, m_ordine);
    connect(this, &frmMenu::nuovoOrdine, m_ordine, &OrdineInCorso::nuovoOrdine);
    connect(m_ordine, &OrdineInCorso::stampaOrdine, this, [this](const QString& numero) { stampaOrdine(numero); });

    ui->Picture1->setPixmap(Aspetto::immagine(QStringLiteral("logo.svg"), QSize(40, 40), devicePixelRatioF()));
    // Label2 is the drag handle of the frameless window; its presses and moves reach
    // eventFilter().
    ui->Label2->installEventFilter(this);
    ui->Label2->setMouseTracking(true);
    connect(ui->Command1, &QPushButton::clicked, this, &frmMenu::riduciNellaBarra);
    collegaMenu();

    // Load.
    ui->frmMostraMenu->show();
    ui->frmMostraMenu->raise();
    // The title stays empty while the window is frameless; riduciNellaBarra() sets one only for
    // the minimised state.
    setWindowTitle(QString());
    // The load runs in this order: globals reset and settings read, then the language, then the
    // agent and season descriptions in caricaload().
    InizializzaGlobali();
    impostaLinguaQt(m_g.gLingua);
    // Only English calls ImpostaLingua, and it does so for all windows through the name "tutti".
    if (m_g.gLingua == QLatin1String("IN"))
        ImpostaLingua(m_finestre, QStringLiteral("tutti"));
    caricaload();
}

frmMenu::~frmMenu() = default;

void frmMenu::collegaMenu()
{
    QList<FlatButton*> bottoni;
    for (const QString& nome : nomiMenu())
        bottoni << findChild<FlatButton*>(nome);
    for (FlatButton* b : bottoni) {
        Aspetto::preparaBottone(b);
        // Hovering one button clears the hover look left on the others; Backup leaves Statistiche be.
        connect(b, &FlatButton::MouseMove, this, [b, bottoni](short&, short&, float&, float&) {
            for (FlatButton* altro : bottoni) {
                if (altro == b)
                    continue;
                if (b->objectName() == QLatin1String("flbBackup") && altro->objectName() == QLatin1String("flbStatistiche"))
                    continue;
                altro->Refresh();
            }
        });
    }
    // Each command below goes through this guard, so a disabled button does nothing even if it
    // still emits Click.
    auto clic = [this](FlatButton* b, auto azione) {
        connect(b, &FlatButton::Click, this, [b, azione] {
            if (b->isEnabled())
                azione();
        });
    };
    clic(ui->flbNuovo, [this] { emit nuovoOrdine(); });
    // Mode 1 marks the Statistiche and Backup commands. apriAltraFinestra() turns it into the
    // archive signal's argument or into the choice of the backup signal.
    clic(ui->flbMostra, [this] { apriAltraFinestra(QStringLiteral("frmVisualizzaOrd"), 0); });
    clic(ui->flbStatistiche, [this] { apriAltraFinestra(QStringLiteral("frmVisualizzaOrd"), 1); });
    clic(ui->flbAggiorna, [this] { apriAltraFinestra(QStringLiteral("frmAggiorna"), 0); });
    clic(ui->flbBackup, [this] { apriAltraFinestra(QStringLiteral("frmAggiorna"), 1); });
    clic(ui->flbSettaggi, [this] { apriSettaggi(); });
    clic(ui->flbConsulta, [this] { apriConsulta(); });
    clic(ui->flbEsci, [this] { esci(); });
}

void frmMenu::InizializzaGlobali()
{
    // This clears the run flags and the lookup value before reading the settings row.
    // gSettaggiMancanti is set again there when no row exists.
    m_g.gOrdineMostrato = false;
    m_g.gModificaInCorso = false;
    m_g.gTestataConfermata = false;
    m_g.gCopiaSalvata = false;
    m_g.gValoreZoom.clear();
    m_g.gOrdineAsc = false;
    m_g.gSettaggiMancanti = false;
    CaricaSettaggi(QStringLiteral("settaggi"), true);
}

// The kind "settaggi" reads the whole row. Any other kind loads one description into the settings
// panel or the title strip. With flag false, "stagione" writes only into the txtStaDescrizione
// box.
void frmMenu::CaricaSettaggi(const QString& kind, bool flag)
{
    // A missing row or a missing agent shows the install window and hides this one.
    auto primaEsecuzione = [this] {
        if (m_finestre)
            m_finestre->install()->show();
        hide();
    };
    if (kind == QLatin1String("settaggi")) {
        std::optional<Settaggi> s;
        try {
            s = leggiSettaggi(m_g.fileOrdini(), m_g.gLingua);
        } catch (const DbError&) {
            avvisa(m_g, this, QStringLiteral("Errore connessione database (Operazione: lettura settaggi) "),
                   QStringLiteral("Database Connection Error  (Operation: settings read) "), MessageBox::Critical);
            // A read error stops the load where it is, without starting a first run.
            return;
        }
        if (!s) {
            avvisa(m_g, this, QStringLiteral("E' necessario impostare i settaggi personali prima di procedere."),
                   QStringLiteral("Please set personal options before proceeding."));
            m_g.gSettaggiMancanti = true;
            primaEsecuzione();
            return;
        }
        // Firm, season and first order number are taken before the agent check, so they stay set
        // on a first run too.
        m_g.gDitta = s->ditta;
        m_g.gStagione = s->stagione;
        m_settaggi->setPrimoNumero(s->numPrimoOrdine);
        // A blank agent is no agent either.
        if (s->agenteNullo || s->agente.trimmed().isEmpty()) {
            primaEsecuzione();
            return;
        }
        m_g.gAgente = s->agente;
        m_settaggi->mostraRiga(*s);
        return;
    }

    const DescrizioneSettaggio d = CaricaDescrizioneSettaggio(m_g, kind);
    // A message from the lookup is shown whether or not a description was found. When none was
    // found, nothing else changes.
    if (!d.messaggio.isEmpty())
        MessageBox::inform(this, MessageBox::Information, titoloProgramma(), d.messaggio);
    if (!d.trovata)
        return;
    if (kind == QLatin1String("ditta")) {
        m_settaggi->mostraDescrizione(kind, d.testo);
    } else if (kind == QLatin1String("agente")) {
        m_settaggi->mostraDescrizione(kind, d.testo);
        // The strip keeps its " - " between agent and season whoever reloads the name.
        aggiornaTitolo(d.testo, m_stagioneTitolo);
    } else if (kind == QLatin1String("stagione")) {
        if (flag) {
            m_settaggi->mostraDescrizione(kind, d.testo);
            aggiornaTitolo(m_agenteTitolo, d.testo);
        } else if (auto* box = findChild<QLineEdit*>(QStringLiteral("txtStaDescrizione"))) {
            box->setText(d.testo);
        }
    }
}

void frmMenu::caricaload()
{
    // Skipped while the install window is on show, since the agent is still being chosen there.
    if (m_finestre && m_finestre->visibile(QStringLiteral("frmInstall")))
        return;
    // The order grids are laid out by the order panels themselves once they are in place.
    CaricaSettaggi(QStringLiteral("agente"), true);
    CaricaSettaggi(QStringLiteral("stagione"), true);
    // The strip is drawn once more with the names kept from the loads above, even when one of
    // those loads found nothing.
    aggiornaTitolo(m_agenteTitolo, m_stagioneTitolo);
}

void frmMenu::aggiornaTitolo(const QString& agente, const QString& stagione)
{
    // The strip is laid out by hand. The season label sits 200 twips to the right of the agent
    // label's width, and the strip is made wide enough to end 8 pixels past the season label. For
    // example, a 150-pixel agent label puts the season at 150 plus the converted gap.
    m_agenteTitolo = agente;
    m_stagioneTitolo = stagione;
    ui->lblDescAgente->setText(agente + QStringLiteral("   -  "));
    ui->lblDescAgente->adjustSize();
    ui->lblStagione->setText(stagione);
    ui->lblStagione->adjustSize();
    ui->lblStagione->move(ui->lblDescAgente->width() + twips(200), ui->lblStagione->y());
    ui->stripAgente->setMinimumWidth(ui->lblStagione->x() + ui->lblStagione->width() + 8);
}

// The synchronisation options are read from the settings panel's current state.
QString frmMenu::tipoAggiornamento() const { return m_settaggi->tipoAggiornamento(); }
bool frmMenu::compattaAnagrafica() const { return m_settaggi->compattaAnagrafica(); }
bool frmMenu::attendiCreazioneAnagrafica() const { return m_settaggi->attendiCreazioneAnagrafica(); }
bool frmMenu::nonCancellaSuServer() const { return m_settaggi->nonCancellaSuServer(); }

// The settings and consultation panels are held here. Any other name is searched only among the
// direct children of the panel container, which gives null when absent.
QWidget* frmMenu::pannello(const QString& nome) const
{
    if (nome == QLatin1String("frmSettaggi"))
        return m_settaggi;
    if (nome == QLatin1String("frmConsulta"))
        return m_consulta;
    return ui->pannelli->findChild<QWidget*>(nome, Qt::FindDirectChildrenOnly);
}

namespace {

QString nomePannello(OspiteOrdine::Pannello p)
{
    switch (p) {
    case OspiteOrdine::Pannello::Menu: return QStringLiteral("frmMostraMenu");
    case OspiteOrdine::Pannello::Settaggi: return QStringLiteral("frmSettaggi");
    case OspiteOrdine::Pannello::Testata: return QStringLiteral("frmOrdineTestata");
    case OspiteOrdine::Pannello::Corpo: return QStringLiteral("frmOrdineCorpo");
    case OspiteOrdine::Pannello::Registra: return QStringLiteral("frmRegistra");
    case OspiteOrdine::Pannello::Stampa: return QStringLiteral("frmStampa");
    }
    return {};
}

}

QWidget* frmMenu::pannello(Pannello p) const
{
    return pannello(nomePannello(p));
}

void frmMenu::mostraPannello(Pannello p)
{
    mostraPannello(nomePannello(p));
}

void frmMenu::inserisciBarra(QWidget* barra)
{
    // The bar goes in second place in the window's box layout. With any other kind of layout it is
    // not added.
    if (auto* l = qobject_cast<QBoxLayout*>(layout()))
        l->insertWidget(1, barra);
}

QString frmMenu::primoNumero() const
{
    return m_settaggi->primoNumero();
}

void frmMenu::ricaricaStagione()
{
    CaricaSettaggi(QStringLiteral("stagione"), false);
}

void frmMenu::mostraPannello(const QString& nome)
{
    // Unknown names are ignored. The panel is raised above the others in its cell.
    if (QWidget* p = pannello(nome)) {
        p->show();
        p->raise();
    }
}

frmStampa* frmMenu::stampa()
{
    // Made on first use: the printer and its preview cost the start-up a print back-end otherwise.
    if (!m_stampa) {
        QWidget* p = pannello(QStringLiteral("frmStampa"));
        m_stampa = new frmStampa(m_g, p);
        p->layout()->addWidget(m_stampa);
        // Closing the print panel hides its host widget.
        connect(m_stampa, &frmStampa::chiuso, p, &QWidget::hide);
    }
    return m_stampa;
}

bool frmMenu::stampaOrdine(const QString& numero)
{
    // The print panel is shown first. If the order cannot be read, the panel is hidden again and
    // the caller gets false.
    mostraPannello(QStringLiteral("frmStampa"));
    if (stampa()->mostraOrdine(numero, this))
        return true;
    pannello(QStringLiteral("frmStampa"))->hide();
    return false;
}

void frmMenu::apriSettaggi()
{
    // The panel opens for reading, and the three descriptions are loaded into it before it is
    // shown.
    m_settaggi->apriInLettura();
    CaricaSettaggi(QStringLiteral("ditta"), true);
    CaricaSettaggi(QStringLiteral("agente"), true);
    CaricaSettaggi(QStringLiteral("stagione"), true);
    // The menu panel stays visible behind.
    mostraPannello(QStringLiteral("frmSettaggi"));
}

void frmMenu::apriConsulta()
{
    ui->frmMostraMenu->hide();
    // Events are processed after the hide and again after the show, so each change is painted in
    // turn.
    QCoreApplication::processEvents();
    mostraPannello(QStringLiteral("frmConsulta"));
    QCoreApplication::processEvents();
}

void frmMenu::apriAltraFinestra(const QString& nome, int modo)
{
    if (!m_finestre)
        return;
    if (nome == QLatin1String("frmVisualizzaOrd")) {
        // Statistics in English switches the lookup dialog's texts before the request is emitted.
        if (modo == 1 && m_g.gLingua == QLatin1String("IN"))
            ImpostaLingua(m_finestre, QStringLiteral("frmZoom"));
        emit archivioRichiesto(modo == 1);
    } else {
        if (modo == 1)
            emit backupRichiesto();
        else
            emit aggiornamentoRichiesto();
    }
    // The window hides after the request is emitted, in every branch.
    hide();
}

void frmMenu::esci()
{
    // The windows are unloaded in order, this one first. Without a registry the window only closes
    // itself.
    if (m_finestre)
        m_finestre->chiudi({QStringLiteral("frmMenu"), QStringLiteral("frmVisualizzaOrd"),
                              QStringLiteral("frmAggiorna"), QStringLiteral("frmInstall"), QStringLiteral("frmZoom")});
    else
        close();
}

void frmMenu::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (!m_finestre)
        return;
    m_finestre->chiusa(this);
    // The other windows are unloaded only while the menu, frmRegistra or frmOrdineCorpo panel is
    // still showing; otherwise they stay loaded.
    const bool conAltre = !ui->frmMostraMenu->isHidden() || !pannello(QStringLiteral("frmRegistra"))->isHidden()
                          || !pannello(QStringLiteral("frmOrdineCorpo"))->isHidden();
    if (conAltre)
        m_finestre->chiudi({QStringLiteral("frmVisualizzaOrd"), QStringLiteral("frmAggiorna"),
                              QStringLiteral("frmInstall"), QStringLiteral("frmZoom")});
}

void frmMenu::riduciNellaBarra()
{
    // m_riducendo stops ripristinaStile() from undoing the title while the state changes.
    m_riducendo = true;
    setWindowTitle(QStringLiteral("Ordivo"));
    // The task-bar entry needs a caption and a system menu while the window is minimised.
    m_menuDiSistema = true;
    // The active bit is cleared and the minimised bit is added; the other state bits are kept.
    setWindowState((windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
    m_riducendo = false;
}

void frmMenu::ripristinaStile()
{
    // This acts only on a window in the plain normal state and outside a minimise: the title goes
    // and the system-menu flag is cleared.
    if (m_riducendo || windowState() != Qt::WindowNoState)
        return;
    if (!windowTitle().isEmpty())
        setWindowTitle(QString());
    m_menuDiSistema = false;
}

void frmMenu::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange)
        ripristinaStile();
    QWidget::changeEvent(event);
}

void frmMenu::resizeEvent(QResizeEvent* event)
{
    ripristinaStile();
    QWidget::resizeEvent(event);
}

bool frmMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Label2 && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPointF globale = me->globalPosition();
        // A drag with the left button moves the window by the pointer's travel since the last
        // event. For example, a pointer going from 100,50 to 130,60 moves the window 30 pixels
        // right and 10 down.
        if (event->type() == QEvent::MouseMove && (me->buttons() & Qt::LeftButton)) {
            move(pos() + (globale - m_posizioneTrascinamento).toPoint());
            ui->Label2->setCursor(Qt::ArrowCursor);
        }
        // The position is stored on each move and press, so the first drag step is measured from
        // the press point.
        m_posizioneTrascinamento = globale;
    }
    return QWidget::eventFilter(watched, event);
}
