/*
 * Wires the order panels' row commands, grid keys and save and cancel buttons to actions on the
 * rows grid and its working-copy data. The constructor connects each button and key to a method,
 * installs this object as event filter for hover tips, and hands controlla and
 * invariatoDalSalvataggio to OrdineInCorso as callbacks. Row commands pass ammesso before touching
 * the grid. Saving runs controllaRighe and then scrivi, and firma records what was stored so
 * annulla can skip its warning when nothing changed since. State shared with the rest of the
 * program lives in the Globali flags gOrdineMostrato, gModificaInCorso and gCopiaSalvata, and here
 * in m_firmaSalvata.
 */
#include "orders/ComandiOrdine.h"

#include "FlatButton.h"
#include "ToolTipControl.h"
#include "data/ControlloDati.h"
#include "data/CopiaLavoro.h"
#include "data/Database.h"
#include "data/Formati.h"
#include "data/Globali.h"
#include "data/RipetiColori.h"
#include "orders/CorpoOrdine.h"
#include "orders/GrigliaRighe.h"
#include "orders/ModelloRighe.h"
#include "orders/OrdineInCorso.h"
#include "orders/RiepilogoOrdine.h"
#include "orders/TestataOrdine.h"
#include "ui/FlexGrid.h"
#include "ui/Lingua.h"
#include "ui/MessageBox.h"
#include "ui/frmZoom.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace {

// Lets the wait label be drawn before the work starts.
void lasciaDisegnare()
{
    // User input is excluded, so pending repaints are drawn but the agent cannot click or type
    // while the work that follows runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Only day/month/four-digit-year text, after trimming, gives a valid date; any other shape,
// including an empty box, gives an invalid QDate.
QDate data(const QString& testo)
{
    return QDate::fromString(testo.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// The order becomes the QObject parent, so this object is destroyed with it; ordine must not be
// null, since it is dereferenced at once for the three panels.
ComandiOrdine::ComandiOrdine(Globali& g, OrdineInCorso* ordine)
    : QObject(ordine), m_g(g), m_ordine(ordine), m_ospite(ordine->ospite()), m_corpo(ordine->corpo()), m_riepilogo(ordine->riepilogo())
{
    CorpoOrdine* c = m_corpo;
    // Enabled state and read-only binding are checked at each click, not at connect time, so a
    // button disabled later is ignored without reconnecting.
    auto clic = [this](FlatButton* b, auto azione) {
        connect(b, &FlatButton::Click, this, [this, b, azione] {
            if (b->isEnabled() && !solaLettura())
                azione();
        });
    };
    // The clicked button passes false: only the F2 key marks CopiaInCorso.
    clic(c->cmdf2, [this] { copiaSotto(false); });
    clic(c->cmdf3, [this] { cancella(); });
    clic(c->cmdf4, [this] { duplica(); });
    clic(c->cmdf5, [this] { seleziona(); });
    clic(c->cmdf9, [this] { colori(); });
    clic(c->cmdReset, [this] { salvaCopia(); });
    // Registra only checks its own enabled state, not the read-only binding; registra itself
    // returns early for a shown order that is not being changed.
    connect(m_riepilogo->cmdRegistra, &FlatButton::Click, this, [this] {
        if (m_riepilogo->cmdRegistra->isEnabled())
            registra();
    });
    // Cancel runs on every click, enabled or not and in read-only binding too, since it must
    // always be able to leave the order.
    connect(m_riepilogo->cmdAnnullaOrdine, &FlatButton::Click, this, [this] { annulla(); });

    // Keys arrive here only when CorpoOrdine::tasto has not handled them itself. Each case marks
    // the key as handled; Delete marks it only when eliminaSelezionate found saved rows to delete,
    // so with no selection the key is left to the grid. Canc/F3 has no key case: cmdf3 is reached
    // only by its button.
    connect(c, &CorpoOrdine::tastoGriglia, this, [this](int key, Qt::KeyboardModifiers, bool* gestito) {
        if (solaLettura())
            return;
        switch (key) {
        case Qt::Key_F2:
            *gestito = true;
            copiaSotto(true);
            break;
        case Qt::Key_F4:
            *gestito = true;
            duplica();
            break;
        case Qt::Key_F5:
            *gestito = true;
            seleziona();
            break;
        case Qt::Key_F9:
            *gestito = true;
            colori();
            break;
        case Qt::Key_Delete:
            *gestito = eliminaSelezionate();
            break;
        default:
            break;
        }
    });
    // The callbacks let OrdineInCorso run the row check and ask about unsaved changes without
    // calling this class directly.
    m_ordine->ControllaOrdine = [this] { return controlla(); };
    m_ordine->InvariatoDalSalvataggio = [this] { return invariatoDalSalvataggio(); };

    // Tips of the commands whose use is not obvious, drawn inside the rows panel.
    m_tip = new ToolTipControl(c);
    m_tip->setObjectName(QStringLiteral("ttComandiRiga"));
    m_tip->setAppearance(ToolTipControl::roundedbox);
    m_tip->setWordwrap(true);
    // The tip stays hidden until the pointer enters a command that has a hint.
    m_tip->Hide();
    // Tips keep their one text in both languages.
    const QString f2 = QStringLiteral("Posizionarsi sotto la casella da copiare e premere F2");
    // Hints are kept as the dynamic property "suggerimento", which eventFilter reads back; buttons
    // not listed here have none and show no tip. F9 reuses the F2 text.
    const QHash<FlatButton*, QString> suggerimenti{
        {c->cmdf2, f2},
        {c->cmdf4, QStringLiteral("Posizionarsi sulla riga da duplicare e premere F4")},
        {c->cmdf9, f2},
        {c->cmdReset, QStringLiteral("Salva una copia dell'ordine.")}};
    for (auto it = suggerimenti.begin(); it != suggerimenti.end(); ++it) {
        it.key()->setProperty("suggerimento", it.value());
        it.key()->setAccessibleDescription(it.value());
    }
    // Every row command and both summary buttons are filtered, for the Enter and Leave handling
    // below.
    for (FlatButton* b : c->comandiRiga())
        b->installEventFilter(this);
    m_riepilogo->cmdRegistra->installEventFilter(this);
    m_riepilogo->cmdAnnullaOrdine->installEventFilter(this);
}

bool ComandiOrdine::solaLettura() const
{
    return m_corpo->legame() == CorpoOrdine::Legame::SolaLettura;
}

void ComandiOrdine::avviso(const QString& testo, int icona)
{
    MessageBox::inform(m_ospite.finestra(), static_cast<MessageBox::Icon>(icona), titoloProgramma(), testo);
}

// On Enter the sibling commands are redrawn and, for a button with a hint, the tip is placed under
// it and armed with a 600 ms timer; Leave on any button disarms and hides it. The event is always
// passed on to the base filter, so the buttons still see it.
bool ComandiOrdine::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        CorpoOrdine* c = m_corpo;
        // Passing over one command puts the others back in their normal look.
        static const auto altri = [](CorpoOrdine* c, QObject* w) -> QList<FlatButton*> {
            // Hovering cmdf9, cmdReset or a button not listed refreshes none of the row commands.
            if (w == c->cmdf2 || w == c->cmdf3)
                return {c->cmdf4, c->cmdf5, c->cmdf10, c->cmdf9};
            if (w == c->cmdf4)
                return {c->cmdf3, c->cmdf5, c->cmdf10, c->cmdf9};
            if (w == c->cmdf5)
                return {c->cmdf3, c->cmdf4, c->cmdf10, c->cmdf9};
            if (w == c->cmdf10)
                return {c->cmdf3, c->cmdf4, c->cmdf5, c->cmdf9};
            return {};
        };
        for (FlatButton* b : altri(c, watched))
            b->Refresh();
        if (watched == m_riepilogo->cmdRegistra)
            m_riepilogo->cmdAnnullaOrdine->Refresh();
        else if (watched == m_riepilogo->cmdAnnullaOrdine)
            m_riepilogo->cmdRegistra->Refresh();

        auto* b = qobject_cast<FlatButton*>(watched);
        const QString testo = b ? b->property("suggerimento").toString() : QString();
        if (!testo.isEmpty()) {
            // The point 4 pixels below the button's bottom-left corner, in panel coordinates: a
            // button at (120, 10) with height 28 gives (120, 42).
            const QPoint sotto = b->mapTo(c, QPoint(0, b->height() + 4));
            m_tip->Hide();
            // The tip takes a fresh image of the panel and the same point both as its source and
            // as its own position.
            m_tip->setSrcHdc(c->grab());
            m_tip->setSrcX(sotto.x());
            m_tip->setSrcY(sotto.y());
            m_tip->setTooltipLeft(sotto.x());
            m_tip->setTooltipTop(sotto.y());
            m_tip->setText(testo);
            m_tip->setInterval(600);
            m_tip->setTimerEnabled(true);
        }
    } else if (event->type() == QEvent::Leave && qobject_cast<FlatButton*>(watched)) {
        m_tip->setTimerEnabled(false);
        m_tip->Hide();
    }
    return QObject::eventFilter(watched, event);
}

// ---- Row commands ------------------------------------------------------------------------------

RigaOrdine ComandiOrdine::rigaDaGriglia(int riga) const
{
    // Every field is read as the model's text; the 20 quantities come from the consecutive columns
    // starting at colPrimaTaglia.
    const ModelloRighe* m = m_corpo->modello();
    RigaOrdine r;
    r.articolo = m->testo(riga, colArticolo);
    r.colore = m->testo(riga, colColore);
    for (int k = 0; k < 20; ++k)
        r.quantita[k] = m->testo(riga, colPrimaTaglia + k);
    r.totale = m->testo(riga, colTotale);
    r.descArticolo = m->testo(riga, colDescArticolo);
    r.descColore = m->testo(riga, colDescColore);
    r.prezzo = m->testo(riga, colPrezzo);
    return r;
}

// visibili is never negative; indice is the current row minus the first fully shown one, e.g. rows
// 5 to 14 wholly shown with current row 7 give visibili 10 and indice 2. indice can fall outside
// 0..visibili-1 when the current row is scrolled out of view.
void ComandiOrdine::posizione(int* visibili, int* indice) const
{
    const GrigliaRighe* gr = m_corpo->grdDati;
    // Counted over the rows wholly on screen, as the agent sees them.
    const auto [primo, ultima] = gr->righeIntere();
    *visibili = std::max(0, ultima - primo + 1);
    *indice = gr->rigaCorrente() - std::max(0, primo);
}

bool ComandiOrdine::ammesso(ComandoRiga comando)
{
    // The cell editor is closed first, so the checks and the command read the row without an
    // editor still open on it.
    m_corpo->grdDati->chiudiEditor();
    int visibili = 0, indice = 0;
    posizione(&visibili, &indice);
    // No current row, or a position comandoAmmesso refuses, ends the command without a message;
    // only rifiutoUltimaRiga's refusal is shown.
    if (m_corpo->grdDati->rigaCorrente() < 0 || !comandoAmmesso(visibili, indice))
        return false;
    const QString rifiuto = rifiutoUltimaRiga(m_g, comando, visibili, indice);
    if (!rifiuto.isEmpty()) {
        avviso(rifiuto, MessageBox::Information);
        return false;
    }
    return true;
}

void ComandiOrdine::copiaSotto(bool daGriglia)
{
    // The flag is set before the check, so it stays on even when the copy is refused; only
    // CorpoOrdine::confermaRiga clears it, and cambioCella uses it to run the article and colour
    // checks when the cursor changes row.
    if (daGriglia)
        m_corpo->CopiaInCorso = true;
    if (!ammesso(ComandoRiga::CopiaSotto))
        return;
    GrigliaRighe* gr = m_corpo->grdDati;
    const int riga = gr->rigaCorrente();
    // The source is always the row just above the current one.
    const RigaOrdine sopra = rigaDaGriglia(riga - 1);
    if (!sopra.completa()) {
        // With an incomplete source the cursor goes onto it, in the same column, so the agent can
        // complete it.
        gr->vaiA(riga - 1, std::max(0, gr->colonnaCorrente()));
        avviso(messaggioRigaIncompleta(m_g, ComandoRiga::CopiaSotto), MessageBox::Information);
        return;
    }
    // CopiaSotto decides what one press copies: stato 0 fills article, description and price and
    // clears the colour; 1 fills the colour and its description; any other value fills the total
    // and all 20 quantities. p.colonna is where the cursor lands afterwards.
    const PassoCopia p = CopiaSotto(rigaDaGriglia(riga), sopra);
    ModelloRighe* m = m_corpo->modello();
    switch (p.stato) {
    case 0:
        m->imposta(riga, colArticolo, p.riga.articolo);
        m->imposta(riga, colDescArticolo, p.riga.descArticolo);
        // The price goes in as the number leggiNumero reads from its text; the other fields go in
        // as text.
        m->imposta(riga, colPrezzo, leggiNumero(p.riga.prezzo));
        m->imposta(riga, colColore, QString());
        m_corpo->txtDescArticolo->setText(p.riga.descArticolo);
        break;
    case 1:
        m->imposta(riga, colColore, p.riga.colore);
        m->imposta(riga, colDescColore, p.riga.descColore);
        m_corpo->txtDescColore->setText(p.riga.descColore);
        break;
    default:
        m->imposta(riga, colTotale, p.riga.totale);
        for (int k = 0; k < 20; ++k)
            m->imposta(riga, colPrimaTaglia + k, p.riga.quantita[k]);
        break;
    }
    m->aggiornaRiga(riga);
    // Moving on runs the row checks for what was copied.
    gr->vaiA(riga, p.colonna);
    gr->setFocus(Qt::OtherFocusReason);
}

void ComandiOrdine::duplica()
{
    if (!ammesso(ComandoRiga::Duplica))
        return;
    GrigliaRighe* gr = m_corpo->grdDati;
    const int colonna = std::max(0, gr->colonnaCorrente());
    const RigaOrdine riga = rigaDaGriglia(gr->rigaCorrente());
    if (!riga.completa()) {
        avviso(messaggioRigaIncompleta(m_g, ComandoRiga::Duplica), MessageBox::Information);
        return;
    }
    // A new record is added, filled with campiDuplicato's fields and written in one go. On a
    // database error the pending record is cancelled at its position and the model reloaded, so no
    // half-made row stays on screen; on success the cursor lands on the last record, the
    // duplicate, in the column it was in.
    ControlloDati& dati = m_corpo->Data1();
    dati.addNew();
    const int nuova = dati.absolutePosition();
    try {
        for (const auto& [campo, valore] : campiDuplicato(riga))
            dati.setValue(campo, valore);
        dati.update();
    } catch (const DbError& e) {
        dati.cancelUpdate(nuova);
        m_corpo->modello()->ricarica();
        avvisa(m_g, m_ospite.finestra(), QStringLiteral("La riga non è stata duplicata.\n") + e.message(),
               QStringLiteral("The row has not been duplicated.\n") + e.message(), MessageBox::Critical);
        return;
    }
    dati.moveLast();
    m_corpo->modello()->ricarica();
    gr->vaiA(dati.recordCount() - 1, colonna);
    gr->setFocus(Qt::OtherFocusReason);
}

void ComandiOrdine::seleziona()
{
    GrigliaRighe* gr = m_corpo->grdDati;
    const int riga = gr->rigaCorrente();
    // Nothing happens with no current row or on the new-row line. Select adds to the existing
    // selection, so several F5 presses build a multi-row selection for Delete.
    if (riga < 0 || m_corpo->modello()->rigaNuova(riga))
        return;
    gr->chiudiEditor();
    gr->selectionModel()->select(gr->model()->index(riga, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The button only explains and selects the current row; the rows are removed by the Delete key,
// through eliminaSelezionate.
void ComandiOrdine::cancella()
{
    avvisa(m_g, m_ospite.finestra(),
           QStringLiteral("Selezionare la riga da cancellare e premere il tasto Del o Canc della tastiera"),
           QStringLiteral("Please select the row to delete and press the CANC key or the DEL key on the keyboard"));
    seleziona();
    m_corpo->grdDati->setFocus(Qt::OtherFocusReason);
}

bool ComandiOrdine::eliminaSelezionate()
{
    GrigliaRighe* gr = m_corpo->grdDati;
    ModelloRighe* m = m_corpo->modello();
    QList<int> righe;
    // Selected new-row lines are skipped: only stored rows can be deleted.
    for (const QModelIndex& i : gr->selectionModel()->selectedRows())
        if (!m->rigaNuova(i.row()))
            righe << i.row();
    if (righe.isEmpty())
        return false;
    gr->chiudiEditor();
    // Rows go from the highest index down, so each deletion leaves the indexes still to delete
    // unchanged: with 2 and 5 selected, 5 goes first, then 2.
    std::sort(righe.begin(), righe.end(), std::greater<int>());
    gr->selectionModel()->clearSelection();
    for (const int r : righe) {
        try {
            m_corpo->Data1().deleteAt(r);
            m->rigaRimossa(r);
        } catch (const DbError& e) {
            avvisa(m_g, m_ospite.finestra(), QStringLiteral("La riga non è stata cancellata.\n") + e.message(),
                   QStringLiteral("The row has not been deleted.\n") + e.message(), MessageBox::Critical);
            // The first failure stops the loop; rows already deleted stay deleted.
            break;
        }
    }
    // After the descending sort, righe.last() is the lowest selected row; the cursor goes there,
    // or to the last row when the list has become shorter.
    gr->vaiA(std::min(righe.last(), m->rowCount() - 1), colArticolo);
    return true;
}

void ComandiOrdine::colori()
{
    if (!ammesso(ComandoRiga::Colori))
        return;
    GrigliaRighe* gr = m_corpo->grdDati;
    // The colours are repeated from the row above the current one, and the cursor moves there
    // before the dialog opens.
    const int riferimento = gr->rigaCorrente() - 1;
    gr->vaiA(riferimento, std::max(0, gr->colonnaCorrente()));
    const RigaOrdine riga = rigaDaGriglia(riferimento);
    RichiestaColori richiesta;
    // The request is filled from the reference row before its completeness is checked.
    ImpostaSorgenteColori(richiesta, riga);
    if (!riga.completa()) {
        avviso(messaggioRigaIncompleta(m_g, ComandoRiga::Colori), MessageBox::Information);
        return;
    }
    // The dialog adds rows to the working copy: what is typed goes there first.
    if (!m_corpo->salvaRigheInSospeso())
        return;
    // The header's delivery date goes to the dialog as text, exactly as typed.
    richiesta.gDataConsegnaSorgente = m_ordine->testata()->txtDataConsegna->text();
    frmZoom::scegli(m_g, m_corpo, QStringLiteral("colore"), QStringLiteral("   Colori"), QStringLiteral("Colors"), 9025,
                    6000, frmZoom::Modo::RipetiColori, riga.articolo.trimmed(), &richiesta);
    // The dialog may have added rows, so the rows are read again and the cursor goes to the last
    // record.
    rileggiRighe();
    gr->vaiA(m_corpo->Data1().recordCount() - 1, 19);
    gr->setFocus(Qt::OtherFocusReason);
}

// A failed refresh is reported, but the model is still reloaded from what the data control holds.
// A positive corrente is a row id: when found the cursor moves to it, otherwise it stays where it
// was. The default -1 only moves the data control to its last record, not the grid cursor.
void ComandiOrdine::rileggiRighe(qint64 corrente, int colonna)
{
    ControlloDati& dati = m_corpo->Data1();
    try {
        dati.refresh();
    } catch (const DbError& e) {
        avvisa(m_g, m_ospite.finestra(), QStringLiteral("Errore nella lettura delle righe dell'ordine.\n") + e.message(),
               QStringLiteral("Error while reading the order rows.\n") + e.message(), MessageBox::Critical);
    }
    m_corpo->modello()->ricarica();
    if (corrente > 0) {
        const int pos = dati.positionOf(corrente);
        if (pos >= 0) {
            dati.moveTo(pos);
            m_corpo->grdDati->vaiA(pos, colonna);
        }
    } else {
        dati.moveLast();
    }
}

// ---- Check and save ---------------------------------------------------------------------------

bool ComandiOrdine::controllaRighe()
{
    // The leading :: calls the free check function over the working copy.
    const EsitoControllo esito = ::ControllaOrdine(m_g);
    if (esito.ok) {
        // The check may have put totals and prices right: the grid and the summary read them again.
        rileggiRighe();
        return true;
    }
    // A database error is shown as critical; a failing row is only informational.
    avviso(esito.messaggio, esito.erroreDatabase ? MessageBox::Critical : MessageBox::Information);
    // Then the failing row becomes current, with the grid's own checks as it arrives there.
    rileggiRighe(esito.rowid);
    m_corpo->grdDati->setFocus(Qt::OtherFocusReason);
    return false;
}

// The wait indicator and the Registra panel are shown before the check, so the agent sees them
// while it runs; on failure the panel is hidden again. The second lasciaDisegnare lets the panel
// finish painting before the caller goes on.
bool ComandiOrdine::controlla()
{
    RiepilogoOrdine* r = m_riepilogo;
    r->mostraAttesa(true);
    m_ospite.mostraPannello(OspiteOrdine::Pannello::Registra);
    lasciaDisegnare();
    const bool ok = controllaRighe();
    r->mostraAttesa(false);
    if (!ok) {
        if (QWidget* p = m_ospite.pannello(OspiteOrdine::Pannello::Registra))
            p->hide();
        return false;
    }
    lasciaDisegnare();
    return true;
}

DatiOrdine ComandiOrdine::datiOrdine()
{
    TestataOrdine* t = m_ordine->testata();
    // The box keeps exactly what was typed: the line break that ends the stored note is the
    // save's own business.
    DatiOrdine d;
    d.numero = t->txtNordine->text();
    // Each date goes through data(), so a malformed one is stored as an invalid QDate.
    d.dataOrdine = data(t->txtDataOrdine->text());
    d.dataConsegna = data(t->txtDataConsegna->text());
    d.cliente = t->txtCliente->text();
    d.consegna = t->txtDescConsegna->text();
    d.note = m_riepilogo->txtNote->toPlainText();
    // The number this session stored last, so the save can replace that order rather than add a
    // second one.
    d.numeroSostituito = m_ordine->numeroProprio();
    return d;
}

bool ComandiOrdine::scrivi()
{
    // A header changed since its checks ran is checked again before it is stored.
    if (!m_ordine->testataControllata())
        return false;
    // The number box takes whatever number the save returns, whether or not it succeeded.
    const EsitoRegistrazione esito = RegistraOrdine(m_g, datiOrdine());
    m_ordine->testata()->txtNordine->setText(esito.numero);
    if (!esito.ok) {
        // Failure reasons are tried in this order: number already in use, then invalid date, then
        // any other error with its own message.
        if (esito.numeroInUso)
            m_ordine->numeroGiaUsato(esito.numero);
        else if (esito.dataNonValida)
            m_ordine->dataNonValida();
        else
            avviso(esito.messaggio, MessageBox::Critical);
        return false;
    }
    // From now on this order is the stored one, under this number: a later save replaces it.
    m_g.gModificaInCorso = true;
    m_ordine->setNumeroProprio(esito.numero);
    return true;
}

// Fields are joined with the unit separator 0x1f and a null value stands as \x01, so a null field
// never matches an empty one. Dates are in ISO form, empty when invalid; the global customer,
// price list and delivery are included alongside the header boxes.
QString ComandiOrdine::firma()
{
    // Everything a save writes: header, notes and every field of every row.
    const DatiOrdine d = datiOrdine();
    QStringList parti{d.numero.trimmed(), d.dataOrdine.toString(Qt::ISODate), d.dataConsegna.toString(Qt::ISODate),
                      d.cliente, d.consegna, d.note, m_g.gCliente, m_g.gListino, m_g.gConsegna};
    const ControlloDati& dati = m_corpo->Data1();
    const int campi = static_cast<int>(dati.fieldNames().size());
    for (int r = 0; r < dati.recordCount(); ++r)
        for (int c = 0; c < campi; ++c) {
            const QVariant v = dati.valueAt(r, c);
            parti << (v.isNull() ? QStringLiteral("\x01") : v.toString());
        }
    return parti.join(QChar(0x1f));
}

bool ComandiOrdine::invariatoDalSalvataggio()
{
    // An empty signature means nothing was stored since the last cancel, so the order counts as
    // changed.
    return !m_firmaSalvata.isEmpty() && m_firmaSalvata == firma();
}

void ComandiOrdine::registra()
{
    // A shown order that is not being changed is never saved again.
    if (m_g.gOrdineMostrato && !m_g.gModificaInCorso)
        return;
    m_ordine->cmdModificaOrdine->hide();
    m_ordine->cmdStampa->hide();
    m_riepilogo->mostraEsito(QString());
    lasciaDisegnare();
    // On failure the print and modify commands stay hidden and the exit command is not shown.
    if (!scrivi())
        return;
    // The signature is taken after the save, from what was just stored.
    m_firmaSalvata = firma();
    const QString numero = m_ordine->numeroOrdine();
    m_riepilogo->mostraEsito(m_g.testo(QStringLiteral("Ordine %1 registrato.").arg(numero),
                                       QStringLiteral("Order %1 saved.").arg(numero)));
    // Saved: the agent may leave at once.
    m_ordine->cmdEsci->show();
    m_ordine->cmdEsci->setEnabled(true);
}

void ComandiOrdine::salvaCopia()
{
    // Nothing is done when a pending row cannot be written or there are no rows.
    if (!m_corpo->salvaRigheInSospeso() || m_corpo->Data1().isEmpty())
        return;
    m_corpo->Label50->show();
    // Commands are disabled during the check and save and re-enabled whatever the outcome.
    for (FlatButton* b : m_corpo->comandiRiga())
        b->setEnabled(false);
    m_corpo->mostraEsito(QString());
    lasciaDisegnare();
    if (controllaRighe() && scrivi()) {
        // gCopiaSalvata makes annulla warn about the stored copy instead of asking; unlike
        // registra this does not update m_firmaSalvata.
        m_g.gCopiaSalvata = true;
        const QString numero = m_ordine->numeroOrdine();
        m_corpo->mostraEsito(m_g.testo(QStringLiteral("Copia dell'ordine %1 salvata.").arg(numero),
                                       QStringLiteral("A copy of order %1 was saved.").arg(numero)));
    }
    for (FlatButton* b : m_corpo->comandiRiga())
        b->setEnabled(true);
    m_corpo->Label50->hide();
    m_corpo->grdDati->setFocus(Qt::OtherFocusReason);
}

void ComandiOrdine::annulla()
{
    // A read-only shown order skips all warnings and the emptying of the working copy and goes
    // straight to resetting the panels.
    const bool modificabile = !m_g.gOrdineMostrato || m_g.gModificaInCorso;
    if (modificabile) {
        // Three cases: unchanged since the save, no message; a copy already stored, a warning and
        // then on; otherwise a question whose default is No, and No leaves everything as it is.
        if (invariatoDalSalvataggio()) {
            // Just saved and not touched since: nothing to warn about.
        } else if (m_g.gCopiaSalvata) {
            avvisa(m_g, m_ospite.finestra(),
                   QStringLiteral("Una copia dell'ordine è già stata salvata. Per eliminarla andare in Mostra Ordine, "
                                  "selezionare l'ordine e premere CANCELLA"),
                   QStringLiteral("The order has been already saved. To delete the saved copy, please select Show "
                                  "Order, choose the right order and press DELETE"));
        } else if (!MessageBox::ask(m_ospite.finestra(), m_g.testo(QStringLiteral("Attenzione"), QStringLiteral("Attention")),
                                    m_g.testo(QStringLiteral("Le modifiche non saranno registrate! Continuare?"),
                                              QStringLiteral("Modified data won't be saved! Do you want to continue?")),
                                    MessageBox::Predefinita::No)) {
            return;
        }
        try {
            // A failure to empty the working copy is reported, and the body is still rebound as a
            // new order.
            svuotaCopiaLavoro(m_g);
        } catch (const DbError& e) {
            avvisa(m_g, m_ospite.finestra(), QStringLiteral("Errore nello svuotamento della copia di lavoro.\n") + e.message(),
                   QStringLiteral("Error while emptying the working copy.\n") + e.message(), MessageBox::Critical);
        }
        m_corpo->lega(CorpoOrdine::Legame::Nuovo);
    }
    m_ospite.mostraPannello(OspiteOrdine::Pannello::Menu);
    for (OspiteOrdine::Pannello nome : {OspiteOrdine::Pannello::Corpo, OspiteOrdine::Pannello::Testata,
                                        OspiteOrdine::Pannello::Registra})
        if (QWidget* p = m_ospite.pannello(nome))
            p->hide();
    for (FlatButton* b : {m_ordine->cmdNote, m_ordine->cmdTestata, m_ordine->cmdOrdine, m_ordine->cmdEsci,
                          m_ordine->cmdStampa, m_ordine->cmdModificaOrdine})
        b->hide();
    m_riepilogo->cmdAnnullaOrdine->hide();
    m_riepilogo->mostraEsito(QString());
    m_firmaSalvata.clear();
    // Only when a stored order was being changed.
    if (m_g.gModificaInCorso) {
        try {
            Database(m_g.fileOrdini()).execute(QStringLiteral("delete  From ORDNETC WHERE isnull(DITTA) =true"));
        } catch (const DbError&) {
            // Rows without an enterprise are only tidied away; they stay for the next time.
        }
    }
    m_ordine->ripristinaStagione();
}
