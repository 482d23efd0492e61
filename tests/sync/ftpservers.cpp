/*
 * Starts vsftpd or pyftpdlib as a child process on the loopback address, serving a "root" folder
 * inside a fresh temporary directory, and gives the tests what they need to reach and inspect it.
 * start() prepares the folders and then runs the path for the chosen kind; each path ends with a
 * known port once the server answers. stop(), kill(), pause() and resume() signal the whole
 * process group, which the constructor creates for the child. commands() reads back the command
 * log that each server writes into the same temporary directory, so a test can check what went
 * over the wire.
 */
#include "ftpservers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Account and password that startPyftpdlib passes to the script and that user() and password()
// hand to clients; vsftpd takes anonymous logins and gets neither.
const char* const pyUser = "agent";
const char* const pyPassword = "kel-vontra";

// Asks the kernel for an unused loopback port: binding to port 0 makes it pick one, and
// getsockname reads it back. The socket is closed before returning, so the port is only likely to
// stay free. Returns 0 if any step fails.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    // Value-initialisation leaves sin_port at 0, which is what makes bind choose the port.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// True once something accepts connections on the port and greets.
bool answers(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    // Only a connection that succeeds goes on to read the greeting; a refused connect means
    // nothing listens yet.
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (ok) {
        char buf[4] = {};
        // MSG_WAITALL waits for all three bytes of the reply code, and the buffer has room for
        // four so it stays zero-terminated. Any code other than 220, or a short read, counts as
        // not ready.
        ok = ::recv(fd, buf, 3, MSG_WAITALL) == 3 && QByteArray(buf, 3) == "220";
    }
    ::close(fd);
    return ok;
}

} // namespace

FtpTestServer::FtpTestServer(Kind kind)
    : m_kind(kind)
{
    // Own process group, so stopping the server also ends the per-session processes of vsftpd.
    m_process.setChildProcessModifier([] { ::setsid(); });
    // Output and errors stay on separate channels: startPyftpdlib reads the port from standard
    // output and error text from standard error.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
}

// Stopping in the destructor kills the whole process group, so no server outlives its object.
FtpTestServer::~FtpTestServer() { stop(); }

QString FtpTestServer::root() const { return m_dir.path() + QStringLiteral("/root"); }
QString FtpTestServer::user() const { return m_kind == Vsftpd ? QString() : QString::fromLatin1(pyUser); }
QString FtpTestServer::password() const { return m_kind == Vsftpd ? QString() : QString::fromLatin1(pyPassword); }

// Maps a path inside the served folder to what the server reports. With m_chroot set it passes
// through unchanged. Otherwise the real folder is prefixed, and "/" maps to root() itself without
// a trailing slash, e.g. "/sub" becomes root() + "/sub".
QString FtpTestServer::remote(const QString& path) const
{
    if (m_chroot)
        return path;
    return path == QStringLiteral("/") ? root() : root() + path;
}

QString FtpTestServer::commandLog() const { return m_dir.path() + QStringLiteral("/commands.log"); }

// Truncates the log in place rather than deleting it, since the running server keeps writing to
// the same file.
void FtpTestServer::clearCommands()
{
    QFile f(commandLog());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.close();
}

// Returns the upper-cased verbs in log order, or an empty list when the log cannot be opened.
QStringList FtpTestServer::commands() const
{
    QFile f(commandLog());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList verbs;
    const QByteArray tag = "FTP command: Client \"";
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The pyftpdlib script writes one command per line, so each non-blank line counts as a
        // verb.
        if (m_kind == Pyftpdlib) {
            if (!line.trimmed().isEmpty())
                verbs << QString::fromLatin1(line.trimmed()).toUpper();
            continue;
        }
        // vsftpd: ... FTP command: Client "127.0.0.1", "PORT 127,0,0,1,4,1"
        const qsizetype at = line.indexOf(tag);
        if (at < 0)
            continue;
        // The command is the second quoted field, the one after the client address.
        const qsizetype open = line.indexOf(", \"", at + tag.size());
        if (open < 0)
            continue;
        QByteArray command = line.mid(open + 3);
        // Takes the text up to the first space, or up to the closing quote when there is no
        // argument. "PORT 127,0,0,1,4,1" gives "PORT"; "QUIT" gives "QUIT".
        command = command.left(command.indexOf(' ') >= 0 ? command.indexOf(' ') : command.indexOf('"'));
        verbs << QString::fromLatin1(command).toUpper();
    }
    return verbs;
}

// The port is closed again before it is returned, so a connection to it is refused as long as
// nothing else takes it.
int FtpTestServer::closedPort() { return freePort(); }

bool FtpTestServer::start(int throttle)
{
    // Also fails when the temporary directory could not be made, and sets m_error for the caller.
    if (!m_dir.isValid() || !QDir().mkpath(root())) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // The anonymous account of vsftpd writes here as another user.
    QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7755));
    // Qt permission flags use one hex digit per class (owner, user, group, other); 0x7777 grants
    // read, write and execute to everyone.
    QFile::setPermissions(root(), QFileDevice::Permissions(0x7777));
    return m_kind == Vsftpd ? startVsftpd() : startPyftpdlib(throttle);
}

bool FtpTestServer::startVsftpd()
{
    const QString empty = m_dir.path() + QStringLiteral("/empty");
    QDir().mkpath(empty);
    // vsftpd will not shut an anonymous session into a folder it can write, so it runs as the
    // user who started it and shows real paths.
    m_chroot = false;
    // A port from freePort can be taken before vsftpd binds it. Each of the five attempts
    // therefore rewrites the configuration with a fresh port and a fresh random passive range of
    // 50 ports between 20000 and 50049.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort();
        const int pasv = 20000 + int(QRandomGenerator::global()->bounded(30000));
        const QString conf = m_dir.path() + QStringLiteral("/vsftpd.conf");
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const QString text = QStringLiteral(
            "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\n"
            "seccomp_sandbox=NO\nrun_as_launching_user=YES\nanonymous_enable=YES\nlocal_enable=NO\n"
            "no_anon_password=YES\nanon_root=%2\nsecure_chroot_dir=%3\nallow_writeable_chroot=YES\n"
            "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
            "anon_other_write_enable=YES\nanon_umask=022\nport_enable=YES\nconnect_from_port_20=NO\n"
            "pasv_enable=YES\npasv_min_port=%4\npasv_max_port=%5\nuse_localtime=NO\n"
            "max_per_ip=0\nmax_clients=0\n"
            // The commands the clients send, for the tests that check what went over the wire.
            "xferlog_enable=YES\nxferlog_std_format=NO\nlog_ftp_protocol=YES\nvsftpd_log_file=%6\n")
            .arg(m_port).arg(root(), empty).arg(pasv).arg(pasv + 50).arg(commandLog());
        f.write(text.toUtf8());
        f.close();
        m_process.start(QStringLiteral("/usr/sbin/vsftpd"), {conf});
        // A program that cannot be started is not retried; only a server that never greets is.
        if (!m_process.waitForStarted(5000)) {
            m_error = m_process.errorString();
            return false;
        }
        // Polls every 20 ms for up to 5 s. The loop also gives up as soon as the process exits,
        // for example when the port was already taken.
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            if (answers(m_port))
                return true;
            QThread::msleep(20);
        }
        // Keeps the server's own output as the error before stopping it; a later attempt
        // overwrites it.
        m_error = QString::fromLocal8Bit(m_process.readAllStandardError() + m_process.readAllStandardOutput());
        stop();
    }
    return false;
}

bool FtpTestServer::startPyftpdlib(int throttle)
{
    // The script gets the folder, the account and the log path; it picks its own port and reports
    // it.
    QStringList args{QStringLiteral(ORDIVO_FTP_SCRIPT_DIR "/pyftpserver.py"), QStringLiteral("--root"), root(),
                     QStringLiteral("--user"), user(), QStringLiteral("--password"), password(),
                     QStringLiteral("--command-log"), commandLog()};
    if (throttle > 0)
        args << QStringLiteral("--throttle") << QString::number(throttle);
    // Debian's interpreter: the one that has the pyftpdlib package.
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process.waitForStarted(5000)) {
        m_error = m_process.errorString();
        return false;
    }
    // Waits up to 10 s for the first line of output, in 200 ms slices, and stops early if the
    // process dies.
    const QDeadlineTimer deadline(10000);
    while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(200);
    bool ok = false;
    // The first line must be a positive number: that number is the listening port. Anything else
    // counts as a failed start.
    m_port = m_process.readLine().trimmed().toInt(&ok);
    if (!ok || m_port <= 0) {
        m_error = QString::fromLocal8Bit(m_process.readAllStandardError());
        stop();
        return false;
    }
    return true;
}

void FtpTestServer::stop()
{
    // A server that was never started or is already stopped makes this a no-op, so stop can be
    // called more than once, including from the destructor.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A negative pid addresses the process group that setsid created, which includes any session
    // processes the server forked. SIGCONT first wakes a group that pause() left frozen, then
    // SIGKILL ends it.
    const qint64 pid = m_process.processId();
    if (pid > 0) {
        ::kill(-pid_t(pid), SIGCONT);
        ::kill(-pid_t(pid), SIGKILL);
    }
    // Waits for the main process to be reaped, so state() reads NotRunning afterwards.
    m_process.waitForFinished(5000);
}

void FtpTestServer::kill() { stop(); }

// SIGSTOP freezes every process in the group; open sockets stay connected but no data moves until
// resume(). processId() is 0 when nothing runs, so the call does nothing then.
void FtpTestServer::pause()
{
    if (const qint64 pid = m_process.processId(); pid > 0)
        ::kill(-pid_t(pid), SIGSTOP);
}

void FtpTestServer::resume()
{
    if (const qint64 pid = m_process.processId(); pid > 0)
        ::kill(-pid_t(pid), SIGCONT);
}
