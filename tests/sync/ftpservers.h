#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Real FTP servers on 127.0.0.1 for the tests: vsftpd with anonymous write access and
// pyftpdlib with one named account. Each serves a fresh temporary folder and stops with its
// object.
class FtpTestServer
{
public:
    enum Kind { Vsftpd, Pyftpdlib };

    explicit FtpTestServer(Kind kind);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // Starts the server; `throttle` (pyftpdlib only) limits data connections to bytes per second.
    bool start(int throttle = 0);
    void stop();
    // Ends the server process at once, as a crash or a pulled cable would.
    void kill();
    // Freezes and thaws the server process: the connections stay open but nothing moves.
    void pause();
    void resume();

    Kind kind() const { return m_kind; }
    QString name() const { return m_kind == Vsftpd ? QStringLiteral("vsftpd") : QStringLiteral("pyftpdlib"); }
    int port() const { return m_port; }
    QString root() const;   // the served folder on disk
    // `path` ("/..." inside the served folder) as the server names it: pyftpdlib shows the
    // served folder as "/", vsftpd (not shut into it) shows real paths.
    QString remote(const QString& path) const;
    QString user() const;   // empty for vsftpd's anonymous login
    QString password() const;
    QString error() const { return m_error; }

    // The verbs of the commands clients have sent since the start or the last clear, in order
    // ("USER", "PORT", "RETR" ...).
    QStringList commands() const;
    void clearCommands();

    // A port on 127.0.0.1 nothing listens on.
    static int closedPort();

private:
    bool startVsftpd();
    bool startPyftpdlib(int throttle);
    QString commandLog() const;

    Kind m_kind;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_chroot = true;
    QString m_error;
};
