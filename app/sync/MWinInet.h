#pragma once

#include "sync/Segnalazioni.h"

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

#include <functional>

// The error numbers of the Windows Internet client library, kept because the messages the agent
// sees and the reactions of the update dialog are written in terms of them. Our FTP transport is
// libcurl; its failures are translated into these numbers.
namespace MWinInet {

// Windows system error numbers the transport reports for local failures.
constexpr long ERROR_FILE_NOT_FOUND = 2;
constexpr long ERROR_PATH_NOT_FOUND = 3;
constexpr long ERROR_ACCESS_DENIED = 5;
constexpr long ERROR_INVALID_HANDLE = 6;
// A download that does not match the size its listing announced (no message of its own: the
// caller says what happened).
constexpr long ERROR_INVALID_DATA = 13;
constexpr long ERROR_NO_MORE_FILES = 18;
constexpr long ERROR_FILE_EXISTS = 80;
constexpr long ERROR_DISK_FULL = 112;
constexpr long ERROR_INVALID_NAME = 123;

constexpr long ERROR_INTERNET_TIMEOUT = 12002;
constexpr long ERROR_INTERNET_EXTENDED_ERROR = 12003;
constexpr long ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr long ERROR_INTERNET_INVALID_URL = 12005;
constexpr long ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr long ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr long ERROR_INTERNET_INCORRECT_USER_NAME = 12013;
constexpr long ERROR_INTERNET_INCORRECT_PASSWORD = 12014;
constexpr long ERROR_INTERNET_LOGIN_FAILURE = 12015;
constexpr long ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr long ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr long ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr long ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr long ERROR_FTP_TRANSFER_IN_PROGRESS = 12110;

// Transfer types, passed through from the callers.
constexpr int FTP_TRANSFER_TYPE_ASCII = 1;
constexpr int FTP_TRANSFER_TYPE_BINARY = 2;

// What one failed libcurl call left behind, enough to name the failure as WinINet would.
struct CurlFailure {
    CURLcode code = CURLE_OK;
    int ftpReply = 0;          // last reply code from the server, 0 when none came
    QByteArray lastCommand;    // verb of the last command sent ("USER", "PASS", "RETR" ...)
    int osError = 0;           // errno of the failed socket call, when known
    bool connected = false;    // the TCP connection to the server had come up
};

// The WinINet number for a libcurl outcome; 0 for success.
long winInetErrorFor(const CurlFailure& failure);
// The Windows system error number for a local errno.
long winErrorForErrno(int error);

// The calling thread's last error and the server's last answer, as the transport left them.
long GetLastError();
void SetLastError(long code);
void setLastResponseInfo(long error, const QString& text);
void InternetGetLastResponseInfo(long& error, QString& text);

// Title of the program's message boxes.
void setApplicationTitle(const QString& title);
QString applicationTitle();
// Where the messages go (the run's sink, not owned; null: nowhere). The previous one is returned.
SegnalazioniSync* setSegnalazioni(SegnalazioniSync* segnalazioni);
// A message through that sink.
void segnala(SegnalazioniSync::Icona icona, const QString& title, const QString& text);
// Called after the errors that make going on pointless (the update dialog drops its connection).
void setInterrompiConnessione(std::function<void()> handler);

// Gives the message for a WinINet error; returns 1 when there is one, else 0. `context`
// (server or file name) is not shown.
short ReportWinInetError(long code, const QString& context);

} // namespace MWinInet
