/*
 * Leads one order through its three screens. The header (TestataOrdine), rows (CorpoOrdine and its
 * grid) and summary (RiepilogoOrdine) sit in panels given by the host OspiteOrdine and are
 * switched by a bar of buttons. Shared state is the Globali flags gOrdineMostrato,
 * gModificaInCorso, gTestataConfermata and gCopiaSalvata, plus m_testataDaControllare,
 * m_numeroProprio and the saved season. A new order begins at nuovoOrdine and a stored one at
 * mostraOrdineArchiviato; passaAlleRighe checks the header before binding the grid,
 * passaAlRiepilogo leads on to the summary, and esci goes back to the menu. Several steps read
 * whether a button is enabled to tell which phase the order is in.
 */
#include "orders/OrdineInCorso.h"

#include "FlatButton.h"
#include "data/Anagrafica.h"
#include "data/ControlloDati.h"
#include "data/CopiaLavoro.h"
#include "data/Globali.h"
#include "data/Formati.h"
#include "data/Ordini.h"
#include "ui/Controlli.h"
#include "orders/CorpoOrdine.h"
#include "orders/GrigliaRighe.h"
#include "orders/RiepilogoOrdine.h"
#include "orders/TestataOrdine.h"
#include "ui/Aspetto.h"
#include "ui/Lingua.h"
#include "ui/MessageBox.h"
#include "ui/Ricerca.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using Pannello = OspiteOrdine::Pannello;

namespace {

// Buttons start hidden and are shown phase by phase; StrongFocus lets them take keyboard focus.
FlatButton* bottone(QWidget* parent, const char* nome, const QString& testo, int tag)
{
    FlatButton* b = controlliOrdine::bottone(parent, nome, testo, tag, QSize(96, 30), Aspetto::sfondo);
    b->setFocusPolicy(Qt::StrongFocus);
    b->hide();
    return b;
}

QString oggi()
{
    return formatoData(QDate::currentDate());
}

// Content is only laid out when the panel exists and already has a layout.
void inserisci(QWidget* posto, QWidget* contenuto)
{
    if (!posto)
        return;
    if (QLayout* l = posto->layout())
        l->addWidget(contenuto);
}

}

// Parented to the host window, so it lives as long as that window.
OrdineInCorso::OrdineInCorso(Globali& g, OspiteOrdine& ospite) : QObject(ospite.finestra()), m_g(g), m_ospite(ospite)
{
    m_barra = new QWidget(ospite.finestra());
    m_barra->setObjectName(QStringLiteral("barraOrdine"));
    auto* h = new QHBoxLayout(m_barra);
    h->setContentsMargins(16, 6, 16, 0);
    h->setSpacing(8);
    cmdEsci = bottone(m_barra, "cmdEsci", QStringLiteral("Esci"), 227);
    cmdTestata = bottone(m_barra, "cmdTestata", QStringLiteral("Testata"), 200);
    cmdOrdine = bottone(m_barra, "cmdOrdine", QStringLiteral("Ordine"), 201);
    cmdNote = bottone(m_barra, "cmdNote", QStringLiteral("Note"), 202);
    cmdModificaOrdine = bottone(m_barra, "cmdModificaOrdine", QStringLiteral("Modifica"), 225);
    cmdStampa = bottone(m_barra, "cmdStampa", QStringLiteral("Stampa"), 226);
    for (FlatButton* b : {cmdTestata, cmdOrdine, cmdNote, cmdModificaOrdine, cmdStampa})
        h->addWidget(b);
    h->addStretch(1);
    h->addWidget(cmdEsci);
    ospite.inserisciBarra(m_barra);

    m_testata = new TestataOrdine(ospite.pannello(Pannello::Testata));
    inserisci(ospite.pannello(Pannello::Testata), m_testata);
    m_corpo = new CorpoOrdine(g, ospite.pannello(Pannello::Corpo));
    inserisci(ospite.pannello(Pannello::Corpo), m_corpo);
    m_riepilogo = new RiepilogoOrdine(g, ospite.pannello(Pannello::Registra));
    inserisci(ospite.pannello(Pannello::Registra), m_riepilogo);
    m_testata->setDopoListino(cmdOrdine);

    // The action runs only if the button is enabled when Click arrives.
    auto clic = [this](FlatButton* b, auto azione) {
        connect(b, &FlatButton::Click, this, [b, azione] {
            if (b->isEnabled())
                azione();
        });
    };
    clic(cmdTestata, [this] { mostraTestata(); });
    clic(cmdOrdine, [this] { passaAlleRighe(); });
    clic(cmdNote, [this] { passaAlRiepilogo(); });
    clic(cmdModificaOrdine, [this] { modificaOrdine(); });
    clic(cmdStampa, [this] { emit stampaOrdine(numeroOrdine()); });
    clic(cmdEsci, [this] { esci(); });
    connect(m_testata->cmdConsegna, &QPushButton::clicked, this, [this] { apriRicerca(QStringLiteral("consegna")); });
    connect(m_testata->cmdClienti, &QPushButton::clicked, this, [this] { apriRicerca(QStringLiteral("clienti")); });
    connect(m_testata->cmdListino, &QPushButton::clicked, this, [this] { apriRicerca(QStringLiteral("listino")); });
    connect(m_testata, &TestataOrdine::ricerca, this, &OrdineInCorso::apriRicerca);
    // Lets eventFilter catch F1 and Enter on these four buttons.
    for (FlatButton* b : {cmdTestata, cmdOrdine, cmdNote, cmdEsci})
        b->installEventFilter(this);

    // The English texts come with the main window's own (ImpostaLingua at its load): the language is
    // known only once the settings are read.
    m_testata->txtNordine->setReadOnly(true);
}

OrdineInCorso::~OrdineInCorso() = default;

bool OrdineInCorso::modalitaModificabile() const
{
    // New order: editable. Stored order on view: not editable. After modificaOrdine: editable
    // again.
    return !m_g.gOrdineMostrato || m_g.gModificaInCorso;
}

QString OrdineInCorso::numeroOrdine() const
{
    return m_testata->txtNordine->text().trimmed();
}

void OrdineInCorso::mostraPannello(Pannello p)
{
    m_ospite.mostraPannello(p);
}

void OrdineInCorso::nascondiPannello(Pannello p)
{
    if (QWidget* w = m_ospite.pannello(p))
        w->hide();
}

bool OrdineInCorso::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // F1 sends the focus into the grid whenever the rows panel is visible.
        if (ke->key() == Qt::Key_F1 && !m_ospite.pannello(Pannello::Corpo)->isHidden()) {
            m_corpo->vaiAllaGriglia();
            return true;
        }
        // Enter on "Ordine" passes to the rows only from the header.
        if (watched == cmdOrdine && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && !m_ospite.pannello(Pannello::Corpo)->isHidden())
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---- Header -----------------------------------------------------------------------------------

void OrdineInCorso::BloccaTestata(bool blocca)
{
    // Unlocking marks the header for checking, so the next move to the rows or to the summary runs
    // controllaTestata. Locking leaves the mark as it was.
    if (!blocca)
        m_testataDaControllare = true;
    m_testata->txtNordine->setReadOnly(blocca);
    m_testata->txtDataOrdine->setReadOnly(blocca);
    m_testata->txtDataConsegna->setReadOnly(blocca);
    // The price list is chosen, never typed: it stays read-only either way.
    m_testata->cmdClienti->setEnabled(!blocca);
    m_testata->cmdListino->setEnabled(!blocca);
    m_testata->cmdConsegna->setEnabled(!blocca);
}

void OrdineInCorso::svuotaTestata()
{
    TestataOrdine* t = m_testata;
    // The Globali codes are cleared as well, so controllaTestata stops at the customer and the
    // price list until both are chosen again.
    for (QLineEdit* e : {t->txtNordine, t->txtDataConsegna, t->txtDescConsegna, t->txtCliente, t->txtListino})
        e->clear();
    for (QLineEdit* e : t->dettagliCliente())
        e->clear();
    m_riepilogo->txtNote->clear();
    m_g.gCliente.clear();
    m_g.gListino.clear();
    m_g.gConsegna.clear();
    m_g.gCodPagamento.clear();
}

void OrdineInCorso::nuovoOrdine()
{
    // Drops a season taken over from a stored order shown before.
    ripristinaStagione();
    m_g.gCopiaSalvata = false;
    for (FlatButton* b : {cmdNote, cmdTestata, cmdOrdine, cmdModificaOrdine, cmdEsci, cmdStampa}) {
        b->show();
        // Only Ordine and Esci start enabled. A disabled Note is what mostraTestata and
        // passaAlleRighe read as a header not yet confirmed.
        b->setEnabled(b == cmdOrdine || b == cmdEsci);
    }
    m_g.gTestataConfermata = false;
    m_g.gOrdineMostrato = false;
    m_g.gModificaInCorso = false;
    // Its own locking choice is overridden by the explicit unlock after the fields are cleared.
    mostraTestata();
    m_testata->txtDataOrdine->setText(oggi());
    svuotaTestata();
    m_numeroProprio.clear();
    BloccaTestata(false);
    // Read only when no number comes back, to tell apart exhausted numbers, a bad first number
    // from the settings, and anything else, which is reported as a database error.
    EsitoNumero esito = EsitoNumero::Proposto;
    const std::optional<PropostaNumero> p =
        NuovoNumeroOrdine(m_g.fileOrdini(), QStringLiteral("NUOVO"), m_ospite.primoNumero(), &esito);
    if (p) {
        m_testata->txtNordine->setText(p->numero);
    } else if (esito == EsitoNumero::NumeriEsauriti) {
        avvisa(m_g, m_ospite.finestra(), QStringLiteral("Non ci sono più numeri ordine liberi dopo 999999: inserire il numero a mano."),
               QStringLiteral("No free order number is left after 999999: please type the number."), MessageBox::Warning);
    } else if (esito == EsitoNumero::PrimoNumeroNonValido) {
        avvisa(m_g, m_ospite.finestra(), QStringLiteral("Il numero di partenza ordine dei settaggi non è valido: inserire il numero a mano."),
               QStringLiteral("The first order number of the settings is not valid: please type the number."),
               MessageBox::Warning);
    } else {
        avvisa(m_g, m_ospite.finestra(), QStringLiteral("Errore connessione database (Operazione: nuovo numero ordine)"),
               QStringLiteral("Database Connection Error (Operation: new order number)"), MessageBox::Critical);
    }
    m_testata->txtDescConsegna->setFocus(Qt::OtherFocusReason);
}

void OrdineInCorso::mostraTestata()
{
    // Once the header was confirmed or a stored order is shown, it stays locked unless an edit is
    // pending in editable mode. Example: a stored order on view is locked; after modificaOrdine,
    // BloccaTestata(false) set the pending flag, so it opens. On a first visit to a new order it
    // is unlocked and dated today.
    if (cmdNote->isEnabled() || m_g.gTestataConfermata || m_g.gOrdineMostrato) {
        // What was typed and not yet checked stays open to correction.
        BloccaTestata(!(m_testataDaControllare && modalitaModificabile()));
    } else {
        BloccaTestata(false);
        m_testata->txtDataOrdine->setText(oggi());
    }
    m_ospite.ricaricaStagione();
    nascondiPannello(Pannello::Settaggi);
    nascondiPannello(Pannello::Corpo);
    nascondiPannello(Pannello::Menu);
    mostraPannello(Pannello::Testata);
    cmdEsci->show();
}

void OrdineInCorso::mostraCliente(const QString& conto)
{
    QString messaggio;
    // A message is shown whatever came back. The details are cleared first, so a failed lookup
    // leaves them empty, not stale.
    const std::optional<DatiCliente> d = CaricaDatiCliente(m_g, conto, &messaggio);
    if (!messaggio.isEmpty())
        MessageBox::inform(m_ospite.finestra(), MessageBox::Critical, titoloProgramma(), messaggio);
    TestataOrdine* t = m_testata;
    for (QLineEdit* e : t->dettagliCliente())
        e->clear();
    if (!d)
        return;
    t->txtCli_indirizzo->setText(d->indirizzo);
    t->txtCli_Localita->setText(d->localita);
    t->txtCli_Cap->setText(d->cap);
    t->txtCli_Zona->setText(d->zona);
    t->txtCli_Prov->setText(d->provincia);
    t->txtCli_Stato->setText(d->nazione);
    t->txtCli_Pagamento->setText(d->descPagamento);
    t->txtCli_PIVA->setText(d->piva);
    t->txtCli_Porto->setText(d->descPorto);
    t->txtCli_Spedizione->setText(d->descSpedizioniere);
    t->txtCli_Vettore->setText(d->banca);
    t->txtCli_Tel->setText(d->telefono);
    t->txtCli_Fax->setText(d->fax);
    t->txtCli_Consegna->setText(d->abi);
    t->txtCli_CAB->setText(d->cab);
    t->txtCli_CF->setText(d->codiceFiscale);
    m_g.gCodPagamento = d->codPagamento;
    // The code box shows gCliente, not conto; both callers set gCliente before calling.
    t->txtCli_codiceCli->setText(m_g.gCliente);
}

void OrdineInCorso::apriRicerca(const QString& tipo)
{
    TestataOrdine* t = m_testata;
    struct Domanda {
        const char* tipo;
        QPushButton* bottone;
        QLineEdit* casella;
        QString* codice;
        const char* titoloIt;
        const char* titoloEn;
        int larghezza, altezza;
    };
    // Each search kind is tied to its button, the box it fills, the Globali code it sets, its
    // titles and its window size. An unknown kind matches nothing and does nothing.
    const Domanda ricerche[] = {
        {"clienti", t->cmdClienti, t->txtCliente, &m_g.gCliente, "   Clienti", "Customer", 9025, 6000},
        {"listino", t->cmdListino, t->txtListino, &m_g.gListino, "   Listino", "Price List", 9025, 6000},
        {"consegna", t->cmdConsegna, t->txtDescConsegna, &m_g.gConsegna, "  Consegna", "Delivery", 8025, 5355},
    };
    for (const Domanda& r : ricerche) {
        if (tipo != QLatin1String(r.tipo))
            continue;
        // A locked header refuses searches, including those asked for through the ricerca signal.
        if (!r.bottone->isEnabled())
            return;
        if (Ricerca::scegli(m_g, m_ospite.finestra(), tipo, QString::fromLatin1(r.titoloIt), QString::fromLatin1(r.titoloEn),
                            r.larghezza, r.altezza)) {
            *r.codice = m_g.gValoreZoom;
            r.casella->setText(m_g.gDescrizioneZoom);
            if (r.casella == t->txtCliente)
                mostraCliente(m_g.gCliente);
            else if (r.casella == t->txtDescConsegna)
                t->txtDataConsegna->setText(LeggiDescrizione(m_g, m_g.gDescrizioneZoom, QStringLiteral("consegna")));
        }
        // Back on the box: a filled one hands the focus on to the next question.
        m_ospite.finestra()->activateWindow();
        // Clearing first makes setFocus a fresh focus-in even when the box already had the focus.
        r.casella->clearFocus();
        r.casella->setFocus(Qt::OtherFocusReason);
        return;
    }
}

bool OrdineInCorso::controllaTestata()
{
    TestataOrdine* t = m_testata;
    // Warns, remembers the field for testataDaCorreggere, focuses it and optionally selects its
    // text. It returns false, so each check can simply return it.
    auto ferma = [this](QWidget* fuoco, const QString& it, const QString& en, bool seleziona) {
        avvisa(m_g, m_ospite.finestra(), it, en);
        m_campoDaCorreggere = fuoco;
        fuoco->setFocus(Qt::OtherFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(fuoco); e && seleziona)
            e->selectAll();
        return false;
    };
    // A single-digit day or month is accepted; the date is then rewritten through formatoData.
    const QDate data = QDate::fromString(t->txtDataOrdine->text().trimmed(), QStringLiteral("d/M/yyyy"));
    if (!haNumeroGiorno(data))
        return ferma(t->txtDataOrdine, QStringLiteral("Inserire  Data Inserimento ordine correttamente"),
                     QStringLiteral("Please insert order date in the correct format "), true);
    t->txtDataOrdine->setText(formatoData(data));
    // Six digits at most: the number is stored as six.
    const double valore = valOf(t->txtNordine->text().trimmed());
    // Text that is not a number in 1..kUltimoNumeroOrdine stops here.
    if (valore < 1 || valore > kUltimoNumeroOrdine)
        return ferma(t->txtNordine, QStringLiteral("Inserire  Numero ordine correttamente"),
                     QStringLiteral("Please correctly insert the order Number"), false);
    t->txtNordine->setText(t->txtNordine->text().trimmed());
    if (t->txtDescConsegna->text().trimmed().isEmpty())
        return ferma(t->txtDescConsegna, QStringLiteral("Inserire Data Consegna ordine"),
                     QStringLiteral("Please insert the order Delivery Date"), true);
    // Customer and price list are checked by their Globali codes, so text typed into the boxes
    // alone does not count; the focus goes to the choosing button.
    if (m_g.gCliente.trimmed().isEmpty())
        return ferma(t->cmdClienti, QStringLiteral("Inserire Cliente valido"), QStringLiteral("Please insert a valid Customer"),
                     false);
    if (m_g.gListino.trimmed().isEmpty())
        return ferma(t->cmdListino, QStringLiteral("Inserire Listino valido"),
                     QStringLiteral("Please insert a valid price list"), false);
    // One number, one order: a number another stored order has is refused, with the next free one.
    const QString numero = formatoZeri(static_cast<qlonglong>(valOf(numeroOrdine())), 6);
    if (numero != m_numeroProprio) {
        bool inUso = false;
        try {
            inUso = numeroOrdineInUso(m_g, numero);
        } catch (const DbError& e) {
            return ferma(t->txtNordine, QStringLiteral("Errore connessione database (Operazione: controllo numero ordine)\n") + e.message(),
                         QStringLiteral("Database Connection Error (Operation: order number check)\n") + e.message(), false);
        }
        if (inUso) {
            const auto [it, en] = messaggiNumeroInUso(numero);
            return ferma(t->txtNordine, it, en, true);
        }
    }
    // Cleared only once every check has passed.
    m_testataDaControllare = false;
    return true;
}

std::pair<QString, QString> OrdineInCorso::messaggiNumeroInUso(const QString& numero) const
{
    // The first free number is added only when NuovoNumeroOrdine finds one.
    const std::optional<PropostaNumero> p =
        NuovoNumeroOrdine(m_g.fileOrdini(), QStringLiteral("NUOVO"), m_ospite.primoNumero());
    QString it = QStringLiteral("Il numero ordine %1 è già usato da un altro ordine.").arg(numero);
    QString en = QStringLiteral("Order number %1 is already used by another order.").arg(numero);
    if (p) {
        it += QStringLiteral(" Il primo numero libero è %1.").arg(p->numero);
        en += QStringLiteral(" The first free number is %1.").arg(p->numero);
    }
    return {it, en};
}

void OrdineInCorso::testataDaCorreggere()
{
    // Shows the header unlocked and focuses the field recorded by the last failed check, if any.
    nascondiPannello(Pannello::Corpo);
    nascondiPannello(Pannello::Registra);
    nascondiPannello(Pannello::Menu);
    mostraPannello(Pannello::Testata);
    cmdEsci->show();
    BloccaTestata(false);
    if (m_campoDaCorreggere)
        m_campoDaCorreggere->setFocus(Qt::OtherFocusReason);
}

bool OrdineInCorso::testataControllata()
{
    // No check when nothing was unlocked since the last pass, or in view-only mode.
    if (!m_testataDaControllare || !modalitaModificabile())
        return true;
    // Reset so a field from an earlier failure is not focused again.
    m_campoDaCorreggere = nullptr;
    if (controllaTestata())
        return true;
    testataDaCorreggere();
    return false;
}

// Gives the same stop as a failed header check for a number clash found outside controllaTestata,
// with the number selected for retyping.
void OrdineInCorso::numeroGiaUsato(const QString& numero)
{
    const auto [it, en] = messaggiNumeroInUso(numero);
    avvisa(m_g, m_ospite.finestra(), it, en);
    m_campoDaCorreggere = m_testata->txtNordine;
    testataDaCorreggere();
    m_testata->txtNordine->selectAll();
}

// The same stop for a bad order date found outside controllaTestata.
void OrdineInCorso::dataNonValida()
{
    avvisa(m_g, m_ospite.finestra(), QStringLiteral("Inserire  Data Inserimento ordine correttamente"),
           QStringLiteral("Please insert order date in the correct format "));
    m_campoDaCorreggere = m_testata->txtDataOrdine;
    testataDaCorreggere();
    m_testata->txtDataOrdine->selectAll();
}

void OrdineInCorso::ripristinaStagione()
{
    // Restores the season saved by mostraOrdineArchiviato; the reset makes a second call do
    // nothing.
    if (m_stagioneSettaggi) {
        m_g.gStagione = *m_stagioneSettaggi;
        m_stagioneSettaggi.reset();
    }
}

// ---- Rows -------------------------------------------------------------------------------------

void OrdineInCorso::passaAlleRighe()
{
    if (!cmdOrdine->isEnabled())
        return;
    QWidget* corpo = m_ospite.pannello(Pannello::Corpo);
    nascondiPannello(Pannello::Registra);
    cmdEsci->show();
    m_corpo->Text1->setText(m_testata->txtCliente->text());
    m_corpo->CopiaInCorso = false;

    // Note and Testata both enabled means the rows were bound before. Only the header is checked
    // again and the panels switched; the grid keeps its binding.
    if (cmdNote->isEnabled() && cmdTestata->isEnabled()) {
        if (!testataControllata())
            return;
        nascondiPannello(Pannello::Testata);
        mostraPannello(Pannello::Corpo);
        m_corpo->grdDati->setFocus(Qt::OtherFocusReason);
        return;
    }
    // In editable mode the header is checked in full here every time, not only when it is marked
    // for checking.
    if (modalitaModificabile()) {
        for (FlatButton* b : m_corpo->comandiRiga())
            b->show();
        cmdEsci->show();
        m_g.gTestataConfermata = true;
        if (!controllaTestata())
            return;
    } else {
        for (FlatButton* b : m_corpo->comandiRiga())
            b->hide();
    }
    // With the rows already showing, nothing more is done.
    if (corpo->isHidden()) {
        // caricaload runs once for the life of this object.
        if (m_primoCaricamento) {
            m_corpo->caricaload();
            m_primoCaricamento = false;
        }
        nascondiPannello(Pannello::Testata);
        mostraPannello(Pannello::Corpo);
        // Only a new order starts from an empty working copy; a failure there only warns and goes
        // on.
        if (!m_g.gOrdineMostrato) {
            try {
                svuotaCopiaLavoro(m_g);
            } catch (const DbError& e) {
                avvisa(m_g, m_ospite.finestra(), QStringLiteral("Errore nello svuotamento della copia di lavoro.\n") + e.message(),
                       QStringLiteral("Error while emptying the working copy.\n") + e.message(), MessageBox::Critical);
            }
        }
        // View only: the rows are bound read-only by number. An empty order stops with a message,
        // leaving the rows panel shown.
        if (!modalitaModificabile()) {
            m_corpo->lega(CorpoOrdine::Legame::SolaLettura, numeroOrdine());
            if (m_corpo->Data1().isEmpty()) {
                MessageBox::inform(m_ospite.finestra(), MessageBox::Information, titoloProgramma(), QStringLiteral("Ordine vuoto"));
                return;
            }
            m_corpo->grdDati->vaiA(0, 0);
        } else {
            // Enabling Testata here, together with Note below, sends later calls into the short
            // branch above.
            if (m_g.gOrdineMostrato) {
                if (!CaricaOrdine())
                    return;
            } else {
                m_corpo->lega(CorpoOrdine::Legame::Nuovo);
            }
            m_corpo->grdDati->vaiA(0, 0);
            cmdTestata->setEnabled(true);
        }
        cmdNote->show();
        // From now on mostraTestata takes its locking branch.
        cmdNote->setEnabled(true);
        m_corpo->grdDati->setFocus(Qt::OtherFocusReason);
    }
}

bool OrdineInCorso::CaricaOrdine()
{
    // The rows are those of the stored order being changed, whatever number the header shows now.
    const QString numero = m_numeroProprio.isEmpty() ? numeroOrdine() : m_numeroProprio;
    // The free function of the same name loads the rows. On failure its message is shown and the
    // grid binding stays as it was.
    const EsitoCopia e = ::CaricaOrdine(m_g, numero, m_testata->txtDataOrdine->text(),
                                       m_testata->txtDataConsegna->text());
    if (!e.ok) {
        MessageBox::inform(m_ospite.finestra(), MessageBox::Critical, titoloProgramma(), e.messaggio);
        return false;
    }
    m_corpo->lega(CorpoOrdine::Legame::Modifica);
    for (FlatButton* b : m_corpo->comandiRiga())
        b->show();
    return true;
}

void OrdineInCorso::modificaOrdine()
{
    // Refused while the summary panel is showing.
    if (!cmdModificaOrdine->isEnabled() || !m_ospite.pannello(Pannello::Registra)->isHidden())
        return;
    m_g.gModificaInCorso = true;
    if (!CaricaOrdine()) {
        // The order stays as it was on screen: view only.
        m_g.gModificaInCorso = false;
        return;
    }
    // Unlocking also marks the header for checking. Registra opens and Stampa and Modifica close
    // until the order is stored again.
    BloccaTestata(false);
    m_riepilogo->cmdRegistra->setEnabled(true);
    cmdStampa->setEnabled(false);
    cmdModificaOrdine->setEnabled(false);
    m_g.gCopiaSalvata = false;
}

void OrdineInCorso::passaAlRiepilogo()
{
    // An unlocked header must pass its checks before the summary.
    if (!cmdNote->isEnabled() || !testataControllata())
        return;
    // In editable mode, rows not yet saved must be saved first; a failure keeps the user on the
    // rows.
    if (modalitaModificabile() && !m_corpo->salvaRigheInSospeso())
        return;
    if (m_corpo->Data1().isEmpty()) {
        MessageBox::inform(m_ospite.finestra(), MessageBox::Information, titoloProgramma(), QStringLiteral("Ordine vuoto"));
        return;
    }
    nascondiPannello(Pannello::Corpo);
    nascondiPannello(Pannello::Testata);
    nascondiPannello(Pannello::Menu);
    // The optional ControllaOrdine callback can refuse; the rows panel then comes back, while
    // header and menu stay hidden.
    if (modalitaModificabile() && ControllaOrdine && !ControllaOrdine()) {
        mostraPannello(Pannello::Corpo);
        return;
    }
    m_riepilogo->MostraRiepilogo(m_corpo->Data1());
    m_riepilogo->mostraEsito(QString());
    // While on the summary the way out is cmdAnnullaOrdine, not Esci.
    cmdEsci->hide();
    m_riepilogo->cmdAnnullaOrdine->show();
    // Registra works only in editable mode.
    m_riepilogo->cmdRegistra->setEnabled(modalitaModificabile());
    mostraPannello(Pannello::Registra);
}

void OrdineInCorso::esci()
{
    // In editable mode: unchanged since storing, no prompt; a copy already saved, a warning and
    // then out; otherwise the user is asked, and No keeps the order open.
    if (modalitaModificabile()) {
        if (InvariatoDalSalvataggio && InvariatoDalSalvataggio()) {
            // Just stored and not touched since: nothing to warn about.
        } else if (m_g.gCopiaSalvata) {
            avvisa(m_g, m_ospite.finestra(),
                   QStringLiteral("Una copia dell'ordine è già stata salvata. Per eliminarla andare in Mostra Ordine, "
                                  "selezionare l'ordine e premere CANCELLA"),
                   QStringLiteral("Order already saved. To delete it please select Show Order, choose the right order "
                                  "and press DELETE"));
        } else if (!MessageBox::ask(m_ospite.finestra(), m_g.testo(QStringLiteral("Attenzione"), QStringLiteral("Attention")),
                                    m_g.testo(QStringLiteral("Le modifiche non saranno registrate! Uscire?"),
                                              QStringLiteral("Modified data won't be saved! Do you want to exit?")),
                                    MessageBox::Predefinita::No)) {
            return;
        }
        try {
            // The working copy is emptied and the grid bound fresh for the next order.
            svuotaCopiaLavoro(m_g);
        } catch (const DbError&) {
            // Emptied again by the next order anyway.
        }
        m_corpo->lega(CorpoOrdine::Legame::Nuovo);
    }
    // In every mode, modifying ends, the season comes back and only the menu stays on screen.
    m_g.gModificaInCorso = false;
    ripristinaStagione();
    for (FlatButton* b : {cmdNote, cmdTestata, cmdOrdine, cmdEsci, cmdModificaOrdine, cmdStampa})
        b->hide();
    m_riepilogo->cmdAnnullaOrdine->hide();
    m_riepilogo->mostraEsito(QString());
    nascondiPannello(Pannello::Corpo);
    nascondiPannello(Pannello::Testata);
    nascondiPannello(Pannello::Registra);
    nascondiPannello(Pannello::Stampa);
    mostraPannello(Pannello::Menu);
}

// ---- A stored order ---------------------------------------------------------------------------

bool OrdineInCorso::mostraOrdineArchiviato(const QString& numero)
{
    std::optional<TestataArchiviata> a;
    try {
        // A database error warns and returns false; no stored order returns false without a
        // message.
        a = leggiTestataOrdine(m_g, numero);
    } catch (const DbError& e) {
        avvisa(m_g, m_ospite.finestra(), QStringLiteral("Errore recupero dati\n") + e.message(),
               QStringLiteral("Error in retrieving data\n") + e.message(), MessageBox::Critical);
        return false;
    }
    if (!a)
        return false;
    TestataOrdine* t = m_testata;
    svuotaTestata();
    t->txtNordine->setText(a->numero);
    t->txtDataOrdine->setText(a->dataOrdine);
    // Set before mostraCliente, which writes the code box from gCliente.
    m_g.gCliente = a->cliente;
    mostraCliente(a->cliente);
    // The order is shown in its own season; leaving it gives the settings' season back.
    if (!m_stagioneSettaggi)
        m_stagioneSettaggi = m_g.gStagione;
    // The settings' season is saved only by the first stored order shown, so showing another one
    // does not save the first order's season in its place. An order with no season uses the
    // settings' one.
    m_g.gStagione = a->stagione.isEmpty() ? *m_stagioneSettaggi : a->stagione;
    m_g.gListino = a->listino;
    t->txtCliente->setText(a->descCliente);
    t->txtDescConsegna->setText(a->consegna);
    t->txtDataConsegna->setText(LeggiDescrizione(m_g, a->consegna, QStringLiteral("consegna")));
    // gStagione is set above, so this looks up the order's own season.
    t->txtStaDescrizione->setText(LeggiDescrizione(m_g, m_g.gStagione, QStringLiteral("stagione")));
    t->txtListino->setText(LeggiDescrizione(m_g, m_g.gListino, QStringLiteral("listino")));
    m_riepilogo->txtNote->setPlainText(a->note);
    // Lets controllaTestata accept this number as the order's own, and lets CaricaOrdine load
    // these rows even if the header number is changed.
    m_numeroProprio = a->numero;

    // Shown locked and unchecked; the flags mark it as shown, not being modified, not confirmed
    // and not saved.
    BloccaTestata(true);
    m_testataDaControllare = false;
    m_g.gModificaInCorso = false;
    m_g.gOrdineMostrato = true;
    m_g.gTestataConfermata = false;
    m_g.gCopiaSalvata = false;
    nascondiPannello(Pannello::Menu);
    nascondiPannello(Pannello::Corpo);
    nascondiPannello(Pannello::Registra);
    mostraPannello(Pannello::Testata);
    cmdEsci->show();
    cmdEsci->setEnabled(true);
    cmdModificaOrdine->show();
    // An order already sent can be viewed and printed but not modified.
    cmdModificaOrdine->setEnabled(!a->inviato);
    for (FlatButton* b : {cmdTestata, cmdOrdine, cmdNote})
        b->show();
    cmdTestata->setEnabled(true);
    cmdOrdine->setEnabled(true);
    // With Note disabled, passaAlleRighe takes its full path and binds the rows read-only.
    cmdNote->setEnabled(false);
    cmdStampa->show();
    cmdStampa->setEnabled(true);
    cmdOrdine->setFocus(Qt::OtherFocusReason);
    return true;
}
