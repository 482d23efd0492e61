#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// How the FTP transport behaves; `readFtpSettings` takes it from ordivo.ini.
struct FtpSettings {
    bool passive = false;              // active mode unless the configuration asks otherwise
    int connectTimeoutMs = 30000;      // to reach the server
    int stallTimeoutSeconds = 60;      // longest wait for a reply or for the next byte of a transfer
};

// Reads [Ftp] Passive, ConnectTimeout and StallTimeout (seconds) from `dataFolder`/ordivo.ini.
FtpSettings readFtpSettings(const QString& dataFolder);

// One logged-in FTP connection over a libcurl easy handle kept for its whole life, so every
// call reuses the login. The server's current folder is kept here and restored before each call:
// libcurl logs in again by itself when the server has dropped an idle connection.
//
// Calls fail with a WinINet number in `lastError()`; a call made while another is running
// (events are processed during transfers) fails with the transfer-in-progress number.
class FtpSession
{
public:
    // Takes one piece of a download; false stops the transfer.
    using Sink = std::function<bool(const char* data, size_t size)>;
    // Fills at most `size` bytes; returns the count, 0 at the end, -1 to stop the transfer.
    using Source = std::function<qint64(char* buffer, size_t size)>;
    using Progress = std::function<void(qint64 bytes, qint64 total, double seconds)>;

    FtpSession(QString host, int port, QString user, QString password, FtpSettings settings,
               QString proxy = {});
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Connects and logs in, then tries `initialDir` (a refusal is not an error).
    bool login(const QString& initialDir);
    // Runs raw commands in the current folder; each must be accepted by the server.
    bool command(const QStringList& commands);
    // Asks the server for its current folder.
    bool currentDirectory(QString& dir);
    // Moves to `dir` (a refused move leaves the folder as it was) and lists the folder reached.
    bool changeDirectoryAndList(const QString& dir, QByteArray& listing, bool& machineListing);
    // `size` (the listed or local size, -1 when unknown) sets the transfer's overall deadline.
    bool download(const QString& remotePath, int transferMode, const Sink& sink, qint64 size = -1);
    bool upload(const QString& remotePath, int transferMode, const Source& source, qint64 size = -1);

    // Longest time a call may take in all, in milliseconds: reaching the server, a few replies,
    // and `size` bytes at the slowest rate still taken for a working line. A listing or a command
    // (size -1) gets the fixed part only.
    static qint64 deadlineMs(const FtpSettings& settings, qint64 size);
    // Below this many bytes a second, for the stall time-out, a transfer counts as stalled.
    static constexpr long kMinBytesPerSecond = 256;
    // The slowest average rate a transfer may take; its deadline follows from its size.
    static constexpr qint64 kDeadlineBytesPerSecond = 2048;
    // A listing longer than this is refused (no folder of the exchange holds that many entries).
    static constexpr qsizetype kMaxListingBytes = 32 * 1024 * 1024;

    // The folder the server reported last.
    QString folder() const { return m_folder; }
    long lastError() const { return m_lastError; }
    bool busy() const { return m_busy; }

    // Ends the connection. During a transfer the end is deferred to when the transfer stops;
    // `closed()` is true at once so the transfer's callbacks can stop it.
    void close();
    bool closed() const { return m_closed; }

    // The update dialog's progress display, called by the chunked transfers.
    Progress RefreshSize;

    // Whether a path or name can go to the server: no line breaks or NULs in a command.
    static bool safeArgument(const QString& text);

    struct Reply {
        QByteArray command;   // verb of the command answered; empty for the greeting
        int code = 0;
        QString text;         // the answer without its code, lines joined with "\n"
    };

    struct Call;   // one libcurl call; public for the C callbacks

private:
    bool perform(Call& call);
    void finishClose();
    QByteArray urlFor(const QString& remotePath) const;
    void applyCommon(Call& call);

    void* m_curl = nullptr;   // CURL*
    QString m_host;
    int m_port = 21;
    QString m_user;
    QString m_password;
    QString m_proxy;
    FtpSettings m_settings;
    QString m_folder;
    bool m_machineListing = false;
    bool m_busy = false;
    bool m_closed = false;
    long m_lastError = 0;
};
