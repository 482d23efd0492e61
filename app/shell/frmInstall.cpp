/*
 * Runs the first-run window. The agent is chosen through the lookup, and the window can switch to
 * English for its own life. continua() checks the choice, reduces the local agent list to that
 * agent and writes the agent into the settings row. It then closes this window and the other
 * loaded ones and opens the main window afresh. Any accepted close of this window unloads the
 * other program windows through the registry.
 */
#include "shell/frmInstall.h"
#include "ui_frmInstall.h"

#include "data/Anagrafica.h"
#include "data/Database.h"
#include "data/Globali.h"
#include "data/Ordini.h"
#include "ui/Aspetto.h"
#include "shell/Finestre.h"
#include "ui/Lingua.h"
#include "ui/Ricerca.h"
#include "shell/frmMenu.h"

#include <QCloseEvent>

frmInstall::frmInstall(Globali& g, Finestre* finestre, QWidget* parent)
    : QWidget(parent), m_g(g), m_finestre(finestre), ui(new Ui::frmInstall)
{
    if (m_finestre)
        m_finestre->registra(QStringLiteral("frmInstall"), this);
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    Aspetto::applica(this);
    const QList<FlatButton*> gruppo{ui->cmdEsci, ui->cmdContinua, ui->cmdLingua};
    for (FlatButton* b : gruppo) {
        Aspetto::preparaBottone(b, Aspetto::sfondo);
        // Hovering one command clears the hover look left on the other two.
        connect(b, &FlatButton::MouseMove, this, [b, gruppo](short&, short&, float&, float&) {
            for (FlatButton* altro : gruppo)
                if (altro != b)
                    altro->Refresh();
        });
    }
    // Each click is ignored while its button is disabled.
    connect(ui->cmdEsci, &FlatButton::Click, this, [this] { if (ui->cmdEsci->isEnabled()) esci(); });
    connect(ui->cmdContinua, &FlatButton::Click, this, [this] { if (ui->cmdContinua->isEnabled()) continua(); });
    connect(ui->cmdLingua, &FlatButton::Click, this, [this] { if (ui->cmdLingua->isEnabled()) inglese(); });
    connect(ui->cmdAgente, &QPushButton::clicked, this, &frmInstall::scegliAgente);
}

frmInstall::~frmInstall() = default;

void frmInstall::scegliAgente()
{
    // A cancelled lookup leaves both the agent and the field as they were. On a choice, the code
    // is taken from gValoreZoom and the description from gDescrizioneZoom.
    if (!Ricerca::scegli(m_g, this, QStringLiteral("agente"), QStringLiteral("  Agente"), QStringLiteral("Agent"), 8025,
                         5355))
        return;
    m_g.gAgente = m_g.gValoreZoom;
    ui->txtAgente->setText(m_g.gDescrizioneZoom);
}

void frmInstall::inglese()
{
    // For this window's life only: the settings keep their own language.
    m_g.gLingua = QStringLiteral("IN");
    // Qt's own texts are switched, and ImpostaLingua is given only this window's name.
    impostaLinguaQt(m_g.gLingua);
    ImpostaLingua(m_finestre, QStringLiteral("frmInstall"));
}

bool frmInstall::continua()
{
    // Both the stored agent code and the shown description must be non-blank.
    if (m_g.gAgente.trimmed().isEmpty() || ui->txtAgente->text().trimmed().isEmpty()) {
        avvisa(m_g, this, QStringLiteral("Selezionare un agente prima di procedere"),
               QStringLiteral("Please select an agent to continue "));
        return false;
    }
    QString messaggio;
    if (!RiduciAgenti(m_g, m_g.gAgente, &messaggio)) {
        // A failure that gives no message of its own gets the generic one.
        if (messaggio.isEmpty())
            messaggio = m_g.testo(QStringLiteral("Errore nella ricerca dei dati agente (Fase di install)!"),
                                  QStringLiteral("Error in looking for the agent data (Install fase)!"));
        MessageBox::inform(this, MessageBox::Critical, titoloProgramma(), messaggio);
        return false;
    }
    try {
        // Only the agent changes; a missing row is added with the table's defaults.
        Settaggi s;
        // These defaults are used only when no settings row is read: first order number 1, update
        // type E, language IT.
        s.ditta = m_g.gDitta;
        s.stagione = m_g.gStagione;
        s.numPrimoOrdine = QStringLiteral("1");
        s.tipoAggiornamento = QStringLiteral("E");
        s.lingua = QStringLiteral("IT");
        // The row is read with language IT, whatever the English button has set.
        if (const auto riga = leggiSettaggi(m_g.fileOrdini(), QStringLiteral("IT")))
            s = *riga;
        s.agente = m_g.gAgente;
        s.agenteNullo = false;
        scriviSettaggi(m_g.fileOrdini(), s);
    } catch (const DbError& e) {
        // A database failure keeps the window open and reports the error text in both languages.
        avvisa(m_g, this,
               QStringLiteral("Errore connessione database (Operazione: scrittura settaggi) \n") + e.message(),
               QStringLiteral("Database Connection Error  (Operation: settings write) \n") + e.message(),
               MessageBox::Critical);
        return false;
    }
    hide();
    // The registry pointer is copied before close(), which with WA_DeleteOnClose schedules this
    // window's deletion.
    Finestre* finestre = m_finestre;
    // Closing this window closes the others, the main window included; it then opens afresh and
    // now finds the agent in the settings.
    close();
    if (finestre) {
        // menu() builds the main window afresh, because the close above unloaded it. caricaload()
        // then fills the title strip from the settings just written.
        frmMenu* menu = finestre->menu();
        menu->caricaload();
        menu->show();
    }
    return true;
}

void frmInstall::esci()
{
    close();
}

void frmInstall::closeEvent(QCloseEvent* event)
{
    // The close is accepted at once, whoever asks for it. The window then leaves the registry and
    // unloads the listed windows in order, the main window last.
    event->accept();
    if (!m_finestre)
        return;
    m_finestre->chiusa(this);
    m_finestre->chiudi({QStringLiteral("frmVisualizzaOrd"), QStringLiteral("frmAggiorna"), QStringLiteral("frmZoom"),
                          QStringLiteral("frmMenu")});
}
