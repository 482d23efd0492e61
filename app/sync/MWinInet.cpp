/*
 * Translates libcurl failures and errno values into Windows and WinINet error numbers, and reports
 * them to the user. It keeps a last error and a last server reply for each thread, in the manner
 * of the Windows calls of the same names. One process-wide reporter holds the window title, the
 * SegnalazioniSync sink that shows messages and a handler that drops the connection.
 * `ReportWinInetError` picks an Italian message for a code and sends it through `segnala`. For the
 * codes meaning the server cannot be reached or the user or password was refused, it also runs
 * that handler.
 */
#include "sync/MWinInet.h"

#include <cerrno>
#include <utility>

namespace MWinInet {

namespace {

// One instance for the whole process, created on first use by `reporter()`; the sink and the
// handler stay unset until `setSegnalazioni` and `setInterrompiConnessione` are called.
struct ReporterState {
    QString title = QStringLiteral("Ordivo");
    SegnalazioniSync* segnalazioni = nullptr;
    std::function<void()> interrompiConnessione;
};

ReporterState& reporter()
{
    static ReporterState s;
    return s;
}

// thread_local, so one thread's last error or server reply is never read back by another.
struct ThreadState {
    long lastError = 0;
    long responseError = 0;
    QString responseText;
};

ThreadState& threadState()
{
    thread_local ThreadState s;
    return s;
}

// An empty verb stands for the greeting, so a 421 received before or during USER, PASS or ACCT
// counts as a refused login.
bool loginCommand(const QByteArray& verb)
{
    return verb.isEmpty() || verb == "USER" || verb == "PASS" || verb == "ACCT";
}

} // namespace

// The libcurl code picks the family, and the last FTP reply, the last command sent, whether the
// connection came up and the socket errno refine it.
long winInetErrorFor(const CurlFailure& f)
{
    switch (f.code) {
    case CURLE_OK:
        return 0;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
    case CURLE_FTP_CANT_GET_HOST:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        // Only a connection that never came up is a server not found; a server that took the
        // connection and then said nothing has timed out.
        return f.ftpReply == 0 && !f.connected ? ERROR_INTERNET_CANNOT_CONNECT : ERROR_INTERNET_TIMEOUT;
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_LOGIN_DENIED:
        // A 421 while logging in means the service refused the session, not that the user or the
        // password was wrong.
        if (f.ftpReply == 421)
            return ERROR_INTERNET_LOGIN_FAILURE;
        if (f.lastCommand == "USER")
            return ERROR_INTERNET_INCORRECT_USER_NAME;
        if (f.lastCommand == "PASS")
            return ERROR_INTERNET_INCORRECT_PASSWORD;
        return ERROR_INTERNET_LOGIN_FAILURE;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        // A reset or broken pipe from the peer is reported as a reset; any other send or receive
        // failure is reported as an abort.
        return f.osError == ECONNRESET || f.osError == EPIPE ? ERROR_INTERNET_CONNECTION_RESET
                                                             : ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_FTP_ACCEPT_FAILED:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_ABORTED_BY_CALLBACK:
        return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_URL_MALFORMAT:
        return ERROR_INTERNET_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
    case CURLE_QUOTE_ERROR:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_FTP_COULDNT_USE_REST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_PRET_FAILED:
    case CURLE_UPLOAD_FAILED:
        if (f.ftpReply == 421) {
            // "Service not available": too many users while logging in, otherwise the server
            // closing the session under us.
            return loginCommand(f.lastCommand) ? ERROR_INTERNET_LOGIN_FAILURE
                                               : ERROR_INTERNET_CONNECTION_ABORTED;
        }
        // A 4xx or 5xx reply, or a missing file, becomes the extended error, whose server text the
        // reporter fetches with `InternetGetLastResponseInfo`; e.g. a 550 after RETR.
        if (f.ftpReply >= 400 || f.code == CURLE_REMOTE_FILE_NOT_FOUND)
            return ERROR_INTERNET_EXTENDED_ERROR;
        // With no reply code at all the server never answered, so the connection is taken as
        // aborted.
        return f.ftpReply == 0 ? ERROR_INTERNET_CONNECTION_ABORTED : ERROR_INTERNET_EXTENDED_ERROR;
    default:
        // Any libcurl result not listed above becomes the internal-error number.
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// Maps file errors from the local side of a transfer; 0 stays 0 so success passes through
// unchanged.
long winErrorForErrno(int error)
{
    switch (error) {
    case 0:
        return 0;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
    case EINVAL:
        return ERROR_INVALID_NAME;
    default:
        return 29; // ERROR_WRITE_FAULT
    }
}

long GetLastError() { return threadState().lastError; }
void SetLastError(long code) { threadState().lastError = code; }

// Saved for `ReportWinInetError`, which shows this number and text when it reports the extended
// error.
void setLastResponseInfo(long error, const QString& text)
{
    threadState().responseError = error;
    threadState().responseText = text;
}

void InternetGetLastResponseInfo(long& error, QString& text)
{
    error = threadState().responseError;
    // The answer is read into a 1024-character buffer.
    text = threadState().responseText.left(1023);
}

void setApplicationTitle(const QString& title) { reporter().title = title; }
QString applicationTitle() { return reporter().title; }
// Returns the previous sink so a caller can put it back when its own scope ends.
SegnalazioniSync* setSegnalazioni(SegnalazioniSync* segnalazioni)
{
    return std::exchange(reporter().segnalazioni, segnalazioni);
}

void segnala(SegnalazioniSync::Icona icona, const QString& title, const QString& text)
{
    // With no sink set, the message is simply not shown.
    if (SegnalazioniSync* s = reporter().segnalazioni)
        s->messaggio(icona, title, text);
}
void setInterrompiConnessione(std::function<void()> handler) { reporter().interrompiConnessione = std::move(handler); }

// Returns 1 when a message was sent, and 0 for success or for a code it does not report.
short ReportWinInetError(long code, const QString& context)
{
    Q_UNUSED(context);
    using Icona = SegnalazioniSync::Icona;
    const QString title = reporter().title;
    const QString number = QString::number(code);
    const auto warn = [&](const QString& text) { segnala(Icona::Avviso, title, text); };
    const auto dropConnection = [] {
        // Copied first: the handler may replace itself.
        const auto handler = reporter().interrompiConnessione;
        if (handler)
            handler();
    };

    switch (code) {
    case 0:
        return 0;
    // Shows the server's own reply number and text first, then a hint to retry.
    case ERROR_INTERNET_EXTENDED_ERROR: {
        long error = 0;
        QString text;
        InternetGetLastResponseInfo(error, text);
        segnala(Icona::Avviso, QStringLiteral("Vazuzorov Client"),
                           u' ' + QString::number(error) + u' ' + text);
        segnala(Icona::Informazione, QStringLiteral("Attenzione."),
                           QStringLiteral("Errore nel trasferimento del file. L'archivio è probabilmente in uso "
                                          "dall'applicazione. Riprovare fra qualche secondo."));
        return 1;
    }
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
        warn(QStringLiteral("Server non trovato. [") + number + u']');
        dropConnection();
        return 1;
    case ERROR_INTERNET_INCORRECT_USER_NAME:
        warn(QStringLiteral("Utente sconosciuto. [") + number + u']');
        dropConnection();
        return 1;
    case ERROR_INTERNET_INCORRECT_PASSWORD:
        warn(QStringLiteral("Password errata. [") + number + u']');
        dropConnection();
        return 1;
    // Unlike the unreachable-server and wrong-credential cases, this case, the aborted and reset
    // cases and the busy case below leave the connection to the caller.
    case ERROR_INTERNET_LOGIN_FAILURE:
        segnala(Icona::Informazione, title,
                           QStringLiteral("La connessione è stata rifiutata dal server. E' possibile che siano "
                                          "collegati troppi utenti o che l'utente con il quale si tenta di "
                                          "collegarsi abbia già stabilito una connessione. Riprovare più tardi.  [")
                               + number + u']');
        return 1;
    case ERROR_INTERNET_CANNOT_CONNECT:
        warn(QStringLiteral("Server non trovato.  [") + number + u']');
        dropConnection();
        return 1;
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_INTERNET_CONNECTION_RESET:
        warn(QStringLiteral("Connessione interrrotta  [") + number + u']');
        return 1;
    case ERROR_FTP_TRANSFER_IN_PROGRESS:
        segnala(Icona::Informazione, title,
                           QStringLiteral("E' ancora in corso un trasferimento da o verso il server. "
                                          "Operazione annullata.  [")
                               + number + u']');
        return 1;
    default:
        // Any other code except 65535 that shares a set bit with 12000 gets the generic warning;
        // the rest return 0 without a message.
        if (code != 65535 && (code & 12000) != 0) {
            warn(QStringLiteral("Errore durante l'operazione.  [") + number + u']');
            return 1;
        }
        return 0;
    }
}

} // namespace MWinInet
