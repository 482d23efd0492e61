/*
 * Runs one update against an FTP server. It builds a compressed package of pending orders from a
 * template, finds a package name no other upload holds, uploads it and reads it back. When master
 * data is requested, it has the server compress that data, waits for the file, downloads it and
 * installs it in place of Anagrafica.mdb. esegui is the only entry and runs every step inside one
 * lambda, so all outcomes share one teardown of connection, reservation and leftover package
 * files. Every step shares m_ftp, m_connesso and m_annullato; annulla, reached through events
 * handled in the waiting loops, sets the flag and closes the session, and steps check fermato
 * between server calls.
 */
#include "sync/Aggiornamento.h"

#include "data/FileUtil.h"
#include "data/Formati.h"
#include "data/Titolo.h"
#include "sync/CFTP.h"
#include "sync/CFile.h"
#include "sync/FtpSession.h"
#include "sync/AvanziAggiornamento.h"
#include "sync/InstallaAnagrafica.h"
#include "sync/MWinInet.h"
#include "sync/Pacchetto.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <utility>

namespace {

// Server folder, below the login folder, where packages are put and master data is read.
const QString kCartellaServer = QStringLiteral("ordivo");
// Base name of the template package, looked for as .cab and unpacked to .mdb.
const QString kModello = QStringLiteral("VazUzorov");
// How far past its own minute a package name is looked for: the wait it may mean is that long.
constexpr int kMinutiAvanti = 30;
// Without reservations, the pause before an upload is read back (ms).
constexpr int kAttesaRilettura = 3000;
// While waiting for a minute, the session is kept alive this often (ms).
constexpr qint64 kSegnaleDiVitaMs = 20000;

// SHA-256 of a file; empty when it cannot be read.
QByteArray impronta(const QString& path)
{
    // A file that cannot be opened and a read error both give an empty result, which
    // verificaPacchetto never takes as a match.
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !h.addData(&f))
        return {};
    return h.result();
}

// Halves go to the even neighbour, as the display's rounding does.
double arrotonda(double v) { return std::nearbyint(v); }

// libcurl write callback: reporting every byte as handled lets the transfer go on while the body
// is dropped.
size_t scarta(char*, size_t size, size_t n, void*) { return size * n; }

// libcurl progress callback: a non-zero return makes libcurl abort the transfer, and libcurl calls
// it about once a second even while no data moves.
int fermaSeAnnullato(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

// One GET whose answer is not read; false when the server could not be reached. `ferma` set
// from another thread ends it within about a second.
bool richiestaHttp(const QByteArray& url, int timeoutSeconds, const std::atomic<bool>* ferma)
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Progress callbacks are off by default; without this the stop flag would never be read.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &fermaSeAnnullato);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, ferma);
    // The request runs on a worker thread, so timeouts must not rely on signals.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
    // The same limit bounds both connecting and the whole request.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &scarta);
    // Only HTTP and HTTPS are allowed, so the built address cannot lead to any other protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // Only the transfer's outcome counts: an HTTP error status still gives true, while an abort
    // through the stop flag gives false.
    return rc == CURLE_OK;
}

} // namespace

Aggiornamento::Aggiornamento(QString dataDir, QString ditta, bool inglese, ServerAggiornamento server,
                             OpzioniAggiornamento opzioni, SegnalazioniSync& segnalazioni, QObject* parent)
    : QObject(parent),
      m_dataDir(std::move(dataDir)),
      m_ditta(std::move(ditta)),
      m_inglese(inglese),
      m_server(std::move(server)),
      m_opzioni(std::move(opzioni)),
      m_segnalazioni(segnalazioni),
      m_cab(m_dataDir, m_inglese, m_segnalazioni)
{
}

Aggiornamento::~Aggiornamento()
{
    // Removes the transport-wide hook that esegui installs, so the reporter keeps no callback into
    // this object.
    MWinInet::setInterrompiConnessione({});
}

void Aggiornamento::scrivi(const QString& italiano, const QString& english) { m_segnalazioni.riga(m_inglese ? english : italiano); }

bool Aggiornamento::esegui()
{
    // A call while a run is going, for instance from an event handled during one of its waits, is
    // refused.
    if (m_inCorso)
        return false;
    m_inCorso = true;
    // Per-run state is reset, including what prenota learnt about the server's folders.
    m_annullato = false;
    m_riferimenti.clear();
    m_nomeBase.clear();
    m_prenotazione.clear();
    m_creaCartelle = false;
    m_senzaPrenotazione = false;
    MWinInet::setApplicationTitle(titoloProgramma());
    // The transport's messages are this run's while it lasts.
    SegnalazioniSync* const precedenti = MWinInet::setSegnalazioni(&m_segnalazioni);
    // The FTP error reporter drops the connection after the errors that make going on pointless.
    QPointer<Aggiornamento> self(this);
    // The QPointer makes the hook do nothing once this object is gone.
    MWinInet::setInterrompiConnessione([self] {
        if (self)
            self->InterrompiConnessione();
    });

    // Every step returns through this lambda, so the teardown below runs after success, failure
    // and cancel alike.
    const bool ok = [this] {
        if (!controllaIni())
            return false;
        // What a run killed half-way left behind is of no use to this one.
        AvanziAggiornamento::rimuovi(m_dataDir, m_ditta);
        if (!preparaPacchetto())
            return false;
        // Orders that went out but could not be marked would go out again with the next run.
        if (m_opzioni.ordini() && !m_riferimenti.isEmpty() && !ordiniSegnabili())
            return false;
        scrivi(QStringLiteral("Inizio aggiornamento."), QStringLiteral("Starting update."));
        // Trasferimento logs its own reasons; only the overall outcome is written here, with a
        // cancel named first.
        if (!Trasferimento()) {
            if (m_annullato)
                scrivi(QStringLiteral("Operazione annullata!"), QStringLiteral("Operation canceled!"));
            scrivi(QStringLiteral("Aggiornamento  fallito. "), QStringLiteral("Updating failed."));
            return false;
        }
        const auto fallito = [this] {
            scrivi(QStringLiteral("Aggiornamento  fallito. "), QStringLiteral("Updating failed."));
            return false;
        };
        // A failed install returns before the orders are marked as sent.
        if (m_opzioni.anagrafica() && !installa())
            return fallito();
        if (m_opzioni.ordini()) {
            QString errore;
            // m_riferimenti holds the orders that PreparaOrdini put into the package, and only
            // those are marked.
            if (!Pacchetto::SegnaOrdiniInviati(m_dataDir + QStringLiteral("/Ordini.mdb"), m_riferimenti, &errore)) {
                scrivi(QStringLiteral("Impossibile segnare gli ordini come inviati: ") + errore,
                       QStringLiteral("The orders could not be marked as sent: ") + errore);
                return fallito();
            }
        }
        // Only now is the update done: a run that fails on the way never claims it.
        const QDateTime ora = QDateTime::currentDateTime();
        const QString tempo = ora.time().toString(QStringLiteral("HH:mm:ss"));
        const QString giorno = formatoData(ora.date()); // dd/mm/yyyy, as every date the program shows
        scrivi(QStringLiteral("Aggiornamento effettuato all'ora ") + tempo + QStringLiteral(" e giorno ") + giorno,
               QStringLiteral("Updating completed at ") + tempo + QStringLiteral(" of ") + giorno);
        scrivi(QStringLiteral("AGGIORNAMENTO COMPLETATO!"), QStringLiteral("UPDATING COMPLETED!"));
        if (m_opzioni.anagrafica())
            m_cab.mostra(SegnalazioniSync::Icona::Informazione, titoloProgramma(),
                         QStringLiteral("Per rendere effettivo l'aggiornamento uscire e riavviare il programma."),
                         QStringLiteral("Please exit and restart the application to safely end the updating process."));
        return true;
    }();

    // After a successful run chiudi has already run with Fine and m_connesso is false, so this
    // does nothing; otherwise it closes as cancelled or as an error.
    chiudi(m_annullato ? Chiusura::Annullata : Chiusura::Errore);
    // Frees the connection object that chiudi set aside, now that no session call is under way.
    rilascia();
    m_ftp.reset();
    MWinInet::setInterrompiConnessione({});
    // Restores the reporter that was set before this run.
    MWinInet::setSegnalazioni(precedenti);
    if (!ok) {
        // The package stays only as long as the run: its orders are still to send.
        if (!m_nomeBase.isEmpty())
            for (const char* est : {".mdb", ".cab"})
                FileUtil::removeForced(m_dataDir + QLatin1Char('/') + m_nomeBase + QLatin1String(est));
        // A bar left standing at some percentage would tell of a transfer that never ended.
        emit avanzamentoVisibile(false);
    }
    m_inCorso = false;
    return ok;
}

// When orologio is set, its time replaces the system clock for package names and minute waits.
QDateTime Aggiornamento::adesso() const { return orologio ? orologio() : QDateTime::currentDateTime(); }

bool Aggiornamento::controllaIni()
{
    // Each problem is logged as its own line and shown again with the others in one message.
    const QStringList errori = ServerAggiornamento::controllaIni(m_dataDir, m_inglese);
    if (errori.isEmpty())
        return true;
    for (const QString& e : errori)
        m_segnalazioni.riga(e);
    m_segnalazioni.messaggio(SegnalazioniSync::Icona::Errore, titoloProgramma(), errori.join(QLatin1Char('\n')));
    return false;
}

bool Aggiornamento::ordiniSegnabili()
{
    QString errore;
    // Checked before anything is sent, so orders that could not be marked afterwards are never
    // uploaded.
    if (Pacchetto::ordiniSegnabili(m_dataDir + QStringLiteral("/Ordini.mdb"), &errore))
        return true;
    scrivi(QStringLiteral("Ordini.mdb non si può modificare (") + errore
               + QStringLiteral("): gli ordini non potrebbero essere segnati come inviati. Nessun ordine è stato trasmesso."),
           QStringLiteral("Ordini.mdb cannot be changed (") + errore
               + QStringLiteral("): the orders could not be marked as sent. No order was sent."));
    return false;
}

void Aggiornamento::annulla()
{
    // Outside a run this does nothing.
    if (!m_inCorso)
        return;
    // fermato, pausa and the waits all read this flag; closing the session makes the call in
    // progress fail.
    m_annullato = true;
    // A transfer under way stops at its next piece.
    if (m_ftp && m_ftp->hSession())
        m_ftp->hSession()->close();
}

bool Aggiornamento::fermato()
{
    // fermato runs between session calls, which is where a connection object set aside by chiudi
    // can be destroyed.
    rilascia();
    // True when cancelled, when there is no connection object, or when the connection was closed;
    // every step stops on it.
    return m_annullato || !m_ftp || !m_connesso;
}

void Aggiornamento::rilascia() { m_daRilasciare.reset(); }

// Builds an .mdb named from the enterprise code and the current time out of the template and the
// pending orders in Ordini.mdb, then compresses it to a .cab; m_riferimenti and m_nomeBase come
// from here. Without the orders option the package is still made from whatever PreparaOrdini put
// in it, and is deleted later without being sent.
bool Aggiornamento::preparaPacchetto()
{
    if (m_opzioni.ordini())
        scrivi(QStringLiteral("Preparazione Ordini provvisori."), QStringLiteral("Preparing new orders."));

    const auto erroreModello = [this] {
        m_cab.mostra(SegnalazioniSync::Icona::Informazione, titoloProgramma(),
                     QStringLiteral("Errore nella creazione 'databaseStrutturaVazUzorovCab'. Impossibile continuare con l'aggiornamento!"),
                     QStringLiteral("Error in cerating 'databaseStrutturaVazUzorovCab'. Operation aborted!"));
        return false;
    };
    const QString modello = OperazioniCab::trovaFile(m_dataDir, kModello + QStringLiteral(".cab"));
    if (modello.isEmpty())
        return erroreModello();
    {
        // Unpacked apart, so that nothing in the template can replace a file of the program.
        QTemporaryDir scatola(m_dataDir + QStringLiteral("/.estrazione-XXXXXX"));
        // The temporary folder lies inside the data folder, so the move below stays on one file
        // system; the folder is removed when the block ends.
        if (!scatola.isValid() || !m_cab.ScompattaFile(m_dataDir, QFileInfo(modello).fileName(), scatola.path()))
            return erroreModello();
        const QString estratto = OperazioniCab::trovaFile(scatola.path(), kModello + QStringLiteral(".mdb"));
        // Only the template's .mdb is taken out; anything else unpacked goes with the folder.
        if (!estratto.isEmpty())
            FileUtil::renameReplacing(estratto, m_dataDir + QLatin1Char('/') + kModello + QStringLiteral(".mdb"));
    }
    if (!OperazioniCab::CheckFile(kModello + QStringLiteral(".mdb"), QString(), m_dataDir)) {
        scrivi(QStringLiteral("Impossibile creare file struttura Ordini provvisori per invio."),
               QStringLiteral("Unable to create file structure for new order transfer."));
        return false;
    }

    QString errore;
    const bool trovati = Pacchetto::PreparaOrdini(m_dataDir + QLatin1Char('/') + kModello + QStringLiteral(".mdb"),
                                                  m_dataDir + QStringLiteral("/Ordini.mdb"), m_riferimenti, &errore);
    // No order was found. With the orders option this ends the run and removes the template copy;
    // with master data only, the run goes on with the package as it is.
    if (!trovati) {
        if (!errore.isEmpty())
            scrivi(QStringLiteral("Errore! ") + errore + QStringLiteral("__"), QStringLiteral("Error! ") + errore + QStringLiteral("__"));
        if (m_opzioni.ordini()) {
            scrivi(QStringLiteral("Nessun Ordine provvisorio da inviare."), QStringLiteral("No new order to send."));
            m_cab.mostra(SegnalazioniSync::Icona::Informazione, titoloProgramma(),
                         QStringLiteral("Nessun Ordine provvisorio da inviare! Impostare nei Settaggi solo la voce Anagrafica in Tipo Aggiornamento  e riprovare."),
                         QStringLiteral("No new order to send! Please only select the Archive option in Updating type and try again."));
            FileUtil::removeForced(m_dataDir + QLatin1Char('/') + kModello + QStringLiteral(".mdb"));
            return false;
        }
    }
    // The enterprise code goes into file and server names, so a code that OperazioniCab rejects
    // stops the run here.
    if (!OperazioniCab::nomeSemplice(m_ditta)) {
        scrivi(QStringLiteral("Codice ditta non valido: ") + m_ditta, QStringLiteral("Invalid enterprise code: ") + m_ditta);
        return false;
    }
    // The moment the package name stands for; nomeLibero starts its search from this minute.
    m_momentoNome = adesso();
    m_nomeBase = Pacchetto::nomeBase(m_ditta, m_momentoNome);
    if (!OperazioniCab::RenameFile(kModello + QStringLiteral(".mdb"), QString(), m_dataDir, m_nomeBase + QStringLiteral(".mdb")))
        return false;
    return m_cab.CompattaFile(m_dataDir, m_nomeBase);
}

bool Aggiornamento::Connetti()
{
    // Each connection gets a fresh CFTP, and any previous one is destroyed first.
    m_ftp.reset();
    m_ftp = std::make_unique<CFTP>();
    m_ftp->setSettings(readFtpSettings(m_dataDir));
    // Transfer progress is passed on as the progresso signal.
    m_ftp->setRefreshSize([this](qint64 bytes, qint64 total, double seconds) { emit progresso(bytes, total, seconds); });
    m_ftp->Server = m_server.host;
    m_ftp->Port = m_server.ftpPort;
    scrivi(QStringLiteral("porta ") + QString::number(m_server.ftpPort), QStringLiteral("port ") + QString::number(m_server.ftpPort));
    m_ftp->UserName = m_server.ftpUser;
    scrivi(QStringLiteral("Nome utente:") + m_server.ftpUser, QStringLiteral("User Name:") + m_server.ftpUser);
    m_ftp->PassWord = m_server.ftpPassword;
    // Only as many stars as the password has characters reach the log.
    const QString stelle(m_server.ftpPassword.size(), QLatin1Char('*'));
    scrivi(QStringLiteral("Password:") + stelle, QStringLiteral("Password:") + stelle);
    m_ftp->UseProxy = false;
    m_ftp->Proxy.clear();
    scrivi(QStringLiteral("Controllo connessione. Attendere..."), QStringLiteral("Check connection. Please waiting..."));
    QString cartella;
    if (m_ftp->Login({}, {}, {}, cartella)) {
        scrivi(QStringLiteral("Connessione riuscita."), QStringLiteral("Connection Ok."));
        // The login folder is the base of every server path; see cartellaServer.
        m_cartellaLogin = m_ftp->CurrentDirectory();
        m_segnalazioni.riga(m_cartellaLogin);
        return true;
    }
    scrivi(QStringLiteral("Connessione non riuscita."), QStringLiteral("Connection failed."));
    return false;
}

// Also what the transport's error reporter calls through the hook set in esegui.
void Aggiornamento::InterrompiConnessione() { chiudi(m_annullato ? Chiusura::Annullata : Chiusura::Errore); }

void Aggiornamento::chiudi(Chiusura come)
{
    // Repeated calls, and calls made before connecting, do nothing.
    if (!m_connesso)
        return;
    // The reservation folder is removed while the session can still be used.
    liberaPrenotazione();
    // The reporter may call this from inside a call of the session: the object is let go only
    // once that call has returned.
    if (m_ftp && m_ftp->hSession())
        m_ftp->hSession()->close();
    // Freed later by rilascia, which fermato and esegui call.
    m_daRilasciare = std::move(m_ftp);
    switch (come) {
    case Chiusura::Fine:
        scrivi(QStringLiteral("Connessione chiusa."), QStringLiteral("Connection closed."));
        break;
    case Chiusura::Annullata:
        scrivi(QStringLiteral("Connessione interrotta."), QStringLiteral("Connection interrupted."));
        break;
    case Chiusura::Errore:
        scrivi(QStringLiteral("Connessione interrotta."), QStringLiteral("Connection terminated by the remote server."));
        break;
    }
    m_connesso = false;
}

bool Aggiornamento::Trasferimento()
{
    // The progress bar is shown here; esegui hides it again on failure.
    emit avanzamentoVisibile(true);
    // The package must have been built by preparaPacchetto; without it nothing is uploaded or
    // downloaded.
    const QString locale = m_dataDir + QLatin1Char('/') + m_nomeBase + QStringLiteral(".cab");
    if (!QFileInfo(locale).isFile()) {
        m_cab.mostra(SegnalazioniSync::Icona::Avviso, titoloProgramma(), QStringLiteral("File ") + m_nomeBase + QStringLiteral(".cab non trovato."),
                     QStringLiteral("File ") + m_nomeBase + QStringLiteral(".cab not found."));
        return false;
    }
    // An open connection is reused; a failed login is closed as an error.
    if (!m_connesso) {
        if (!Connetti()) {
            InterrompiConnessione();
            return false;
        }
        m_connesso = true;
    }
    // Catches a cancel that arrived during login.
    if (fermato())
        return false;

    if (m_opzioni.ordini()) {
        // Reserving a free name, uploading and reading back each run only if the step before
        // succeeded; the reservation is released whatever the outcome.
        const bool inviato = nomeLibero() && caricaOrdini() && verificaPacchetto();
        liberaPrenotazione();
        if (!inviato)
            return false;
    }

    scrivi(QStringLiteral("Cancellazione archivi temporanei."), QStringLiteral("Deleting temp. archives."));
    // By the name the package has now: finding the server's name taken renames it.
    FileUtil::removeForced(m_dataDir + QLatin1Char('/') + m_nomeBase + QStringLiteral(".mdb"));
    FileUtil::removeForced(m_dataDir + QLatin1Char('/') + m_nomeBase + QStringLiteral(".cab"));

    if (!m_opzioni.anagrafica()) {
        chiudi(Chiusura::Fine);
        scrivi(QStringLiteral("Operazione di trasferimento archivio completata con successo."),
               QStringLiteral("File transfer successfully completed."));
        return true;
    }
    return scaricaAnagrafica();
}

bool Aggiornamento::caricaOrdini()
{
    scrivi(QStringLiteral("Inizio operazione di trasferimento ordini provvisori."), QStringLiteral("Starting new order upload."));
    scrivi(QStringLiteral("Attendere..."), QStringLiteral("Please wait...."));
    const QString locale = m_dataDir + QLatin1Char('/') + m_nomeBase + QStringLiteral(".cab");
    CFile file;
    // Path is the relative destination; Folder is the absolute one built from the login folder.
    file.Path = kCartellaServer + QLatin1Char('/');
    // Addressed from the login folder: the session may have moved into the folder to list it.
    file.Folder = cartellaServer();
    file.Name = m_nomeBase + QStringLiteral(".cab");
    file.hSession = m_ftp->hSession();
    const QString dimensione = FormattaDimensione(QFileInfo(locale).size());
    scrivi(QStringLiteral("Trasferimento del file ") + locale + QStringLiteral(" [ ") + dimensione + QLatin1Char(']'),
           QStringLiteral("Transferring  file ") + locale + QStringLiteral(" [ ") + dimensione + QLatin1Char(']'));
    scrivi(QStringLiteral("directory di destinazione: /") + kCartellaServer, QStringLiteral("destination folder: /") + kCartellaServer);
    // An upload that is refused, or cut short by a cancel, closes the connection; only a real
    // error is logged.
    if (m_annullato || !file.UploadBuf(locale, MWinInet::FTP_TRANSFER_TYPE_BINARY)) {
        if (!m_annullato)
            scrivi(QStringLiteral("Operazione di trasferimento ordini interrotta a causa di un errore."),
                   QStringLiteral("An error has occurred, new order upload operations stopped."));
        InterrompiConnessione();
        return false;
    }
    return !fermato();
}

bool Aggiornamento::scaricaAnagrafica()
{
    scrivi(QStringLiteral("Inizio crezione anagrafica dati sul server."), QStringLiteral("Starting  server creation data."));
    // The master data files are named after the enterprise code in capitals.
    const QString code = m_ditta.toUpper();
    const QString nomeMdb = code + QStringLiteral(".mdb");
    const QString nomeCab = code + QStringLiteral(".cab");
    // Set inside the waiting lambdas when a listing fails, so that their returning true is read as
    // a failure and not as the file being found.
    bool elencoFallito = false;
    if (!elenca() || fermato())
        return false;
    // Looks only at the last listing, and gives false once the connection object is gone.
    const auto elencato = [this](const QString& nome) { return m_ftp && m_ftp->Files().Find(nome); };
    // A listing that fails ends the wait: asking again would only repeat the same failure.
    const auto rileggi = [this, elencato, &elencoFallito](const QString& nome) {
        if (!elenca()) {
            elencoFallito = true;
            return true;
        }
        return elencato(nome);
    };

    // With waiting enabled, the .mdb must already be listed or must appear within the wait.
    // Example: it is not listed and a listing then fails during the wait; rileggi returns true, so
    // attendi returns true, but elencoFallito still ends the run, without the not-found message.
    if (m_opzioni.attendiCreazioneAnagrafica
        && (!(elencato(nomeMdb) || attendi([&] { return rileggi(nomeMdb); })) || elencoFallito)) {
        if (!m_annullato && !elencoFallito) {
            scrivi(QStringLiteral("File Anagrafica (.mdb)  non trovato."), QStringLiteral("File  .mdb not found."));
            attesaScaduta(nomeMdb);
            InterrompiConnessione();
        }
        return false;
    }
    // The compress script's answer is not read: success is judged only by the .cab appearing in
    // the listing.
    if (m_opzioni.compattaAnagrafica) {
        scrivi(QStringLiteral("Inizio compressione dati sul server."), QStringLiteral("Starting data compression on server side."));
        chiamaScript(code);
        if (!attendi([&] { return rileggi(nomeCab); }) || elencoFallito) {
            if (!m_annullato && !elencoFallito) {
                scrivi(QStringLiteral("File Anagrafica (.cab) non trovato."), QStringLiteral("File .cab not found."));
                attesaScaduta(nomeCab);
                InterrompiConnessione();
            }
            return false;
        }
        scrivi(QStringLiteral("Fine compressione dati sul server."), QStringLiteral("End of data compression on server side."));
    }

    scrivi(QStringLiteral("Inizio operazione di trasferimento archivio."), QStringLiteral("Starting file transfer."));
    const QString locale = m_dataDir + QLatin1Char('/') + nomeCab;
    CFiles::Entry preso;
    // The entry is taken from one listing and accepted once the next still shows it with a size:
    // a file still being written by the server shows 0 bytes.
    const bool pronto = attendi([&] {
        // The entry comes from the listing made before the refresh, so the size tested is the
        // earlier one, and the file must still be listed afterwards.
        const CFiles::Entry voce = m_ftp->Files().Item(nomeCab);
        if (!elenca()) {
            elencoFallito = true;
            return true;
        }
        if (voce && elencato(nomeCab) && voce->FileSize > 0) {
            preso = voce;
            return true;
        }
        return false;
    });
    // m_scaduta tells a timeout, which gets a message, from a cancel, which gets none.
    if (!pronto || !preso || elencoFallito) {
        if (m_scaduta && !elencoFallito)
            attesaScaduta(nomeCab);
        return false;
    }

    const QString dimensione = FormattaDimensione(preso->FileSize);
    scrivi(QStringLiteral("Trasferimento del file ") + preso->Name + QStringLiteral(" [ ") + dimensione + QLatin1Char(']'),
           QStringLiteral("Transferring file ") + preso->Name + QStringLiteral(" [ ") + dimensione + QLatin1Char(']'));
    scrivi(QStringLiteral("directory di destinazione :") + m_dataDir, QStringLiteral("destination folder:") + m_dataDir);
    if (m_annullato || !preso->DownLoadBuf(locale, MWinInet::FTP_TRANSFER_TYPE_BINARY)) {
        // Going by its message, ERROR_INVALID_DATA here means the received size differs from the
        // size the server listed.
        if (!m_annullato && MWinInet::GetLastError() == MWinInet::ERROR_INVALID_DATA)
            scrivi(QStringLiteral("Il file ") + preso->Name + QStringLiteral(" ricevuto non ha la dimensione annunciata dal server (")
                       + QString::number(preso->FileSize) + QStringLiteral(" byte): scartato."),
                   QStringLiteral("The file ") + preso->Name + QStringLiteral(" received does not have the size the server announced (")
                       + QString::number(preso->FileSize) + QStringLiteral(" bytes): discarded."));
        if (!m_annullato)
            scrivi(QStringLiteral("Operazione di trasferimento archivio interrotta a causa di un errore."),
                   QStringLiteral("An error has occurred, new order upload operations stopped."));
        InterrompiConnessione();
        return false;
    }
    if (fermato())
        return false;

    if (!m_opzioni.nonCancellaSuServer) {
        QStringList rimasti;
        // Only files still listed are deleted; a file the server keeps is reported but does not
        // fail the run.
        for (const QString& nome : {nomeCab, nomeMdb})
            if (elencato(nome) && !m_ftp->DeleteFile(nome))
                rimasti << nome;
        if (rimasti.isEmpty())
            scrivi(QStringLiteral("Cancellazione Server effettuata con successo."),
                   QStringLiteral("Deletion on server successfully completed."));
        else
            scrivi(QStringLiteral("Il server non ha cancellato: ") + rimasti.join(QStringLiteral(", ")),
                   QStringLiteral("The server did not delete: ") + rimasti.join(QStringLiteral(", ")));
    }
    chiudi(Chiusura::Fine);
    scrivi(QStringLiteral("Operazione di trasferimento archivio completata con successo."),
           QStringLiteral("File transfer successfully completed."));
    return true;
}

// Polls ok() about once a second for up to waitSeconds, checking fermato on both sides of each
// poll so that a cancel or a dropped connection during ok() ends the wait. Example: with
// waitSeconds 60 and ok() always false, at 59.7 s resto is 300, the pause lasts 300 ms, ok() is
// tried once more, and then resto <= 0 sets m_scaduta. With waitSeconds 0, ok() runs once.
bool Aggiornamento::attendi(const std::function<bool()>& ok)
{
    QElapsedTimer orologio;
    orologio.start();
    const qint64 limite = qint64(m_server.waitSeconds) * 1000;
    m_scaduta = false;
    m_attesaMs = 0;
    for (;;) {
        m_attesaMs = orologio.elapsed();
        // Lets Cancel and other events run between polls.
        QCoreApplication::processEvents();
        if (fermato())
            return false;
        if (ok())
            return true;
        if (fermato())
            return false;
        const qint64 resto = limite - orologio.elapsed();
        if (resto <= 0) {
            m_scaduta = true;
            m_attesaMs = orologio.elapsed();
            return false;
        }
        // The last pause is shortened to what is left, so the deadline is passed by at most one
        // poll.
        pausa(int(std::min<qint64>(resto, 1000)));
    }
}

void Aggiornamento::attesaScaduta(const QString& nome)
{
    // Rounded to the nearest second: 59500 ms gives 60 and 59499 gives 59.
    const QString secondi = QString::number((m_attesaMs + 500) / 1000);
    const QString it = QStringLiteral("Il server non ha reso disponibile il file ") + nome + QStringLiteral(" (comparso e non vuoto): atteso per ")
                       + secondi + QStringLiteral(" secondi.");
    const QString en = QStringLiteral("The server did not make the file ") + nome + QStringLiteral(" available (present and not empty): waited ")
                       + secondi + QStringLiteral(" seconds for it.");
    scrivi(it, en);
    m_cab.mostra(SegnalazioniSync::Icona::Avviso, titoloProgramma(), it, en);
}

void Aggiornamento::pausa(int ms)
{
    QElapsedTimer t;
    t.start();
    // Each slice of at most 50 ms runs its own event loop, keeping the window responsive; a cancel
    // ends the pause at the end of the current slice.
    while (!m_annullato) {
        // Read the clock once: a timer given what is left after a second reading may get a
        // negative time on a busy machine, never start, and leave the loop waiting for ever.
        const qint64 resta = ms - t.elapsed();
        if (resta <= 0)
            break;
        QEventLoop attesa;
        QTimer::singleShot(int(std::min<qint64>(50, resta)), &attesa, &QEventLoop::quit);
        attesa.exec();
    }
}

QString Aggiornamento::indirizzoScript(const ServerAggiornamento& server, const QString& code)
{
    // The address of the text has no scheme; it is asked over HTTP on the update server.
    QString host = server.host;
    // An IPv6 literal is bracketed for the URL, so fe80::1 becomes [fe80::1]; a host already in
    // brackets is kept.
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // Password and code are percent-encoded, so characters such as & or a space cannot break the
    // query.
    return QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(server.scriptPort)
           + QStringLiteral("/ordivo/Update.asp?Password=") + QString::fromLatin1(QUrl::toPercentEncoding(server.scriptPassword))
           + QStringLiteral("&verbose=True&action=compress&object=") + QString::fromLatin1(QUrl::toPercentEncoding(code));
}

void Aggiornamento::chiamaScript(const QString& code)
{
    const QByteArray url = indirizzoScript(m_server, code).toUtf8();
    const int timeout = m_server.scriptTimeoutSeconds;
    // Shared with the request's thread, which may outlive a cancelled wait by a moment.
    auto ferma = std::make_shared<std::atomic<bool>>(false);
    // The request runs on its own thread; the lambda's copy of the shared flag keeps the flag
    // alive there.
    auto risposta = std::async(std::launch::async, [url, timeout, ferma] { return richiestaHttp(url, timeout, ferma.get()); });
    // Polled every 20 ms; once cancelled, the flag makes libcurl abort at its next progress call.
    while (risposta.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        if (m_annullato)
            ferma->store(true);
        // Events keep running (Cancel among them) while the request is out.
        QEventLoop attesa;
        QTimer::singleShot(20, &attesa, &QEventLoop::quit);
        attesa.exec();
    }
    // Waits for the thread to finish; the result is not used.
    risposta.get();
}

QString Aggiornamento::cartellaServer() const
{
    // Without a login folder the path stays relative. Example: login folder /home/a gives
    // /home/a/ordivo, and / gives /ordivo.
    if (m_cartellaLogin.isEmpty())
        return kCartellaServer;
    return m_cartellaLogin + (m_cartellaLogin.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + kCartellaServer;
}

bool Aggiornamento::elenca()
{
    if (!m_ftp)
        return false;
    // Cleared first, so a code left by an earlier call is not read as this listing's.
    MWinInet::SetLastError(0);
    // Callers read Files() right after this, so changing into the folder is what serves as the
    // listing.
    m_ftp->ChangeDirectory(cartellaServer() + QLatin1Char('/'));
    const long errore = MWinInet::GetLastError();
    // An empty folder lists as "no more files"; anything else is a listing that failed.
    if (errore == 0 || errore == MWinInet::ERROR_NO_MORE_FILES)
        return true;
    if (!m_annullato)
        scrivi(QStringLiteral("Elenco della cartella del server non riuscito [") + QString::number(errore) + QLatin1Char(']'),
               QStringLiteral("The server folder could not be listed [") + QString::number(errore) + QLatin1Char(']'));
    return false;
}

// Tries the package's own minute and each of the next kMinutiAvanti, 31 names in all. Example: a
// package named at 10:07:42 starts at 10:07:00, and passo 3 tries 10:10. For each minute it
// reserves the name, skips the minute if that name is reserved or already on the server, renames
// the package when the minute differs, and returns once that minute has come.
bool Aggiornamento::nomeLibero()
{
    // All agents of an enterprise upload into one folder under names that differ only by the
    // minute, and most servers let STOR and RNTO overwrite. Making a folder is atomic everywhere
    // and refused when it exists: the run that made ".NAME.prenotato" is the only one to write NAME.
    const QDateTime primo(m_momentoNome.date(), QTime(m_momentoNome.time().hour(), m_momentoNome.time().minute()));
    for (int passo = 0; passo <= kMinutiAvanti; ++passo) {
        if (fermato())
            return false;
        const QDateTime minuto = primo.addSecs(60 * passo);
        const QString base = Pacchetto::nomeBase(m_ditta, minuto);
        const QString nome = base + QStringLiteral(".cab");
        // Once the server has refused reservation folders, no later minute in this run tries to
        // reserve.
        if (!m_senzaPrenotazione) {
            const Prenotazione esito = prenota(base);
            if (esito == Prenotazione::Errore)
                return false;
            if (esito == Prenotazione::Occupata) {
                scrivi(QStringLiteral("Il nome ") + nome + QStringLiteral(" è prenotato da un altro invio: provo il minuto successivo."),
                       QStringLiteral("The name ") + nome + QStringLiteral(" is reserved by another upload: trying the next minute."));
                continue;
            }
            if (esito == Prenotazione::Rifiutata) {
                m_senzaPrenotazione = true;
                scrivi(QStringLiteral("Il server non permette di creare la cartella che prenota il nome del pacchetto: il nome sarà "
                                      "controllato sull'elenco del server e il pacchetto riletto dopo l'invio."),
                       QStringLiteral("The server refuses the folder that reserves the package name: the name will be checked on "
                                      "the server listing and the package read back after the upload."));
            }
        }
        // Unreserved, a name is only as free as the listing at its own minute says.
        if (m_senzaPrenotazione && !attendiMinuto(minuto, nome))
            return false;
        // Reserved or not, a package already there (sent before, or by a program that does not
        // reserve) is never written over.
        if (!elenca() || fermato())
            return false;
        bool presente = false;
        // A name that differs only in case counts as taken.
        for (const CFiles::Entry& voce : m_ftp->Files())
            if (voce->Name.compare(nome, Qt::CaseInsensitive) == 0)
                presente = true;
        if (presente) {
            // The reservation of a taken name is given back before the next minute is tried.
            liberaPrenotazione();
            scrivi(QStringLiteral("Sul server c'è già il pacchetto ") + nome + QStringLiteral(": attendo il minuto successivo per dargli un nome nuovo."),
                   QStringLiteral("Package ") + nome + QStringLiteral(" is already on the server: waiting for the next minute to give a new name."));
            continue;
        }
        // The package is renamed only when a later minute is used.
        if (base != m_nomeBase && !rinominaPacchetto(minuto))
            return false;
        // Returns at once when the minute has already come; otherwise waits for it.
        return attendiMinuto(minuto, nome);
    }
    // kMinutiAvanti + 1 names were tried.
    const QString quanti = QString::number(kMinutiAvanti + 1);
    scrivi(QStringLiteral("Nessun nome libero per il pacchetto nei prossimi ") + quanti + QStringLiteral(" minuti: ordini non trasmessi."),
           QStringLiteral("No free package name in the next ") + quanti + QStringLiteral(" minutes: orders not sent."));
    return false;
}

// Reserves by creating ".<base>.prenotato" in the server folder. m_creaCartelle remembers for the
// rest of the run that this account can make folders, so a later refusal can only mean the name is
// taken.
Aggiornamento::Prenotazione Aggiornamento::prenota(const QString& base)
{
    const QString cartella = cartellaServer() + QStringLiteral("/.") + base + QStringLiteral(".prenotato");
    if (m_ftp->CreateDirectory(cartella)) {
        m_creaCartelle = true;
        m_prenotazione = cartella;
        return Prenotazione::Presa;
    }
    // A refusal of the server, not a connection that failed.
    const auto rifiutato = [](long errore) { return errore == MWinInet::ERROR_INTERNET_EXTENDED_ERROR; };
    long errore = MWinInet::GetLastError();
    // Only a refusal that comes before folder making is known to work needs the test folder.
    if (rifiutato(errore) && !m_creaCartelle) {
        // Refused because the folder is there, or because this account makes no folders at all:
        // a folder of a name nobody else uses tells the two apart.
        const QString prova = cartellaServer() + QStringLiteral("/.prova-")
                              + QString::number(QRandomGenerator::global()->generate64(), 36);
        if (m_ftp->CreateDirectory(prova)) {
            m_creaCartelle = true;
            m_ftp->RemoveDirectory(prova);
        } else {
            // If the test fails in some other way, that error is the one checked below, and it
            // leads to Errore.
            errore = MWinInet::GetLastError();
            if (rifiutato(errore))
                return Prenotazione::Rifiutata;
        }
    }
    // Refused while folders can be made: the reservation exists already.
    if (m_creaCartelle && rifiutato(errore))
        return Prenotazione::Occupata;
    if (!m_annullato)
        scrivi(QStringLiteral("Prenotazione del nome del pacchetto non riuscita [") + QString::number(errore) + QLatin1Char(']'),
               QStringLiteral("The package name could not be reserved [") + QString::number(errore) + QLatin1Char(']'));
    // Any other failure closes the connection and ends the upload.
    InterrompiConnessione();
    return Prenotazione::Errore;
}

void Aggiornamento::liberaPrenotazione()
{
    if (m_prenotazione.isEmpty())
        return;
    // Cleared before the removal, so a second call, or a removal that fails, never tries again.
    const QString cartella = std::exchange(m_prenotazione, QString());
    // One left behind only keeps its minute's name from being used again.
    if (m_ftp && m_ftp->hSession() && !m_ftp->hSession()->busy() && !m_ftp->hSession()->closed())
        m_ftp->RemoveDirectory(cartella);
}

bool Aggiornamento::attendiMinuto(const QDateTime& minuto, const QString& nome)
{
    QDateTime ora = adesso();
    if (ora >= minuto)
        return true;
    scrivi(QStringLiteral("Attendo le ") + minuto.toString(QStringLiteral("HH:mm")) + QStringLiteral(" per inviare il pacchetto con il nome ")
               + nome + QLatin1Char('.'),
           QStringLiteral("Waiting until ") + minuto.toString(QStringLiteral("HH:mm")) + QStringLiteral(" to send the package as ") + nome
               + QLatin1Char('.'));
    // Servers drop a session that says nothing for a minute or two (IIS after 120 s).
    QElapsedTimer silenzio;
    silenzio.start();
    while (ora < minuto) {
        // A cancel ends the wait without a fermato check.
        if (m_annullato)
            return false;
        // A NOOP every 20 s, sent only while the session is idle, keeps the session from being
        // dropped.
        if (silenzio.elapsed() > kSegnaleDiVitaMs && m_ftp && m_ftp->hSession() && !m_ftp->hSession()->busy()) {
            m_ftp->hSession()->command({QStringLiteral("NOOP")});
            silenzio.restart();
        }
        // Sleeps toward the minute in steps of 1 to 250 ms: 1800 ms left gives 250, and less than
        // a millisecond left still gives 1.
        pausa(int(std::clamp<qint64>(ora.msecsTo(minuto), 1, 250)));
        QCoreApplication::processEvents();
        ora = adesso();
    }
    return !fermato();
}

bool Aggiornamento::verificaPacchetto()
{
    const QString nome = m_nomeBase + QStringLiteral(".cab");
    const QString locale = m_dataDir + QLatin1Char('/') + nome;
    if (m_senzaPrenotazione) {
        // Another laptop may have taken the same name from the same listing: its upload, begun
        // with ours, has ended before the package is read back.
        pausa(kAttesaRilettura);
        if (fermato())
            return false;
    }
    const auto diverso = [&] {
        scrivi(QStringLiteral("Il pacchetto ") + nome + QStringLiteral(" riletto dal server non è quello inviato: gli ordini restano da inviare."),
               QStringLiteral("The package ") + nome + QStringLiteral(" read back from the server is not the one sent: the orders stay to send."));
        return false;
    };
    if (!elenca() || fermato())
        return false;
    const CFiles::Entry voce = m_ftp->Files().Item(nome);
    // A size that differs from the local file, or no entry at all, already means the package is
    // not this run's, with no download needed.
    if (!voce || voce->FileSize != QFileInfo(locale).size())
        return diverso();
    // The copy goes into a temporary folder beside the data and is deleted with it.
    QTemporaryDir scatola(m_dataDir + QStringLiteral("/.estrazione-XXXXXX"));
    const QString copia = scatola.path() + QLatin1Char('/') + nome;
    if (!scatola.isValid() || m_annullato || !voce->DownLoadBuf(copia, MWinInet::FTP_TRANSFER_TYPE_BINARY)) {
        // A size mismatch during the download counts as a different package and keeps the
        // connection; any other failure closes it.
        if (!m_annullato && MWinInet::GetLastError() == MWinInet::ERROR_INVALID_DATA)
            return diverso();
        if (!m_annullato)
            scrivi(QStringLiteral("Rilettura del pacchetto ") + nome + QStringLiteral(" dal server non riuscita: gli ordini restano da inviare."),
                   QStringLiteral("The package ") + nome + QStringLiteral(" could not be read back from the server: the orders stay to send."));
        InterrompiConnessione();
        return false;
    }
    // Two empty digests would compare equal, so an unreadable local file is refused too.
    if (impronta(copia) != impronta(locale) || impronta(locale).isEmpty())
        return diverso();
    scrivi(QStringLiteral("Pacchetto ") + nome + QStringLiteral(" riletto dal server: è quello inviato."),
           QStringLiteral("Package ") + nome + QStringLiteral(" read back from the server: it is the one sent."));
    return !fermato();
}

bool Aggiornamento::rinominaPacchetto(const QDateTime& quando)
{
    const QString vecchio = m_nomeBase;
    const QString nuovo = Pacchetto::nomeBase(m_ditta, quando);
    // The old .cab is deleted first; the new one is made from the renamed .mdb.
    FileUtil::removeForced(m_dataDir + QLatin1Char('/') + vecchio + QStringLiteral(".cab"));
    if (!OperazioniCab::RenameFile(vecchio + QStringLiteral(".mdb"), QString(), m_dataDir, nuovo + QStringLiteral(".mdb")))
        return false;
    // m_nomeBase changes only after the .mdb has its new name, so esegui's clean-up removes
    // whatever name the files have.
    m_nomeBase = nuovo;
    m_momentoNome = quando;
    return m_cab.CompattaFile(m_dataDir, m_nomeBase);
}

bool Aggiornamento::installa()
{
    const QString cab = OperazioniCab::trovaFile(m_dataDir, m_ditta + QStringLiteral(".cab"));
    if (cab.isEmpty()) {
        scrivi(QStringLiteral("File per aggiornamento anagrafica non trovato."), QStringLiteral("File for updating archives not found."));
        return false;
    }
    // The bar is hidden for the local part of the update.
    emit avanzamentoVisibile(false);
    QTemporaryDir scatola(m_dataDir + QStringLiteral("/.estrazione-XXXXXX"));
    if (!scatola.isValid())
        return false;
    // m_staging tells UpdateLocalAnagrafica where the unpacked files are; it is cleared before the
    // temporary folder is removed on return.
    m_staging = scatola.path();
    const bool ok = m_cab.ScompattaFile(m_dataDir, QFileInfo(cab).fileName(), m_staging) && UpdateLocalAnagrafica();
    m_staging.clear();
    return ok;
}

bool Aggiornamento::UpdateLocalAnagrafica()
{
    const QString live = m_dataDir + QStringLiteral("/Anagrafica.mdb");
    QString errore;
    if (QFileInfo(live).isFile()) {
        // The live file is copied, not moved, so it stays in use until its replacement is ready; a
        // failed copy stops the install.
        if (!FileUtil::copyReplacing(live, live + QStringLiteral(".old"), &errore)) {
            scrivi(QStringLiteral("Impossibile creare la copia di sicurezza: ") + errore,
                   QStringLiteral("The security copy could not be made: ") + errore);
            return false;
        }
        scrivi(QStringLiteral("Creazione copia sicurezza Anagrafica.old"), QStringLiteral("Creating security backup copy Anagrafica.old"));
    }
    // When called outside installa, it looks in the data folder itself.
    const QString cartella = m_staging.isEmpty() ? m_dataDir : m_staging;
    const QString ricevuto = OperazioniCab::trovaFile(cartella, m_ditta + QStringLiteral(".mdb"));
    if (ricevuto.isEmpty()) {
        scrivi(QStringLiteral("File ") + m_ditta + QStringLiteral(".mdb non trovato"), QStringLiteral("File ") + m_ditta + QStringLiteral(".mdb not found"));
        return false;
    }
    // Made ready beside the live file and put in its place in one rename: the program (whose
    // connections each live for one operation) sees the old file or the new one, never a mix.
    const QString pronto = m_dataDir + QStringLiteral("/.Anagrafica.mdb.nuova");
    if (!InstallaAnagrafica::prepara(ricevuto, pronto, m_inglese, &errore) || !FileUtil::renameReplacing(pronto, live, &errore)) {
        // Whichever step failed, the half-made file is removed.
        FileUtil::removeForced(pronto);
        scrivi(QStringLiteral("Anagrafica non installata: ") + errore, QStringLiteral("Master data not installed: ") + errore);
        return false;
    }
    scrivi(QStringLiteral("Cancellazione copia Anagrafica scaricata (cab e mdb)"), QStringLiteral("Deleting downloaded archives (cab e mdb)"));
    FileUtil::removeForced(ricevuto);
    const QString cab = OperazioniCab::trovaFile(m_dataDir, m_ditta + QStringLiteral(".cab"));
    if (!cab.isEmpty())
        FileUtil::removeForced(cab);
    return true;
}

Avanzamento Aggiornamento::RefreshSize(qint64 bytes, qint64 total, double seconds)
{
    // Less than a second counts as one, so early rates are not inflated and the rate never divides
    // by zero.
    if (seconds < 1)
        seconds = 1;
    // An unknown total shows as complete: 100%, with the full width of 283.
    if (total == 0) {
        total = 1;
        bytes = 1;
    }
    // Bytes beyond the total are clamped, so the percentage never passes 100% and the width never
    // passes 283.
    const double fatto = double(std::min(bytes, total));
    Avanzamento a;
    a.perc = QString::number(qint64(arrotonda(fatto / double(total) * 100.0))) + QLatin1Char('%');
    a.size = QLatin1Char('[') + QString::number(qint64(arrotonda(fatto / 1024.0))) + QStringLiteral(" Kb") + QStringLiteral(" @ ")
             + QString::number(qint64(arrotonda(fatto / 1024.0 / seconds))) + QStringLiteral("Kb/s]");
    a.larghezza = int(fatto * 283.0 / double(total));
    return a;
}

// Examples in a locale with "." as decimal point: 1536 bytes gives 1.50, trimmed to "1.5  Kb", and
// 2048 gives 2.00, trimmed to "2  Kb". Sizes of 0 and up to 1024 bytes get fixed texts with one
// space; larger sizes get two.
QString Aggiornamento::FormattaDimensione(qint64 bytes, const QLocale& locale)
{
    if (bytes == 0)
        return QStringLiteral("0 Kb");
    if (bytes <= 1024)
        return QStringLiteral("1 Kb");
    // Rounded to two decimals before formatting.
    const double kb = arrotonda(double(bytes) * 100.0 / 1024.0) / 100.0;
    QLocale l = locale;
    // With no group separator, the only separator the trimming meets is the decimal point.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    QString testo = l.toString(kb, 'f', 2);
    const QString punto = l.decimalPoint();
    // Trailing zeros are dropped only while a decimal point remains, so 10.00 becomes 10, not 1.
    while (testo.endsWith(l.zeroDigit()) && testo.contains(punto))
        testo.chop(1);
    if (testo.endsWith(punto))
        testo.chop(punto.size());
    return testo + QStringLiteral("  Kb");
}
