#pragma once

#include "sync/OperazioniCab.h"
#include "sync/Segnalazioni.h"
#include "sync/ServerAggiornamento.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CFTP;

// What one update run does: the update type ("A" master data, "O" orders, "E" both) and the three
// server switches of the settings.
struct OpzioniAggiornamento
{
    QString tipo = QStringLiteral("E");
    bool attendiCreazioneAnagrafica = false;
    bool compattaAnagrafica = false;
    bool nonCancellaSuServer = false;

    bool ordini() const { return tipo != QLatin1String("A"); }
    bool anagrafica() const { return tipo != QLatin1String("O"); }
};

// The progress display of a transfer, computed as the dialog shows it.
struct Avanzamento
{
    QString perc;   // "42%"
    QString size;   // "[12 Kb @ 3Kb/s]"
    int larghezza;  // of the 283-unit bar
};

// The exchange with the head office: package the orders, upload them, have the server prepare the
// master data, wait for it, download and install it, mark the orders sent. No widgets: the log and
// the messages go to the sink it is given, the progress out through signals, so the dialog and the
// command line show the same run.
class Aggiornamento : public QObject
{
    Q_OBJECT
public:
    Aggiornamento(QString dataDir, QString ditta, bool inglese, ServerAggiornamento server,
                  OpzioniAggiornamento opzioni, SegnalazioniSync& segnalazioni, QObject* parent = nullptr);
    ~Aggiornamento() override;

    // The wall clock the package is named by; unset, the system's.
    std::function<QDateTime()> orologio;

    // The whole run; true when it ended with "AGGIORNAMENTO COMPLETATO!". A second call while one
    // is going on is refused.
    bool esegui();
    bool inCorso() const { return m_inCorso; }
    // Stops the run at the next step (a transfer going on is broken off). Nothing is lost: the orders
    // stay to send and the master data as it was.
    void annulla();
    bool annullato() const { return m_annullato; }

    // The steps, usable on their own.
    bool Connetti();
    bool Trasferimento();
    // Drops the connection after a failure (the FTP error reporter calls it too).
    void InterrompiConnessione();
    bool UpdateLocalAnagrafica();

    QString nomeBase() const { return m_nomeBase; }
    QStringList ordiniInviati() const { return m_riferimenti; }

    static Avanzamento RefreshSize(qint64 bytes, qint64 total, double seconds);
    // The address of the server script's "compress" request; an IPv6 literal goes in brackets.
    static QString indirizzoScript(const ServerAggiornamento& server, const QString& code);
    static QString FormattaDimensione(qint64 bytes, const QLocale& locale = QLocale());

signals:
    void progresso(qint64 bytes, qint64 total, double seconds);
    // The progress bar and its labels are shown or hidden.
    void avanzamentoVisibile(bool visibile);

private:
    enum class Chiusura { Fine, Annullata, Errore };
    void chiudi(Chiusura come);
    void scrivi(const QString& italiano, const QString& english);
    QDateTime adesso() const;
    bool controllaIni();
    bool ordiniSegnabili();
    // Lists the server folder; false (and the reason logged once) when the listing failed.
    bool elenca();
    QString cartellaServer() const;
    // Gives the package a name no other laptop writes: the first minute from the package's own
    // whose name this run can reserve on the server and that no package there holds yet, then
    // waits for that minute. Without reservations (a server refusing them) the listing decides.
    bool nomeLibero();
    enum class Prenotazione { Presa, Occupata, Rifiutata, Errore };
    Prenotazione prenota(const QString& base);
    // Removes this run's reservation from the server, when it holds one.
    void liberaPrenotazione();
    // Waits (cancellable) until the wall clock reaches `minuto`, saying so.
    bool attendiMinuto(const QDateTime& minuto, const QString& nome);
    // Reads the package back from the server: listed at its size, and downloaded equal to ours.
    bool verificaPacchetto();
    bool rinominaPacchetto(const QDateTime& quando);
    bool preparaPacchetto();
    bool caricaOrdini();
    bool scaricaAnagrafica();
    bool installa();
    // Waits (events running, about one listing a second) until `ok` holds or the limit passes.
    bool attendi(const std::function<bool()>& ok);
    // After a wait that ran out: what was waited for and how long, in the log and as a message.
    void attesaScaduta(const QString& nome);
    void pausa(int ms);
    void chiamaScript(const QString& code);
    void rilascia();
    bool fermato();

    QString m_dataDir;
    QString m_ditta;
    bool m_inglese;
    ServerAggiornamento m_server;
    OpzioniAggiornamento m_opzioni;
    SegnalazioniSync& m_segnalazioni;
    OperazioniCab m_cab;

    std::unique_ptr<CFTP> m_ftp;
    std::unique_ptr<CFTP> m_daRilasciare;
    bool m_connesso = false;
    bool m_inCorso = false;
    bool m_annullato = false;
    QString m_nomeBase;
    QDateTime m_momentoNome;
    QString m_cartellaLogin;
    QStringList m_riferimenti;
    QString m_staging;
    QString m_prenotazione;              // the server folder that reserves this run's package name
    bool m_creaCartelle = false;         // the server let this run make a folder
    bool m_senzaPrenotazione = false;    // the server refuses folders: names checked on the listing
    bool m_scaduta = false;              // the last wait ran out
    qint64 m_attesaMs = 0;               // how long the last wait lasted
};
