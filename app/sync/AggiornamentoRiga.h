#pragma once

#include "sync/Segnalazioni.h"

#include <QString>
#include <QStringList>

#include <cstdio>

// The command line's sink: log lines on `uscita`, messages and questions as "[title] text" on
// `errori`. Nobody is there to answer, so every question is taken as OK (or Yes).
class SegnalazioniRiga : public SegnalazioniSync
{
public:
    explicit SegnalazioniRiga(std::FILE* uscita = stdout, std::FILE* errori = stderr) : m_uscita(uscita), m_errori(errori) {}

    void riga(const QString& testo) override;
    void messaggio(Icona icona, const QString& titolo, const QString& testo) override;
    bool domanda(Icona icona, const QString& titolo, const QString& testo, Pulsanti pulsanti, bool siPredefinito) override;

private:
    std::FILE* m_uscita;
    std::FILE* m_errori;
};

// `ordivo --update [Anagrafica|Ordini|Entrambi]`: the update run without windows, its log on
// standard output, message boxes on standard error. Without a type the settings' type is used.
// 0 when the run ended with "AGGIORNAMENTO COMPLETATO!", 1 otherwise, 2 for a wrong type.
int aggiornaDaRigaDiComando(const QString& dataDir, const QStringList& arguments);
