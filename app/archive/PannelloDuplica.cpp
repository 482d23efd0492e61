/*
 * Fills the frame from an archive row and, when the window acts on duplicaRichiesta, makes the
 * copy. apri copies the source order's number, company and customer, dates the copy today and
 * proposes a new number from the orders file. duplica checks the copy date, then the source
 * number, then the new number, stopping at the first one refused. It pads both numbers to six
 * digits, passes a RichiestaDuplica to DuplicaOrdine and turns the outcome into a message for the
 * agent. The frame starts hidden, and premiEsci presses the exit button only while that button is
 * enabled.
 */
#include "archive/PannelloDuplica.h"
#include "ui_PannelloDuplica.h"

#include "archive/ComandiPannello.h"
#include "data/Database.h"
#include "data/Formati.h"
#include "data/Globali.h"
#include "data/Ordini.h"

#include <QTextCursor>

using namespace comandiPannello;

PannelloDuplica::PannelloDuplica(Globali& g, QWidget* parent) : QGroupBox(parent), m_g(g), ui(new Ui::PannelloDuplica)
{
    ui->setupUi(this);
    nomiOriginali({{ui->txtDataOrdineEsistente, "Text3"},
                   {ui->txtClienteEsistente, "Text5"},
                   {ui->txtRagioneSocialeEsistente, "Text2"},
                   {ui->txtClienteNuovo, "Text6"},
                   {ui->txtRagioneSocialeNuovo, "Text4"}});
    ui->txtOrdineEsistente->setValidator(soloCaratteri(ui->txtOrdineEsistente, "[0-9]*"));
    ui->txtOrdineNuovo->setValidator(soloCaratteri(ui->txtOrdineNuovo, "[0-9]*"));
    ui->txtDataOrdineCopia->setValidator(soloCaratteri(ui->txtDataOrdineCopia, "[0-9/]*"));
    connect(ui->txtNote, &QPlainTextEdit::textChanged, this, [this] {
        // At most 80 characters, as the stored note line allows.
        const QString t = ui->txtNote->toPlainText();
        if (t.size() > 80) {
            // setPlainText puts the cursor back at the start, so it is moved to the end and typing
            // goes on at the tail; the textChanged this triggers sees 80 characters and does
            // nothing.
            ui->txtNote->setPlainText(t.left(80));
            QTextCursor c = ui->txtNote->textCursor();
            c.movePosition(QTextCursor::End);
            ui->txtNote->setTextCursor(c);
        }
    });
    alClic(ui->cmdAvviaDuplica, this, [this] { emit duplicaRichiesta(); });
    alClic(ui->cmdEsciDuplicaOrdine, this, [this] { emit esciRichiesto(); });
    hide();
}

PannelloDuplica::~PannelloDuplica() = default;

void PannelloDuplica::apri(const RigaArchivio& origine)
{
    show();
    ui->txtOrdineEsistente->setText(origine.numero);
    ui->txtRagioneSocialeEsistente->setText(origine.ragioneSociale);
    ui->txtRagioneSocialeNuovo->setText(origine.ragioneSociale);
    ui->txtClienteEsistente->setText(origine.cliente);
    ui->txtClienteNuovo->setText(origine.cliente);
    ui->txtDataOrdineEsistente->setText(origine.data);
    ui->txtDataOrdineCopia->setText(formatoData(QDate::currentDate()));
    ui->txtNote->clear();
    // When no number comes back, the box keeps whatever it held before.
    if (const auto p = NuovoNumeroOrdine(m_g.fileOrdini(), QStringLiteral("DUPLICA"), QString()))
        ui->txtOrdineNuovo->setText(p->numero);
    ui->txtOrdineNuovo->setFocus();
}

void PannelloDuplica::premiEsci()
{
    if (ui->cmdEsciDuplicaOrdine->isEnabled())
        emit ui->cmdEsciDuplicaOrdine->Click();
}

bool PannelloDuplica::duplica()
{
    QLineEdit* const origineBox = ui->txtOrdineEsistente;
    QLineEdit* const nuovoBox = ui->txtOrdineNuovo;
    QLineEdit* const dataBox = ui->txtDataOrdineCopia;
    auto dataErrata = [this, dataBox] {
        avvisa(m_g, this, QStringLiteral("Inserire Data Inserimento Copia Ordine correttamente"),
               QStringLiteral("Please correctly insert Order Copy Inserting Date"));
        dataBox->selectAll();
        dataBox->setFocus();
        return false;
    };
    const QDate data = leggiData(dataBox->text());
    // A refused date stops here, before either number is looked at; the same message and focus
    // return later if DuplicaOrdine itself reports the date.
    if (!haNumeroGiorno(data))
        return dataErrata();
    // The box is rewritten in the standard format, so the agent sees the date exactly as it is
    // sent.
    dataBox->setText(formatoData(data));
    const QString origine = origineBox->text().trimmed();
    // A source number that reads as zero is refused; the new number is held to a stricter rule
    // below, where negatives are refused too.
    if (valOf(origine) == 0) {
        avvisa(m_g, this, QStringLiteral("Inserire Numero ordine correttamente"),
               QStringLiteral("Please correctly insert an order number"));
        origineBox->setFocus();
        return false;
    }
    // A copy without a number of its own would be no order at all.
    if (valOf(nuovoBox->text().trimmed()) <= 0) {
        avvisa(m_g, this, QStringLiteral("Inserire Numero ordine correttamente"),
               QStringLiteral("Please correctly insert an order number"));
        nuovoBox->selectAll();
        nuovoBox->setFocus();
        return false;
    }
    // Both numbers go to six digits with leading zeros, for example "42" becomes "000042". The
    // request below is built from these padded texts, so the messages quote the padded numbers.
    origineBox->setText(formatoZeri(static_cast<qlonglong>(valOf(origine)), 6));
    nuovoBox->setText(formatoZeri(static_cast<qlonglong>(valOf(nuovoBox->text().trimmed())), 6));

    RichiestaDuplica r{origineBox->text(), nuovoBox->text(), data, ui->txtNote->toPlainText()};
    EsitoDuplica esito;
    try {
        // A database error is shown as it is and leaves the frame unchanged apart from the padding
        // already done.
        esito = DuplicaOrdine(m_g.fileOrdini(), r);
    } catch (const DbError& e) {
        avvisaErrore(m_g, this, e.message());
        return false;
    }
    if (esito.tipo == EsitoDuplica::NumeroOccupato) {
        avvisa(m_g, this,
               QStringLiteral("Il numero d'ordine ") + r.nuovo + QStringLiteral(" è già usato. Numero proposto: ")
                   + esito.numeroLibero,
               QStringLiteral("Order number ") + r.nuovo + QStringLiteral(" is already in use. Proposed number: ")
                   + esito.numeroLibero);
        // The proposed free number replaces the agent's, so pressing the button again retries with
        // it.
        nuovoBox->setText(esito.numeroLibero);
        nuovoBox->setFocus();
        return false;
    }
    if (esito.tipo == EsitoDuplica::DataNonValida)
        return dataErrata();
    if (esito.tipo == EsitoDuplica::OrigineMancante) {
        avvisa(m_g, this, QStringLiteral("Ordine N° ") + r.origine + QStringLiteral(" non trovato"),
               QStringLiteral("Order N° ") + r.origine + QStringLiteral(" not found"));
        return false;
    }
    // This is the only path that returns true.
    avvisa(m_g, this, QStringLiteral("Duplicazione ordine terminata!"), QStringLiteral("Order duplication completed!"));
    return true;
}
