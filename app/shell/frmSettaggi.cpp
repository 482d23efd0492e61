/*
 * Runs the settings panel. The constructor wires the three flat commands (modify, save, cancel),
 * the three lookup buttons and the two language boxes. mostraRiga and mostraDescrizione fill the
 * panel from stored data, and the getters let the update run read it back. Editing starts with
 * modifica and moves through scegliDitta, scegliAgente and scegliStagione, an earlier choice
 * clearing the later ones; the chosen codes live in the shared Globali, not in the panel. salva
 * checks the codes and the first number before ScriviSettaggi writes a Settaggi row to the orders
 * file, and annulla puts back what modifica stored in m_copie.
 */
#include "shell/frmSettaggi.h"
#include "ui_frmSettaggi.h"

#include "data/Database.h"
#include "data/Globali.h"
#include "data/Ordini.h"
#include "ui/Aspetto.h"
#include "ui/Lingua.h"
#include "ui/Ricerca.h"

#include <QApplication>

frmSettaggi::frmSettaggi(Globali& g, QWidget* parent) : QGroupBox(parent), m_g(g), ui(new Ui::frmSettaggi)
{
    ui->setupUi(this);
    setAutoFillBackground(true);
    for (FlatButton* b : {ui->cmdModificaSettaggi, ui->cmdSalvaSettaggi, ui->cmdAnnullaSettaggi})
        Aspetto::preparaBottone(b);

    // Each command acts only while its button is enabled, checked at the moment of the click, so
    // disabling a button is enough to switch its command off.
    connect(ui->cmdModificaSettaggi, &FlatButton::Click, this, [this] {
        if (ui->cmdModificaSettaggi->isEnabled())
            modifica();
    });
    connect(ui->cmdSalvaSettaggi, &FlatButton::Click, this, [this] {
        if (ui->cmdSalvaSettaggi->isEnabled())
            salva();
    });
    connect(ui->cmdAnnullaSettaggi, &FlatButton::Click, this, [this] {
        if (ui->cmdAnnullaSettaggi->isEnabled())
            annulla();
    });
    // Hovering one command clears the hover look left on the others.
    const QList<FlatButton*> gruppo{ui->cmdModificaSettaggi, ui->cmdSalvaSettaggi, ui->cmdAnnullaSettaggi};
    for (FlatButton* b : gruppo)
        connect(b, &FlatButton::MouseMove, this, [b, gruppo](short&, short&, float&, float&) {
            for (FlatButton* altro : gruppo)
                if (altro != b)
                    altro->Refresh();
        });

    connect(ui->cmdDitta, &QPushButton::clicked, this, &frmSettaggi::scegliDitta);
    connect(ui->cmdAgente, &QPushButton::clicked, this, &frmSettaggi::scegliAgente);
    connect(ui->cmdStagione, &QPushButton::clicked, this, &frmSettaggi::scegliStagione);
    connect(ui->Command2, &QPushButton::clicked, this, &frmSettaggi::recuperaSpazio);
    connect(ui->chkLingua_0, &QCheckBox::clicked, this, [this] { sceltaLingua(0); });
    connect(ui->chkLingua_1, &QCheckBox::clicked, this, [this] { sceltaLingua(1); });
    // The first order number stays read-only until modifica opens the panel for editing.
    ui->txtPrimoNumero->setReadOnly(true);
}

frmSettaggi::~frmSettaggi() = default;

// Option1 gives "A" and Option2 gives "O". Any other state, including none selected, falls through
// to "E".
QString frmSettaggi::tipoAggiornamento() const
{
    if (ui->Option1->isChecked())
        return QStringLiteral("A");
    if (ui->Option2->isChecked())
        return QStringLiteral("O");
    return QStringLiteral("E");
}

bool frmSettaggi::compattaAnagrafica() const { return ui->chkCompattaAnagrafica->isChecked(); }
bool frmSettaggi::attendiCreazioneAnagrafica() const { return ui->chkAttendiCreazioneAnagrafica->isChecked(); }
bool frmSettaggi::nonCancellaSuServer() const { return ui->chkNonCancellaSuServer->isChecked(); }
QString frmSettaggi::primoNumero() const { return ui->txtPrimoNumero->text(); }
void frmSettaggi::setPrimoNumero(const QString& testo) { ui->txtPrimoNumero->setText(testo); }

void frmSettaggi::selezionaTipo(const QString& tipo)
{
    // Any other letter leaves all three unselected, which an exclusive group would not allow.
    QRadioButton* scelto = tipo == QLatin1String("A")   ? ui->Option1
                           : tipo == QLatin1String("O") ? ui->Option2
                           : tipo == QLatin1String("E") ? ui->Option3
                                                        : nullptr;
    // Auto-exclusivity is switched off around setChecked so that unchecking takes effect, then
    // back on so the agent's own clicks still pick only one of the three.
    for (QRadioButton* o : {ui->Option1, ui->Option2, ui->Option3}) {
        o->setAutoExclusive(false);
        o->setChecked(o == scelto);
        o->setAutoExclusive(true);
    }
}

void frmSettaggi::mostraRiga(const Settaggi& s)
{
    ui->txtPrimoNumero->setText(s.numPrimoOrdine);
    ui->chkCompattaAnagrafica->setChecked(s.compattaAnagrafica);
    ui->chkAttendiCreazioneAnagrafica->setChecked(s.attendiCreazioneAnagrafica);
    ui->chkNonCancellaSuServer->setChecked(s.nonCancellaSuServer);
    selezionaTipo(s.tipoAggiornamento);
    // Anything other than "IN" counts as Italian; an empty language field, for example, becomes
    // "IT". gLingua is set to one of the two codes before the Qt language is applied.
    const bool inglese = s.lingua == QLatin1String("IN");
    ui->chkLingua_1->setChecked(inglese);
    ui->chkLingua_0->setChecked(!inglese);
    m_g.gLingua = inglese ? QStringLiteral("IN") : QStringLiteral("IT");
    impostaLinguaQt(m_g.gLingua);
}

// An unknown kind is ignored here, and descrizione returns an empty string for it.
void frmSettaggi::mostraDescrizione(const QString& kind, const QString& testo)
{
    if (kind == QLatin1String("ditta"))
        ui->txtDitta->setText(testo);
    else if (kind == QLatin1String("agente"))
        ui->txtAgente->setText(testo);
    else if (kind == QLatin1String("stagione"))
        ui->txtStagione->setText(testo);
}

QString frmSettaggi::descrizione(const QString& kind) const
{
    if (kind == QLatin1String("ditta"))
        return ui->txtDitta->text();
    if (kind == QLatin1String("agente"))
        return ui->txtAgente->text();
    if (kind == QLatin1String("stagione"))
        return ui->txtStagione->text();
    return {};
}

// These are the controls that make sense only once an enterprise is set. cmdDitta and the
// first-number box are handled separately by the callers.
void frmSettaggi::abilitaDipendenti(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->cmdAgente, ui->cmdStagione, ui->chkCompattaAnagrafica,
                                                      ui->chkAttendiCreazioneAnagrafica, ui->chkNonCancellaSuServer,
                                                      ui->Option1, ui->Option2, ui->Option3, ui->chkLingua_0,
                                                      ui->chkLingua_1})
        w->setEnabled(on);
}

void frmSettaggi::apriInLettura()
{
    abilitaDipendenti(false);
    ui->txtPrimoNumero->setReadOnly(true);
}

// The snapshot is taken only when settings already exist. On a first run m_copie keeps what it
// held, which annulla treats as nothing to restore. Agent, season and options are enabled only if
// an enterprise is already set.
void frmSettaggi::modifica()
{
    if (!m_g.gSettaggiMancanti) {
        m_copie.gAgentePrec = m_g.gAgente;
        m_copie.gDittaPrec = m_g.gDitta;
        m_copie.gStagionePrec = m_g.gStagione;
        m_copie.gPrimoNumeroPrec = ui->txtPrimoNumero->text();
    }
    ui->cmdDitta->setEnabled(true);
    abilitaDipendenti(!m_g.gDitta.isEmpty());
    ui->txtPrimoNumero->setReadOnly(false);
}

bool frmSettaggi::apriRicerca(const QString& kind, const QString& it, const QString& en)
{
    // Returns whether a choice was made. The chosen code and its description come back through
    // gValoreZoom and gDescrizioneZoom, which each caller copies right after a true result.
    return Ricerca::scegli(m_g, this, kind, it, en, 8025, 5355);
}

void frmSettaggi::scegliDitta()
{
    if (!apriRicerca(QStringLiteral("ditta"), QStringLiteral("  Ditta"), QStringLiteral("Enterprise")))
        return;
    // After an enterprise is chosen only the agent can be picked next; the enterprise button locks
    // until modifica runs again.
    m_g.gDitta = m_g.gValoreZoom;
    ui->txtDitta->setText(m_g.gDescrizioneZoom);
    // A new enterprise invalidates the agent and the season chosen for the old one.
    ui->cmdAgente->setEnabled(true);
    ui->cmdDitta->setEnabled(false);
    ui->cmdStagione->setEnabled(false);
    if (!ui->txtAgente->text().isEmpty()) {
        m_g.gAgente.clear();
        ui->txtAgente->clear();
    }
    if (!ui->txtStagione->text().isEmpty()) {
        m_g.gStagione.clear();
        ui->txtStagione->clear();
        ui->cmdStagione->setEnabled(true);
    }
}

void frmSettaggi::scegliAgente()
{
    if (!apriRicerca(QStringLiteral("agente"), QStringLiteral("  Agente"), QStringLiteral("Agent")))
        return;
    m_g.gAgente = m_g.gValoreZoom;
    ui->txtAgente->setText(m_g.gDescrizioneZoom);
    // Once an agent is set only the season stays selectable. Any season already shown is cleared,
    // so it has to be chosen again after the new agent.
    ui->cmdAgente->setEnabled(false);
    ui->cmdDitta->setEnabled(false);
    ui->cmdStagione->setEnabled(true);
    if (!ui->txtStagione->text().isEmpty()) {
        m_g.gStagione.clear();
        ui->txtStagione->clear();
    }
}

void frmSettaggi::scegliStagione()
{
    // The season lookup needs both an enterprise and an agent. Without one of them the agent is
    // told and the focus moves to the button that is missing.
    if (m_g.gDitta.isEmpty()) {
        avvisa(m_g, this,
               QStringLiteral("Prima di procedere alla selezione della Stagione è necessario selezionare una Ditta valida"),
               QStringLiteral("Before selecting a season please select a valid Enterprise code"));
        ui->cmdDitta->setFocus();
        return;
    }
    if (m_g.gAgente.isEmpty()) {
        avvisa(m_g, this,
               QStringLiteral("Prima di procedere alla selezione della Stagione è necessario selezionare Agente valido"),
               QStringLiteral("Before selecting a season please select a valid Agent code"));
        ui->cmdAgente->setFocus();
        return;
    }
    if (!apriRicerca(QStringLiteral("stagione"), QStringLiteral("  Stagione"), QStringLiteral("Season")))
        return;
    m_g.gStagione = m_g.gValoreZoom;
    ui->txtStagione->setText(m_g.gDescrizioneZoom);
}

bool frmSettaggi::salva()
{
    if (m_g.gDitta.isEmpty()) {
        avvisa(m_g, this,
               QStringLiteral("Prima di procedere al salvataggio delle impostazioni è necessario selezionare una Ditta valida"),
               QStringLiteral("Before saving the settings please select a valid Enterprise code"));
        ui->cmdDitta->setFocus();
        return false;
    }
    if (m_g.gAgente.isEmpty()) {
        avvisa(m_g, this,
               QStringLiteral("Prima di procedere al salvataggio delle impostazioni è necessario selezionare Agente valido"),
               QStringLiteral("Before saving the settings please select aq valid Agent"));
        ui->cmdAgente->setFocus();
        return false;
    }
    if (m_g.gStagione.isEmpty()) {
        avvisa(m_g, this,
               QStringLiteral("Prima di procedere al salvataggio delle impostazioni è necessario selezionare una Stagione valida"),
               QStringLiteral("Before saving the settings please select a valid Season"));
        ui->cmdStagione->setFocus();
        return false;
    }
    // The checks run in a fixed order: enterprise, agent, season, then the first number. The first
    // failure stops the save, and the number box is focused and selected so it can be retyped.
    if (!leggiPrimoNumero(ui->txtPrimoNumero->text())) {
        avvisa(m_g, this,
               QStringLiteral("Il numero di partenza ordine deve essere un numero intero da 1 a 999999."),
               QStringLiteral("The first order number must be a whole number from 1 to 999999."));
        ui->txtPrimoNumero->setFocus();
        ui->txtPrimoNumero->selectAll();
        return false;
    }
    emit salvato();
    if (!ScriviSettaggi())
        return false;
    // The panel hides only after a successful write; on any failure it stays open for correction.
    hide();
    return true;
}

bool frmSettaggi::ScriviSettaggi()
{
    // Codes are taken from the globals and everything else from the widgets. The language follows
    // chkLingua_0 alone, so with both boxes clear the row records "IN".
    Settaggi s;
    s.ditta = m_g.gDitta;
    s.agente = m_g.gAgente;
    s.agenteNullo = m_g.gAgente.isEmpty();
    s.stagione = m_g.gStagione;
    s.numPrimoOrdine = ui->txtPrimoNumero->text();
    s.compattaAnagrafica = ui->chkCompattaAnagrafica->isChecked();
    s.attendiCreazioneAnagrafica = ui->chkAttendiCreazioneAnagrafica->isChecked();
    s.nonCancellaSuServer = ui->chkNonCancellaSuServer->isChecked();
    s.tipoAggiornamento = tipoAggiornamento();
    s.lingua = ui->chkLingua_0->isChecked() ? QStringLiteral("IT") : QStringLiteral("IN");
    // scriviSettaggi reports failure by throwing DbError, whose message is appended to the
    // bilingual error shown to the agent.
    try {
        scriviSettaggi(m_g.fileOrdini(), s);
    } catch (const DbError& e) {
        // Nothing was written: say so rather than ask for a restart.
        avvisa(m_g, this,
               QStringLiteral("Errore connessione database (Operazione: scrittura settaggi) \n") + e.message(),
               QStringLiteral("Database Connection Error  (Operation: settings write) \n") + e.message(),
               MessageBox::Critical);
        return false;
    }
    // In the language in force before the change: the new one applies from the next start.
    avvisa(m_g, this, QStringLiteral("Riavviare Ordivo per rendere effettive le modifiche."),
           QStringLiteral("Please restart Ordivo to activate the updates ."));
    return true;
}

// Each saved value is restored only if it is non-empty, so a field with no snapshot keeps its
// current value. All three codes must then be present, or cancelling is refused with a message.
bool frmSettaggi::annulla()
{
    if (!m_copie.gAgentePrec.isEmpty())
        m_g.gAgente = m_copie.gAgentePrec;
    if (!m_copie.gDittaPrec.isEmpty())
        m_g.gDitta = m_copie.gDittaPrec;
    if (!m_copie.gStagionePrec.isEmpty())
        m_g.gStagione = m_copie.gStagionePrec;
    if (!m_copie.gPrimoNumeroPrec.isEmpty())
        ui->txtPrimoNumero->setText(m_copie.gPrimoNumeroPrec);

    if (m_g.gDitta.isEmpty()) {
        avvisa(m_g, this, QStringLiteral("E' necessario selezionare una ditta"),
               QStringLiteral("Please select an enterprise code"));
        return false;
    }
    if (m_g.gAgente.isEmpty()) {
        avvisa(m_g, this, QStringLiteral("E' necessario selezionare un'agente"),
               QStringLiteral("Please select an agent code"));
        return false;
    }
    if (m_g.gStagione.isEmpty()) {
        avvisa(m_g, this, QStringLiteral("E' necessario selezionare una stagione"),
               QStringLiteral("Please select a season code"));
        return false;
    }
    // Closing is allowed when a full snapshot exists or stored settings already exist. On a first
    // run, with gSettaggiMancanti true and nothing saved, the agent is told to save instead and
    // the panel stays open.
    const bool copie = !m_copie.gDittaPrec.isEmpty() && !m_copie.gAgentePrec.isEmpty() && !m_copie.gStagionePrec.isEmpty();
    if (copie || !m_g.gSettaggiMancanti) {
        hide();
        lower();
        emit chiuso();
        return true;
    }
    avvisa(m_g, this, QStringLiteral("E' necessario salvare le impostazioni per proseguire"),
           QStringLiteral("Please save the settings to continue"));
    return false;
}

void frmSettaggi::sceltaLingua(int indice)
{
    // The two boxes behave as a pair: checking one unchecks the other, while unchecking one leaves
    // both clear.
    QCheckBox* questa = indice == 0 ? ui->chkLingua_0 : ui->chkLingua_1;
    QCheckBox* altra = indice == 0 ? ui->chkLingua_1 : ui->chkLingua_0;
    if (questa->isChecked())
        altra->setChecked(false);
}

void frmSettaggi::recuperaSpazio()
{
    MessageBox::inform(this, MessageBox::Information, titoloProgramma(), QStringLiteral("Premere OK per avvio operazioni"));
    // The button is disabled and a wait cursor is shown while compactDatabase runs on the orders
    // file. Both are restored before any result message appears.
    ui->Command2->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString errore;
    const bool ok = compattaDatabase(m_g.fileOrdini(), &errore);
    QApplication::restoreOverrideCursor();
    ui->Command2->setEnabled(true);
    if (ok) {
        MessageBox::inform(this, MessageBox::Information, titoloProgramma(), QStringLiteral("Operazione terminata!"));
    } else {
        // The database is untouched when the compaction fails; tell the agent why.
        avvisa(m_g, this,
               QStringLiteral("Recupero spazio non riuscito: il database è rimasto invariato.\n") + errore,
               QStringLiteral("Database compaction failed: the database was left unchanged.\n") + errore,
               MessageBox::Critical);
    }
}
