/*
 * Turns the synchronisation code's reports into what the update window shows. Log lines go to the
 * list callback it was given. Messages and questions become the program's message boxes, parented
 * on the window, with the sink's own icon kinds mapped onto the message box icons.
 */
#include "sync/frmAggiornaSegnalazioni.h"

#include "ui/MessageBox.h"

namespace {

MessageBox::Icon icona(SegnalazioniSync::Icona i)
{
    switch (i) {
    case SegnalazioniSync::Icona::Informazione: return MessageBox::Information;
    case SegnalazioniSync::Icona::Avviso: return MessageBox::Warning;
    case SegnalazioniSync::Icona::Errore: return MessageBox::Critical;
    case SegnalazioniSync::Icona::Domanda: return MessageBox::Question;
    }
    // Reached only for a value that none of the four cases names; it is then shown as information.
    return MessageBox::Information;
}

} // namespace

void SegnalazioniFinestra::riga(const QString& testo)
{
    // Without a list callback the line is dropped.
    if (m_lista)
        m_lista(testo);
}

void SegnalazioniFinestra::messaggio(Icona i, const QString& titolo, const QString& testo)
{
    MessageBox::inform(m_finestra.data(), icona(i), titolo, testo);
}

bool SegnalazioniFinestra::domanda(Icona i, const QString& titolo, const QString& testo, Pulsanti pulsanti, bool siPredefinito)
{
    // OK/Cancel when asked for, Yes/No otherwise. The answer is true only when the box returns the
    // affirmative button, so every other outcome counts as no.
    const bool ok = pulsanti == Pulsanti::OkAnnulla;
    const QMessageBox::StandardButton si = ok ? QMessageBox::Ok : QMessageBox::Yes;
    const QMessageBox::StandardButton no = ok ? QMessageBox::Cancel : QMessageBox::No;
    return MessageBox::show(m_finestra.data(), icona(i), titolo, testo, si | no, siPredefinito ? si : no) == si;
}
