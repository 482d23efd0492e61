#pragma once

#include <QString>

// Where the exchange with the head office and the backup tell the agent what happens: lines of
// the log, messages to acknowledge and questions to answer. The update window shows them in its
// list and its message boxes; the command line prints them. The logic never shows anything itself,
// so the same run serves both.
class SegnalazioniSync
{
public:
    enum class Icona { Informazione, Avviso, Errore, Domanda };
    // The two pairs of buttons a question is asked with; the first of each pair is the "yes".
    enum class Pulsanti { OkAnnulla, SiNo };

    virtual ~SegnalazioniSync() = default;

    // One line of the log.
    virtual void riga(const QString& testo) = 0;
    // A message the agent acknowledges.
    virtual void messaggio(Icona icona, const QString& titolo, const QString& testo) = 0;
    // A question; true for OK or Yes. `siPredefinito` is what Enter answers: false for a question
    // whose "yes" destroys.
    virtual bool domanda(Icona icona, const QString& titolo, const QString& testo, Pulsanti pulsanti,
                         bool siPredefinito) = 0;
};
