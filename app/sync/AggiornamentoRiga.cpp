/*
 * Runs an update without windows: it reads the settings from Ordini.mdb, builds the run's options
 * from them, lets an --update argument override the type, and drives an Aggiornamento whose log
 * and messages go through a SegnalazioniRiga to the two streams.
 */
#include "sync/AggiornamentoRiga.h"

#include "data/Database.h"
#include "data/Ordini.h"
#include "sync/Aggiornamento.h"

#include <cstdio>

void SegnalazioniRiga::riga(const QString& testo)
{
    // Each line is flushed at once, so a reader of piped output sees the run's progress as it
    // happens rather than at exit.
    std::fprintf(m_uscita, "%s\n", testo.toUtf8().constData());
    std::fflush(m_uscita);
}

void SegnalazioniRiga::messaggio(Icona, const QString& titolo, const QString& testo)
{
    std::fprintf(m_errori, "[%s] %s\n", titolo.toUtf8().constData(), testo.toUtf8().constData());
    std::fflush(m_errori);
}

bool SegnalazioniRiga::domanda(Icona icona, const QString& titolo, const QString& testo, Pulsanti, bool)
{
    messaggio(icona, titolo, testo);
    // With no one to answer, the question is printed like a message and always taken as accepted,
    // whatever the buttons or the default.
    return true;
}

int aggiornaDaRigaDiComando(const QString& dataDir, const QStringList& arguments)
{
    std::optional<Settaggi> s;
    try {
        s = leggiSettaggi(dataDir + QStringLiteral("/Ordini.mdb"), QStringLiteral("IT"));
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    if (!s || s->ditta.isEmpty()) {
        std::fprintf(stderr, "Impostazioni mancanti / No settings\n");
        return 1;
    }
    OpzioniAggiornamento opzioni;
    // Only the first letter counts, upper-cased: a stored "ordini" gives "O"; an empty setting
    // falls back to "E".
    opzioni.tipo = s->tipoAggiornamento.isEmpty() ? QStringLiteral("E") : s->tipoAggiornamento.left(1).toUpper();
    opzioni.attendiCreazioneAnagrafica = s->attendiCreazioneAnagrafica;
    opzioni.compattaAnagrafica = s->compattaAnagrafica;
    opzioni.nonCancellaSuServer = s->nonCancellaSuServer;

    const qsizetype i = arguments.indexOf(QStringLiteral("--update"));
    const QString tipo = i >= 0 && i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
    // A missing value, or one that is another option as in "--update --x", keeps the settings'
    // type; the match is case-insensitive.
    if (!tipo.isEmpty() && !tipo.startsWith(QLatin1String("--"))) {
        const QString t = tipo.toLower();
        if (t == QLatin1String("anagrafica"))
            opzioni.tipo = QStringLiteral("A");
        else if (t == QLatin1String("ordini"))
            opzioni.tipo = QStringLiteral("O");
        else if (t == QLatin1String("entrambi"))
            opzioni.tipo = QStringLiteral("E");
        else {
            std::fprintf(stderr, "--update Anagrafica|Ordini|Entrambi\n");
            return 2;
        }
    }

    const bool inglese = s->lingua == QLatin1String("IN");
    SegnalazioniRiga segnalazioni;
    Aggiornamento run(dataDir, s->ditta, inglese, ServerAggiornamento::leggi(dataDir), opzioni, segnalazioni);
    return run.esegui() ? 0 : 1;
}
