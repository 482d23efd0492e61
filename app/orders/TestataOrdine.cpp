/*
 * Builds the order header: a framed eight-line grid of date, number, delivery, customer, price
 * list and season boxes plus the customer's details, with a "..." button beside the three lookup
 * boxes. The details are greyed and out of the focus chain, so Tab and Enter walk only the date,
 * number, delivery, customer and price list boxes and the buttons. One event filter on those five
 * boxes handles the keys: F10 emits ricerca with the lookup's name, Enter moves on, the number and
 * date boxes accept only digits (and slashes for the date), and focusing a lookup that is already
 * filled hands the focus on.
 */
#include "ui/Controlli.h"
#include "orders/TestataOrdine.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using controlliOrdine::etichetta;

QLineEdit* casella(QWidget* parent, const char* nome, bool solaLettura)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(solaLettura);
    return e;
}

}

TestataOrdine::TestataOrdine(QWidget* parent) : QWidget(parent)
{
    auto* esterno = new QVBoxLayout(this);
    esterno->setContentsMargins(0, 0, 0, 0);
    cornice = new QGroupBox(QStringLiteral(" Testata "), this);
    cornice->setObjectName(QStringLiteral("cornice_frmOrdineTestata"));
    cornice->setProperty("Tag", QStringLiteral("228"));
    esterno->addWidget(cornice);
    // The stretch below the frame keeps the frame at the top of the widget.
    esterno->addStretch(1);
    QWidget* f = cornice;

    txtDataOrdine = casella(f, "txtDataOrdine", false);
    // At most 10 characters, and the key filter lets only digits and '/' in.
    txtDataOrdine->setMaxLength(10);
    txtDataOrdine->setAlignment(Qt::AlignCenter);
    txtNordine = casella(f, "txtNordine", true);
    // At most 8 characters; the key filter admits only digits here.
    txtNordine->setMaxLength(8);
    txtNordine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtDescConsegna = casella(f, "txtDescConsegna", true);
    txtDataConsegna = casella(f, "txtDataConsegna", true);
    // Hidden: its text is read elsewhere, for instance as the delivery date of copied rows, while
    // txtDescConsegna is what is shown.
    txtDataConsegna->hide();
    cmdConsegna = new QPushButton(QStringLiteral("..."), f);
    cmdConsegna->setObjectName(QStringLiteral("cmdConsegna"));
    txtCli_codiceCli = casella(f, "txtCli_codiceCli", true);
    txtCli_codiceCli->setAlignment(Qt::AlignCenter);
    txtCliente = casella(f, "txtCliente", true);
    cmdClienti = new QPushButton(QStringLiteral("..."), f);
    cmdClienti->setObjectName(QStringLiteral("cmdClienti"));
    txtCli_indirizzo = casella(f, "txtCli_indirizzo", true);
    txtCli_Pagamento = casella(f, "txtCli_Pagamento", true);
    txtCli_Localita = casella(f, "txtCli_Localita", true);
    txtCli_Prov = casella(f, "txtCli_Prov", true);
    txtCli_Cap = casella(f, "txtCli_Cap", true);
    txtCli_Spedizione = casella(f, "txtCli_Spedizione", true);
    txtCli_Zona = casella(f, "txtCli_Zona", true);
    txtCli_Stato = casella(f, "txtCli_Stato", true);
    txtCli_Porto = casella(f, "txtCli_Porto", true);
    txtCli_Tel = casella(f, "txtCli_Tel", true);
    txtCli_Fax = casella(f, "txtCli_Fax", true);
    txtCli_Vettore = casella(f, "txtCli_Vettore", true);
    txtCli_PIVA = casella(f, "txtCli_PIVA", true);
    txtCli_CF = casella(f, "txtCli_CF", true);
    txtCli_Consegna = casella(f, "txtCli_Consegna", true);
    txtCli_CAB = casella(f, "txtCli_CAB", true);
    txtListino = casella(f, "txtListino", true);
    cmdListino = new QPushButton(QStringLiteral("..."), f);
    cmdListino->setObjectName(QStringLiteral("cmdListino"));
    txtStaDescrizione = casella(f, "txtStaDescrizione", true);

    for (QPushButton* b : {cmdConsegna, cmdClienti, cmdListino}) {
        b->setFixedWidth(36);
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
        b->setAutoDefault(false);
    }
    // The customer details are shown, never typed: light grey, and out of the Tab walk.
    for (QLineEdit* e : dettagliCliente()) {
        e->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(236,236,232); }"));
        e->setFocusPolicy(Qt::NoFocus);
    }
    // The season box is also out of the focus chain but keeps the normal background.
    txtStaDescrizione->setFocusPolicy(Qt::NoFocus);

    auto* g = new QGridLayout(f);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(8);
    // Wraps a box and its button into one widget so they can span grid columns together; the box
    // takes the stretch, the button keeps its 36 pixels.
    auto conBottone = [f](QLineEdit* e, QPushButton* b) {
        auto* w = new QWidget(f);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        h->addWidget(e, 1);
        h->addWidget(b);
        return w;
    };
    // Line 1
    g->addWidget(etichetta(f, "lblDataOrdine", QStringLiteral("Data Ordine"), 203), 0, 0);
    g->addWidget(txtDataOrdine, 0, 1);
    g->addWidget(etichetta(f, "lblNordine", QStringLiteral("N° Ordine"), 204), 0, 2);
    g->addWidget(txtNordine, 0, 3);
    g->addWidget(etichetta(f, "Label9", QStringLiteral("Data Consegna"), 205), 0, 4);
    g->addWidget(conBottone(txtDescConsegna, cmdConsegna), 0, 5, 1, 3);
    // Line 2
    g->addWidget(etichetta(f, "lblCliente", QStringLiteral("Cliente"), 206), 1, 0);
    g->addWidget(txtCli_codiceCli, 1, 1);
    g->addWidget(conBottone(txtCliente, cmdClienti), 1, 2, 1, 6);
    // Line 3
    g->addWidget(etichetta(f, "Label12", QStringLiteral("Indirizzo"), 207), 2, 0);
    g->addWidget(txtCli_indirizzo, 2, 1, 1, 3);
    g->addWidget(etichetta(f, "Label5", QStringLiteral("Pagamento"), 211), 2, 4);
    g->addWidget(txtCli_Pagamento, 2, 5, 1, 3);
    // Line 4
    g->addWidget(etichetta(f, "Label7", QStringLiteral("Località"), 208), 3, 0);
    g->addWidget(txtCli_Localita, 3, 1);
    g->addWidget(etichetta(f, "Label10", QStringLiteral("Prov"), 209), 3, 2);
    g->addWidget(txtCli_Prov, 3, 3);
    g->addWidget(etichetta(f, "Label6", QStringLiteral("CAP"), 210), 3, 4);
    g->addWidget(txtCli_Cap, 3, 5);
    g->addWidget(etichetta(f, "Label11", QStringLiteral("Spedizione "), 212), 3, 6);
    g->addWidget(txtCli_Spedizione, 3, 7);
    // Line 5
    g->addWidget(etichetta(f, "Label8", QStringLiteral("Zona"), 213), 4, 0);
    g->addWidget(txtCli_Zona, 4, 1);
    g->addWidget(etichetta(f, "Label13", QStringLiteral("Stato"), 214), 4, 2);
    g->addWidget(txtCli_Stato, 4, 3);
    g->addWidget(etichetta(f, "Label19", QStringLiteral("Porto"), 215), 4, 4);
    g->addWidget(txtCli_Porto, 4, 5, 1, 3);
    // Line 6
    g->addWidget(etichetta(f, "Label14", QStringLiteral("Telefono"), 216), 5, 0);
    g->addWidget(txtCli_Tel, 5, 1);
    g->addWidget(etichetta(f, "Label15", QStringLiteral("Fax"), 217), 5, 2);
    g->addWidget(txtCli_Fax, 5, 3);
    g->addWidget(etichetta(f, "Label18", QStringLiteral("Banca"), 218), 5, 4);
    g->addWidget(txtCli_Vettore, 5, 5, 1, 3);
    // Line 7
    g->addWidget(etichetta(f, "Label16", QStringLiteral("P. IVA"), 219), 6, 0);
    g->addWidget(txtCli_PIVA, 6, 1);
    g->addWidget(etichetta(f, "Label17", QStringLiteral("C.F."), 220), 6, 2);
    g->addWidget(txtCli_CF, 6, 3);
    g->addWidget(etichetta(f, "Label20", QStringLiteral("ABI"), 221), 6, 4);
    g->addWidget(txtCli_Consegna, 6, 5);
    g->addWidget(etichetta(f, "Label43", QStringLiteral("CAB"), 222), 6, 6);
    g->addWidget(txtCli_CAB, 6, 7);
    // Line 8
    g->addWidget(etichetta(f, "lblListino", QStringLiteral("Listino"), 223), 7, 0);
    g->addWidget(conBottone(txtListino, cmdListino), 7, 1, 1, 3);
    g->addWidget(etichetta(f, "Label4", QStringLiteral("Stagione"), 224), 7, 4);
    g->addWidget(txtStaDescrizione, 7, 5, 1, 3);
    // Only the odd columns, which hold boxes, grow; the even label columns keep their natural
    // width.
    for (int c : {1, 3, 5, 7})
        g->setColumnStretch(c, 1);

    // Reading order: date, number, delivery, customer, price list, each with its "..." button.
    setTabOrder(txtDataOrdine, txtNordine);
    // Only focusable widgets are chained; the detail boxes and the season have NoFocus and are
    // skipped by Tab.
    setTabOrder(txtNordine, txtDescConsegna);
    setTabOrder(txtDescConsegna, cmdConsegna);
    setTabOrder(cmdConsegna, txtCliente);
    setTabOrder(txtCliente, cmdClienti);
    setTabOrder(cmdClienti, txtListino);
    setTabOrder(txtListino, cmdListino);

    // The casts give the initializer list one element type; the filter goes on the five focusable
    // boxes only.
    for (QWidget* w : {static_cast<QWidget*>(txtDataOrdine), static_cast<QWidget*>(txtNordine),
                       static_cast<QWidget*>(txtDescConsegna), static_cast<QWidget*>(txtCliente),
                       static_cast<QWidget*>(txtListino)})
        w->installEventFilter(this);
}

QList<QLineEdit*> TestataOrdine::dettagliCliente() const
{
    // 17 boxes, customer code first; price list and season are not among them, so they keep the
    // default look.
    return {txtCli_codiceCli, txtCli_indirizzo, txtCli_Pagamento, txtCli_Localita, txtCli_Prov, txtCli_Cap,
            txtCli_Spedizione, txtCli_Zona, txtCli_Stato, txtCli_Porto, txtCli_Tel, txtCli_Fax,
            txtCli_Vettore, txtCli_PIVA, txtCli_CF, txtCli_Consegna, txtCli_CAB};
}

bool TestataOrdine::carattereNumeroAmmesso(QChar c)
{
    // Only ASCII 0–9: QChar::isDigit would also accept digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool TestataOrdine::carattereDataAmmesso(QChar c)
{
    return c == QLatin1Char('/') || carattereNumeroAmmesso(c);
}

bool TestataOrdine::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // F10 is checked before the other keys, so it never reaches the character filter.
        if (ke->key() == Qt::Key_F10) {
            if (watched == txtDescConsegna)
                emit ricerca(QStringLiteral("consegna"));
            else if (watched == txtCliente)
                emit ricerca(QStringLiteral("clienti"));
            else if (watched == txtListino)
                emit ricerca(QStringLiteral("listino"));
            // F10 is consumed only on the three lookup boxes; on the date and number boxes it
            // passes on.
            return watched == txtDescConsegna || watched == txtCliente || watched == txtListino;
        }
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // Enter moves on to the next question, as Tab does.
            focusNextChild();
            // Enter is consumed, so it never reaches the box itself, and returnPressed is not
            // emitted.
            return true;
        }
        if (watched == txtNordine || watched == txtDataOrdine) {
            const QString t = ke->text();
            // Backspace, keys with no text such as arrows, and control characters pass untouched.
            if (ke->key() == Qt::Key_Backspace || t.isEmpty() || !t.at(0).isPrint())
                return false;
            // Example: '5' passes in both boxes, '/' only in the date box, 'a' in neither; a
            // refused key is consumed.
            const bool ok = watched == txtNordine ? carattereNumeroAmmesso(t.at(0)) : carattereDataAmmesso(t.at(0));
            return !ok;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        // A filled lookup box passes the focus on.
        QWidget* dopo = nullptr;
        // Example: clicking into a filled customer box sends focus to the price list; if that is
        // filled too, its own FocusIn sends it on to m_dopoListino.
        if (watched == txtDescConsegna && !txtDescConsegna->text().isEmpty())
            dopo = txtCliente;
        else if (watched == txtCliente && !txtCliente->text().isEmpty())
            dopo = txtListino;
        else if (watched == txtListino && !txtListino->text().isEmpty())
            dopo = m_dopoListino;
        // When m_dopoListino is null the focus stays where it is.
        if (dopo)
            QTimer::singleShot(0, dopo, [dopo] {
                if (dopo->isVisible())
                    dopo->setFocus(Qt::OtherFocusReason);
            });
    }
    // The base filter returns false, so focus events and keys not handled above go on to their
    // boxes.
    return QWidget::eventFilter(watched, event);
}
