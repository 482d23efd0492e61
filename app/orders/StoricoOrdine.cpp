/*
 * Attaches the customer's history to the order screen and copies past rows into the order. A
 * rowless PannelloStorico sits under the header and is refreshed through a zero-interval
 * single-shot timer when the customer code changes or the header is shown; F6 or the added button
 * opens a modal dialog with a panel that has rows. Copy requests from either panel end in copia,
 * which checks the order, saves pending rows, calls CopiaRighe and opens a non-modal
 * frmCopiaRighe. Its undo goes to annullaCopia using the ids kept in m_ultimaCopia, until any
 * change to the rows model disables it.
 */
#include "orders/StoricoOrdine.h"

#include "FlatButton.h"
#include "data/ControlloDati.h"
#include "data/CopiaLavoro.h"
#include "data/Globali.h"
#include "orders/CorpoOrdine.h"
#include "orders/GrigliaRighe.h"
#include "orders/ModelloRighe.h"
#include "orders/OrdineInCorso.h"
#include "orders/PannelloStorico.h"
#include "orders/TestataOrdine.h"
#include "ui/Aspetto.h"
#include "ui/Controlli.h"
#include "ui/Lingua.h"
#include "ui/MessageBox.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

// The box layout, anywhere under `l`, that holds `w` directly.
QBoxLayout* layoutDi(QLayout* l, QWidget* w)
{
    if (!l)
        return nullptr;
    // If the widget sits in a layout that is not a box layout, the cast gives null and the search
    // stops there.
    if (l->indexOf(w) >= 0)
        return qobject_cast<QBoxLayout*>(l);
    // Depth-first through nested layouts; widget items have no layout, so the recursive call gets
    // null and returns at once.
    for (int i = 0; i < l->count(); ++i)
        if (QBoxLayout* trovato = layoutDi(l->itemAt(i)->layout(), w))
            return trovato;
    return nullptr;
}

} // namespace

// ---- The copy report --------------------------------------------------------------------------

frmCopiaRighe::frmCopiaRighe(Globali& g, const EsitoCopiaRighe& esito, const QString& numero, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCopiaRighe"));
    setWindowTitle(titoloProgramma());
    setModal(false);
    // Closing frees the dialog; StoricoOrdine holds it through a QPointer, which then reads null.
    setAttribute(Qt::WA_DeleteOnClose);
    Aspetto::applica(this);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(8);
    lblEsito = new QLabel(this);
    lblEsito->setObjectName(QStringLiteral("lblEsitoCopia"));
    // Plain text, so the order number is shown as given and never read as markup.
    lblEsito->setTextFormat(Qt::PlainText);
    QFont f = lblEsito->font();
    f.setWeight(QFont::DemiBold);
    lblEsito->setFont(f);
    const int copiate = static_cast<int>(esito.aggiunte.size());
    lblEsito->setText(g.testo(QStringLiteral("Copiate %1 righe su %2 dall'ordine %3."),
                              QStringLiteral("%1 of %2 rows copied from order %3."))
                          .arg(copiate)
                          .arg(esito.lette)
                          .arg(numero));
    v->addWidget(lblEsito);

    auto* lblFuori = new QLabel(this);
    lblFuori->setObjectName(QStringLiteral("lblNonCopiato"));
    lblFuori->setText(esito.esclusioni.isEmpty()
                          ? g.testo(QStringLiteral("Tutte le righe sono state copiate."), QStringLiteral("Every row was copied."))
                          : g.testo(QStringLiteral("Non copiato, e perché:"), QStringLiteral("Not copied, and why:")));
    v->addWidget(lblFuori);
    lstEsclusioni = new QListWidget(this);
    lstEsclusioni->setObjectName(QStringLiteral("lstEsclusioni"));
    lstEsclusioni->setWordWrap(true);
    lstEsclusioni->setFocusPolicy(Qt::NoFocus);
    for (const Esclusione& e : esito.esclusioni)
        lstEsclusioni->addItem(e.testo);
    // The list shows only when something was left out; the window size below follows the same
    // test.
    lstEsclusioni->setVisible(!esito.esclusioni.isEmpty());
    v->addWidget(lstEsclusioni, 1);

    auto* h = new QHBoxLayout;
    cmdAnnullaCopia = new QPushButton(g.testo(QStringLiteral("Annulla la copia"), QStringLiteral("Undo the copy")), this);
    cmdAnnullaCopia->setObjectName(QStringLiteral("cmdAnnullaCopia"));
    // Not auto-default, so Enter goes to OK, the default button, even while the undo button has
    // focus.
    cmdAnnullaCopia->setAutoDefault(false);
    cmdAnnullaCopia->setEnabled(copiate > 0);
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOkCopia"));
    cmdOk->setDefault(true);
    h->addWidget(cmdAnnullaCopia);
    h->addStretch(1);
    h->addWidget(cmdOk);
    v->addLayout(h);
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdAnnullaCopia, &QPushButton::clicked, this, [this] {
        // Emits only while undo is still allowed; chiudiAnnulla turns that off once the rows
        // change.
        if (cmdAnnullaCopia->isEnabled())
            emit annulla();
    });
    resize(esito.esclusioni.isEmpty() ? QSize(520, 150) : QSize(680, 320));
    cmdOk->setFocus(Qt::OtherFocusReason);
    // Kept for chiudiAnnulla, which shows it as the tooltip of the disabled undo button.
    m_testoChiuso = g.testo(QStringLiteral("Le righe sono cambiate dopo la copia: per toglierle usare F5 e Canc."),
                            QStringLiteral("The rows changed after the copy: remove them with F5 and Canc."));
}

void frmCopiaRighe::chiudiAnnulla()
{
    // Nothing in the report enables the button again, so once the rows change it can only be
    // closed.
    cmdAnnullaCopia->setEnabled(false);
    cmdAnnullaCopia->setToolTip(m_testoChiuso);
}

// ---- The history beside the order -----------------------------------------------------------

StoricoOrdine::StoricoOrdine(Globali& g, OrdineInCorso* ordine) : QObject(ordine), m_g(g), m_ordine(ordine)
{
    // The object is a child of the order, so it is deleted with it.
    TestataOrdine* t = ordine->testata();
    // The space under the header is the history's.
    m_testata = new PannelloStorico(g, false, t);
    // The panel is a child of the header widget and goes into the header's outer layout.
    if (auto* l = qobject_cast<QBoxLayout*>(t->layout())) {
        // Spacer items are removed from the end backwards so the indices still to visit stay
        // valid; this drops the header's stretch, and the panel, added with stretch 1, takes the
        // spare height instead.
        for (int i = l->count() - 1; i >= 0; --i)
            if (l->itemAt(i)->spacerItem())
                delete l->takeAt(i);
        l->addWidget(m_testata, 1);
    }
    m_testata->hide();
    m_aggiorna = new QTimer(this);
    m_aggiorna->setSingleShot(true);
    // Zero interval: start() called again before the timer fires only restarts it, so several
    // changes in one event-loop turn give one refresh, run after the name is written.
    m_aggiorna->setInterval(0);
    connect(m_aggiorna, &QTimer::timeout, this, &StoricoOrdine::aggiornaTestata);
    // The customer code box changes whenever a customer is chosen, a stored order shown, a new
    // order started; the name is written right after it, so the history waits for the event loop.
    connect(t->txtCli_codiceCli, &QLineEdit::textChanged, m_aggiorna, qOverload<>(&QTimer::start));
    t->installEventFilter(this);
    ordine->corpo()->installEventFilter(this);
    connect(m_testata, &PannelloStorico::copia, this,
            [this](const QVector<RigaStorica>& righe) { copia(righe, m_testata->ordineScelto()); });

    CorpoOrdine* c = ordine->corpo();
    m_cmdStorico = controlliOrdine::bottone(c->cmdReset->parentWidget(), "cmdf6", QStringLiteral("F6 Storico"), 0,
                                            QSize(104, 28));
    m_cmdStorico->setFocusPolicy(Qt::NoFocus);
    // Not one of the string table's texts: its English caption is set when the rows are shown.
    m_cmdStorico->setProperty("Tag", QVariant());
    // The button goes right after the reset button in whatever box layout holds it; if none is
    // found it stays outside any layout.
    if (QBoxLayout* l = layoutDi(c->cornice->layout(), c->cmdReset))
        l->insertWidget(l->indexOf(c->cmdReset) + 1, m_cmdStorico);
    connect(m_cmdStorico, &FlatButton::Click, this, [this] {
        if (m_cmdStorico->isEnabled())
            apriStorico();
    });
    connect(c, &CorpoOrdine::tastoGriglia, this, [this](int key, Qt::KeyboardModifiers, bool* gestito) {
        // The grid's key signal passes a handled flag: F6 is taken only when no earlier receiver
        // took it, and the flag is then set for the code that emitted it.
        if (key == Qt::Key_F6 && !*gestito) {
            *gestito = true;
            apriStorico();
        }
    });
    // Any change of the rows after a copy closes the way back through the report.
    ModelloRighe* m = c->modello();
    auto cambiate = [this] {
        // m_report is a QPointer, so once the report is closed and deleted this does nothing.
        if (m_report)
            m_report->chiudiAnnulla();
    };
    connect(m, &QAbstractItemModel::dataChanged, this, cambiate);
    connect(m, &QAbstractItemModel::rowsInserted, this, cambiate);
    connect(m, &QAbstractItemModel::rowsRemoved, this, cambiate);
    connect(m, &QAbstractItemModel::modelReset, this, cambiate);
}

bool StoricoOrdine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ordine->testata() && event->type() == QEvent::Show)
        m_aggiorna->start();
    // The language is known once the settings are read, after the panels were built.
    if (watched == m_ordine->corpo() && event->type() == QEvent::Show)
        m_cmdStorico->setText(m_g.testo(QStringLiteral("F6 Storico"), QStringLiteral("F6 History")));
    return QObject::eventFilter(watched, event);
}

void StoricoOrdine::aggiornaTestata()
{
    TestataOrdine* t = m_ordine->testata();
    const QString cliente = t->txtCli_codiceCli->text().trimmed();
    // An empty or blank code hides the panel without reading anything.
    if (cliente.isEmpty()) {
        m_testata->hide();
        return;
    }
    // The false result of mostra is not checked: the panel itself shows why the orders could not
    // be read.
    m_testata->mostra(cliente, t->txtCliente->text());
    m_testata->show();
}

bool StoricoOrdine::righeAperte() const
{
    // The rows count as open while the note button is enabled and not hidden; isHidden looks only
    // at the button's own flag, not at its parents.
    return m_ordine->cmdNote->isEnabled() && !m_ordine->cmdNote->isHidden();
}

void StoricoOrdine::apriStorico()
{
    // m_dialogo points at the stack dialog only while exec() runs, so a second call during it
    // returns at once.
    if (m_dialogo)
        return;
    TestataOrdine* t = m_ordine->testata();
    CorpoOrdine* c = m_ordine->corpo();
    QWidget* padre = c->window();
    QDialog dlg(padre);
    m_dialogo = &dlg;
    dlg.setObjectName(QStringLiteral("frmStorico"));
    dlg.setWindowTitle(titoloProgramma());
    Aspetto::applica(&dlg);
    auto* v = new QVBoxLayout(&dlg);
    v->setContentsMargins(16, 8, 16, 16);
    auto* p = new PannelloStorico(m_g, true, &dlg);
    v->addWidget(p, 1);
    auto* esci = new QPushButton(m_g.testo(QStringLiteral("Esci (Esc)"), QStringLiteral("Exit (Esc)")), &dlg);
    esci->setObjectName(QStringLiteral("cmdEsciStorico"));
    esci->setAutoDefault(false);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(esci);
    v->addLayout(h);
    connect(esci, &QPushButton::clicked, &dlg, &QDialog::reject);
    QVector<RigaStorica> daCopiare;
    QString numero;
    // The lambda writes into this call's locals; they outlive it because exec() returns only after
    // the dialog is closed, and the connection ends with the dialog.
    connect(p, &PannelloStorico::copia, &dlg, [&](const QVector<RigaStorica>& righe) {
        daCopiare = righe;
        numero = p->ordineScelto();
        dlg.accept();
    });
    // A blank code falls back to m_g.gCliente; otherwise the code is passed as typed, untrimmed.
    const QString cliente = t->txtCli_codiceCli->text().trimmed().isEmpty() ? m_g.gCliente : t->txtCli_codiceCli->text();
    p->mostra(cliente, t->txtCliente->text());
    if (padre) {
        // Size follows the window, clamped to 640–1000 by 420–620: a 1200×800 window gives
        // 1000×620, a 600×400 one gives 640×420.
        dlg.resize(qMin(1000, qMax(640, padre->width() - 40)), qMin(620, qMax(420, padre->height() - 40)));
        dlg.move(padre->frameGeometry().center() - QPoint(dlg.width() / 2, dlg.height() / 2));
    }
    p->tblOrdini->setFocus(Qt::OtherFocusReason);
    dlg.exec();
    m_dialogo = nullptr;
    // The copy runs after exec() has returned, so its checks, messages and report appear with the
    // history dialog already closed.
    if (!daCopiare.isEmpty())
        copia(daCopiare, numero);
    else
        c->grdDati->setFocus(Qt::OtherFocusReason);
}

bool StoricoOrdine::copia(const QVector<RigaStorica>& righe, const QString& numero)
{
    if (righe.isEmpty())
        return false;
    CorpoOrdine* c = m_ordine->corpo();
    QWidget* padre = c->window();
    // The warnings here quote the buttons' current captions, so they name the buttons as they are
    // shown.
    if (!righeAperte()) {
        const QString ordine = m_ordine->cmdOrdine->text().trimmed();
        avvisa(m_g, padre,
               QStringLiteral("Per copiare le righe confermare prima la testata con \"%1\".").arg(ordine),
               QStringLiteral("To copy the rows, first confirm the header with \"%1\".").arg(ordine));
        return false;
    }
    if (c->legame() == CorpoOrdine::Legame::SolaLettura) {
        const QString modifica = m_ordine->cmdModificaOrdine->text().trimmed();
        avvisa(m_g, padre,
               QStringLiteral("L'ordine è in sola visione: premere \"%1\" per copiarvi delle righe.").arg(modifica),
               QStringLiteral("The order is view only: press \"%1\" to copy rows into it.").arg(modifica));
        return false;
    }
    // Copied from the header: the rows are where the agent goes next (their checks first).
    if (m_ordine->testata()->isVisible()) {
        m_ordine->passaAlleRighe();
        // passaAlleRighe runs the header checks; if they leave the rows hidden, the copy stops
        // there.
        if (!c->isVisible())
            return false;
    }
    // What was typed and not yet written goes first, so the copied rows follow it.
    if (!c->salvaRigheInSospeso())
        return false;
    // The delivery date comes from the hidden date box, not from the description shown beside it.
    const EsitoCopiaRighe e = CopiaRighe(m_g, righe, m_ordine->testata()->txtDataConsegna->text());
    if (!e.ok) {
        // On failure the previous report stays open and m_ultimaCopia still holds the last copy.
        MessageBox::inform(padre, MessageBox::Critical, titoloProgramma(), e.messaggio);
        return false;
    }
    // A new copy replaces the previous report; its undo is lost with it, as m_ultimaCopia is
    // overwritten below.
    if (m_report)
        m_report->close();
    if (!e.aggiunte.isEmpty()) {
        // Rebinding with the current mode reloads the rows so the copied ones appear; the cursor
        // goes to the first added id, and qMax keeps the target row from going below 0.
        c->lega(c->legame());
        const int prima = c->Data1().positionOf(e.aggiunte.first());
        c->grdDati->vaiA(qMax(0, prima), colArticolo);
    }
    c->grdDati->setFocus(Qt::OtherFocusReason);
    m_ultimaCopia = e.aggiunte;
    c->mostraEsito(m_g.testo(QStringLiteral("Copiate %1 righe dall'ordine %2."), QStringLiteral("%1 rows copied from order %2."))
                       .arg(e.aggiunte.size())
                       .arg(numero));

    // The report opens even when nothing was added, to list what was left out; its undo button is
    // then disabled.
    auto* r = new frmCopiaRighe(m_g, e, numero, padre);
    m_report = r;
    connect(r, &frmCopiaRighe::annulla, this, &StoricoOrdine::annullaCopia);
    // Closing the report, by either button, returns focus to the grid.
    connect(r, &QDialog::finished, c->grdDati, [c] { c->grdDati->setFocus(Qt::OtherFocusReason); });
    if (padre)
        r->move(padre->frameGeometry().center() - QPoint(r->width() / 2, r->height() / 2));
    r->show();
    r->activateWindow();
    return !e.aggiunte.isEmpty();
}

void StoricoOrdine::annullaCopia()
{
    CorpoOrdine* c = m_ordine->corpo();
    QString messaggio;
    // On failure the message is shown and nothing else changes: the ids, the report and its undo
    // stay as they were.
    if (!AnnullaCopiaRighe(m_g, m_ultimaCopia, &messaggio)) {
        MessageBox::inform(c->window(), MessageBox::Critical, titoloProgramma(), messaggio);
        return;
    }
    const int tolte = static_cast<int>(m_ultimaCopia.size());
    m_ultimaCopia.clear();
    if (m_report)
        m_report->close();
    c->lega(c->legame());
    // After the removal the cursor goes to the last remaining row; qMax gives row 0 when none
    // remain.
    c->grdDati->vaiA(qMax(0, c->Data1().recordCount() - 1), colArticolo);
    c->mostraEsito(m_g.testo(QStringLiteral("Copia annullata: %1 righe tolte."), QStringLiteral("Copy undone: %1 rows removed."))
                       .arg(tolte));
}
