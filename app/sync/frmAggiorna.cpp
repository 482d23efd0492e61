/*
 * Drives the update and backup window. apri shows one of its two frames, and the buttons start a
 * transmission, an export or an import that runs to its end inside the click handler. While a run
 * lasts, occupa sets m_occupato and disables every action button, which also blocks leaving the
 * window; only Cancel stays usable during an update, and it reaches the run through m_run. Each
 * run's log lines go to the list of the frame in view through a SegnalazioniFinestra. Leaving
 * hides the window and asks for the menu back rather than closing it.
 */
#include "sync/frmAggiorna.h"
#include "ui_frmAggiorna.h"

#include "data/Globali.h"
#include "data/Ordini.h"
#include "ui/Aspetto.h"
#include "ui/RegistroFinestre.h"
#include "ui/Lingua.h"
#include "ui/MessageBox.h"
#include "sync/Aggiornamento.h"
#include "sync/Backup.h"
#include "sync/frmAggiornaSegnalazioni.h"
#include "sync/ServerAggiornamento.h"

#include <QCloseEvent>
#include <QShortcut>

frmAggiorna::frmAggiorna(Globali& g, RegistroFinestre* registro, QWidget* parent)
    : QWidget(parent), m_g(g), m_registro(registro), ui(new Ui::frmAggiorna)
{
    // The window registers before the form is built; without a registry it still works and closes
    // unchecked.
    if (m_registro)
        m_registro->registra(QStringLiteral("frmAggiorna"), this);
    ui->setupUi(this);
    // Closing deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    Aspetto::applica(this);
    for (FlatButton* b : findChildren<FlatButton*>())
        Aspetto::preparaBottone(b);
    QPalette barra = ui->imgprogress->palette();
    barra.setColor(QPalette::Window, QColor(125, 125, 79));
    ui->imgprogress->setPalette(barra);
    ui->cmdAnnulla->setText(m_g.testo(QStringLiteral("Annulla"), QStringLiteral("Cancel")));
    // Each action checks that its button is enabled, so a click on a disabled button does nothing.
    // Cancel needs no check, since occupa shows it only while busy.
    connect(ui->cmdEsci, &FlatButton::Click, this, [this] { if (ui->cmdEsci->isEnabled()) esci(); });
    connect(ui->cmdEsciBackup, &FlatButton::Click, this, [this] { if (ui->cmdEsciBackup->isEnabled()) esci(); });
    connect(ui->cmdTrasmetti, &FlatButton::Click, this, [this] { if (ui->cmdTrasmetti->isEnabled()) trasmetti(); });
    connect(ui->cmdAnnulla, &FlatButton::Click, this, [this] { annulla(); });
    connect(ui->cmdEsporta, &FlatButton::Click, this, [this] { if (ui->cmdEsporta->isEnabled()) esporta(); });
    connect(ui->cmdImporta, &FlatButton::Click, this, [this] { if (ui->cmdImporta->isEnabled()) importa(); });
    // Esc leaves as the "Esci" of the frame in view does, and only when that button would.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, [this] {
        FlatButton* b = ui->frmBackup->isVisible() ? ui->cmdEsciBackup : ui->cmdEsci;
        if (b->isVisible() && b->isEnabled())
            esci();
    });
}

frmAggiorna::~frmAggiorna() = default;

void frmAggiorna::apri(Modo modo)
{
    m_modo = modo;
    // Exactly one frame is visible, and only its list is cleared.
    ui->frmTrasmetti->setVisible(modo == Aggiornamento);
    ui->frmBackup->setVisible(modo == Backup);
    if (modo == Aggiornamento) {
        ui->List1->clear();
        ui->Label27->setText(m_g.testo(QStringLiteral(" - Aggiorna"), QStringLiteral(" - Update")));
    } else {
        ui->List2->clear();
        ui->Label27->setText(QStringLiteral(" - Backup"));
    }
    // The progress widgets stay hidden until a run asks for them.
    ui->barraProgresso->hide();
    ui->lblPerc->hide();
    ui->lblSize->hide();
    show();
    raise();
}

void frmAggiorna::esci()
{
    // Leaving is refused while a run is in progress, and the agent is told why.
    if (m_occupato) {
        avvisa(m_g, this, QStringLiteral("Operazione in corso: attendere la fine o premere Annulla."),
               QStringLiteral("An operation is in progress: please wait for it to end or press Cancel."));
        return;
    }
    // The window hides instead of closing, so apri can show it again.
    hide();
    emit mostraMenu();
}

void frmAggiorna::closeEvent(QCloseEvent* event)
{
    // The registry decides whether this close goes ahead and is given esci to run instead; when it
    // declines, the event is not accepted here.
    if (m_registro && !m_registro->chiusuraDaAccettare(this, event, [this] { esci(); }))
        return;
    event->accept();
    if (m_registro)
        m_registro->chiusa(this);
}

void frmAggiorna::occupa(bool on)
{
    m_occupato = on;
    for (FlatButton* b : {ui->cmdTrasmetti, ui->cmdEsci, ui->cmdEsporta, ui->cmdImporta, ui->cmdEsciBackup})
        b->setEnabled(!on);
    // Backup runs have no Cancel button.
    ui->cmdAnnulla->setVisible(on && m_modo == Aggiornamento);
}

void frmAggiorna::setOpzioniMostrate(std::function<std::optional<OpzioniAggiornamento>()> opzioni)
{
    m_opzioniMostrate = std::move(opzioni);
}

OpzioniAggiornamento frmAggiorna::opzioni() const
{
    OpzioniAggiornamento o;
    // The settings panel of the main window is what the agent sees; without it, the stored row.
    if (m_opzioniMostrate)
        if (const std::optional<OpzioniAggiornamento> mostrate = m_opzioniMostrate())
            return *mostrate;
    try {
        // This is the fallback read from the order database, and a database error leaves the
        // OpzioniAggiornamento defaults.
        if (const auto s = leggiSettaggi(m_g.fileOrdini(), m_g.gLingua)) {
            if (!s->tipoAggiornamento.isEmpty())
                o.tipo = s->tipoAggiornamento.left(1).toUpper();
            o.attendiCreazioneAnagrafica = s->attendiCreazioneAnagrafica;
            o.compattaAnagrafica = s->compattaAnagrafica;
            o.nonCancellaSuServer = s->nonCancellaSuServer;
        }
    } catch (const DbError&) {
    }
    return o;
}

bool frmAggiorna::trasmetti()
{
    if (m_occupato)
        return false;
    ui->List1->show();
    ui->List1->clear();
    SegnalazioniFinestra segnalazioni(this, [this](const QString& riga) {
        ui->List1->addItem(riga);
        ui->List1->scrollToBottom();
    });
    ::Aggiornamento run(m_g.dataDir, m_g.gDitta, m_g.inglese(), ServerAggiornamento::leggi(m_g.dataDir), opzioni(), segnalazioni);
    connect(&run, &::Aggiornamento::progresso, this, &frmAggiorna::RefreshSize);
    connect(&run, &::Aggiornamento::avanzamentoVisibile, this, [this](bool on) {
        ui->barraProgresso->setVisible(on);
        ui->lblPerc->setVisible(on);
        ui->lblSize->setVisible(on);
    });
    // m_run points at the local run only while esegui runs, so annulla can reach it, and it is
    // cleared before the run goes out of scope.
    m_run = &run;
    occupa(true);
    const bool ok = run.esegui();
    occupa(false);
    m_run.clear();
    // After a successful run the last log line is selected.
    if (ok && ui->List1->count() > 0)
        ui->List1->setCurrentRow(ui->List1->count() - 1);
    return ok;
}

void frmAggiorna::annulla()
{
    // Does nothing when no update is running.
    if (m_run)
        m_run->annulla();
}

void frmAggiorna::RefreshSize(qint64 bytes, qint64 total, double seconds)
{
    // Aggiornamento computes the texts and the bar width, and the bar takes the height of its
    // frame.
    const Avanzamento a = ::Aggiornamento::RefreshSize(bytes, total, seconds);
    ui->lblPerc->setText(a.perc);
    ui->lblSize->setText(a.size);
    ui->imgprogress->resize(a.larghezza, ui->barraProgresso->height());
}

bool frmAggiorna::esporta() { return backup(&::Backup::esporta); }

bool frmAggiorna::importa() { return backup(&::Backup::importa); }

// Export and import share this path and differ only in the member function called on a Backup
// aimed at the default folder of the data directory.
bool frmAggiorna::backup(bool (::Backup::*operazione)())
{
    if (m_occupato)
        return false;
    ui->List2->clear();
    SegnalazioniFinestra segnalazioni(this, [this](const QString& riga) {
        ui->List2->addItem(riga);
        ui->List2->scrollToBottom();
    });
    ::Backup b(m_g.dataDir, m_g.inglese(), ::Backup::cartellaPredefinita(m_g.dataDir), segnalazioni);
    // No m_run is set here, so Cancel cannot reach a backup.
    occupa(true);
    const bool ok = (b.*operazione)();
    occupa(false);
    return ok;
}
