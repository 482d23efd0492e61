#include "sync/CFile.h"

#include "sync/FtpSession.h"
#include "sync/MWinInet.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace MWinInet;

namespace {

constexpr qint64 uploadChunkBytes = 30000;

class WaitCursor
{
public:
    WaitCursor()
        : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_on;
};

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// A download lands in a hidden file beside its target and takes the target's name only once
// complete, so a failed transfer never leaves a truncated file where the program expects one.
class IncomingFile
{
public:
    ~IncomingFile()
    {
        m_fd.reset();
        if (!m_committed && !m_temp.isEmpty())
            ::unlink(m_temp.constData());
    }

    // 0 or errno.
    int create(const QString& target)
    {
        m_target = QFile::encodeName(target);
        const QFileInfo info(target);
        const QByteArray base = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName());
        // Created exclusively under a fresh name with the mode of any new file: the kernel applies
        // the process's umask, which is never touched here (another thread may depend on it).
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray candidate =
                base + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".part";
            const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd >= 0) {
                m_temp = candidate;
                m_fd.reset(fd);
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    bool write(const char* data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd.get(), data, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    // 0 or errno. Without `replace` an existing target makes it fail with EEXIST.
    int commit(bool replace)
    {
        if (::close(m_fd.release()) != 0)
            return errno;
        if (replace) {
            if (::rename(m_temp.constData(), m_target.constData()) != 0)
                return errno;
        } else if (::renameat2(AT_FDCWD, m_temp.constData(), AT_FDCWD, m_target.constData(), RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL && errno != ENOSYS)
                return errno;
            // File systems without the flag: a hard link refuses an existing name just as well.
            if (::link(m_temp.constData(), m_target.constData()) != 0)
                return errno;
            ::unlink(m_temp.constData());
        }
        m_committed = true;
        return 0;
    }

private:
    Fd m_fd;
    QByteArray m_temp;
    QByteArray m_target;
    bool m_committed = false;
};

// The run-time error numbers and texts the agent knows from file errors.
void showWriteError(const QString& localPath, int error)
{
    int number = 75;
    QString description = QStringLiteral("Errore di accesso al percorso/file");
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        number = 61;
        description = QStringLiteral("Disco pieno");
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        number = 70;
        description = QStringLiteral("Autorizzazione negata");
        break;
    case ENOENT:
    case ENOTDIR:
        number = 76;
        description = QStringLiteral("Impossibile trovare il percorso");
        break;
    default:
        break;
    }
    segnala(SegnalazioniSync::Icona::Errore, QStringLiteral("VXT FTP"),
                       QStringLiteral("Errore durante la scrittura del file '") + localPath + QStringLiteral("'.\r\n")
                           + QString::number(number) + u' ' + description);
}

// Reports what the session left behind after a failed call, unless the session was closed on
// purpose while the call ran.
void reportSessionError(const FtpSession& session, const QString& context)
{
    if (session.closed())
        return;
    SetLastError(session.lastError());
    ReportWinInetError(session.lastError(), context);
}

bool usable(const std::shared_ptr<FtpSession>& session)
{
    if (session && !session->closed())
        return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

double secondsSince(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e9; }

void refreshSize(const FtpSession& session, qint64 bytes, qint64 total, double seconds)
{
    // A copy: the handler may be replaced while it runs.
    const FtpSession::Progress progress = session.RefreshSize;
    if (progress)
        progress(bytes, total, seconds);
}

} // namespace

QString CFile::remotePath() const
{
    const QString& base = Folder.isEmpty() ? Path : Folder;
    return base + (base.endsWith(u'/') ? QString() : QStringLiteral("/")) + Name;
}

bool CFile::DownLoad(const QString& stFileNameOut, int TransferMode)
{
    WaitCursor wait;
    const std::shared_ptr<FtpSession> session = hSession;
    const QString remote = remotePath();
    if (!usable(session)) {
        ReportWinInetError(GetLastError(), remote);
        return false;
    }
    const QFileInfo target(stFileNameOut);
    if (target.exists() || target.isSymLink()) {
        SetLastError(ERROR_FILE_EXISTS);
        ReportWinInetError(ERROR_FILE_EXISTS, remote);
        return false;
    }
    IncomingFile incoming;
    if (const int e = incoming.create(stFileNameOut)) {
        SetLastError(winErrorForErrno(e));
        ReportWinInetError(GetLastError(), remote);
        return false;
    }
    int writeError = 0;
    const FtpSession::Sink sink = [&](const char* data, size_t size) {
        if (incoming.write(data, size))
            return true;
        writeError = errno;
        return false;
    };
    const bool ok = session->download(remote, TransferMode, sink, Listed ? FileSize : -1);
    int localError = writeError;
    if (ok && !localError)
        localError = incoming.commit(false);
    if (localError) {
        SetLastError(winErrorForErrno(localError));
        ReportWinInetError(GetLastError(), remote);
        return false;
    }
    if (!ok) {
        reportSessionError(*session, remote);
        return false;
    }
    return true;
}

bool CFile::DownLoadBuf(const QString& stFileNameOut, int TransferMode)
{
    WaitCursor wait;
    return GetFileBuffered(stFileNameOut, TransferMode);
}

bool CFile::GetFileBuffered(const QString& stFileNameOut, int TransferMode)
{
    // Only locals from here on: event handlers run between chunks and may drop this entry.
    const std::shared_ptr<FtpSession> session = hSession;
    const QString remote = remotePath();
    const qint64 expected = FileSize;
    // Text mode changes line ends on the way, so only a binary transfer is held to the listed size.
    const bool bounded = Listed && (TransferMode & 3) != FTP_TRANSFER_TYPE_ASCII;
    if (!usable(session)) {
        ReportWinInetError(GetLastError(), remote);
        return false;
    }
    IncomingFile incoming;
    if (const int e = incoming.create(stFileNameOut)) {
        showWriteError(stFileNameOut, e);
        return false;
    }

    QElapsedTimer clock;
    clock.start();
    qint64 received = 0;
    int writeError = 0;
    bool tooLong = false;
    const FtpSession::Sink sink = [&](const char* data, size_t size) {
        if (bounded && received + qint64(size) > expected) {
            // More than the listing announced: whatever comes is not the file that was listed.
            tooLong = true;
            return false;
        }
        if (!incoming.write(data, size)) {
            writeError = errno;
            return false;
        }
        received += qint64(size);
        refreshSize(*session, received, expected, secondsSince(clock));
        QCoreApplication::processEvents();
        return !session->closed();
    };
    const bool ok = session->download(remote, TransferMode, sink, bounded ? expected : -1);
    if (writeError) {
        showWriteError(stFileNameOut, writeError);
        return false;
    }
    if (tooLong || (ok && bounded && received != expected)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    if (!ok) {
        // A transfer cut short counts as failed: the local file is left as it was.
        reportSessionError(*session, remote);
        return false;
    }
    if (const int e = incoming.commit(true)) {
        showWriteError(stFileNameOut, e);
        return false;
    }
    return true;
}

bool CFile::Upload(const QString& stFileNameIn, int TransferMode)
{
    WaitCursor wait;
    const std::shared_ptr<FtpSession> session = hSession;
    if (!usable(session))
        return false;
    Fd in(::open(QFile::encodeName(stFileNameIn).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        SetLastError(winErrorForErrno(errno));
        return false;
    }
    int readError = 0;
    const FtpSession::Source source = [&](char* buffer, size_t size) -> qint64 {
        for (;;) {
            const ssize_t n = ::read(in.get(), buffer, size);
            if (n >= 0)
                return n;
            if (errno != EINTR) {
                readError = errno;
                return -1;
            }
        }
    };
    const struct stat st = [&] {
        struct stat s {};
        ::fstat(in.get(), &s);
        return s;
    }();
    const bool ok = session->upload(remotePath(), TransferMode, source, qint64(st.st_size));
    SetLastError(readError ? winErrorForErrno(readError) : session->lastError());
    return ok;
}

bool CFile::UploadBuf(const QString& stFileNameIn, int TransferMode)
{
    WaitCursor wait;
    return PutFileBuffered(stFileNameIn, TransferMode);
}

bool CFile::PutFileBuffered(const QString& stFileNameIn, int TransferMode)
{
    const std::shared_ptr<FtpSession> session = hSession;
    const QString remote = remotePath();
    if (!usable(session)) {
        ReportWinInetError(GetLastError(), remote);
        return false;
    }
    Fd in(::open(QFile::encodeName(stFileNameIn).constData(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0) {
        SetLastError(winErrorForErrno(errno));
        ReportWinInetError(GetLastError(), stFileNameIn);
        return false;
    }
    const qint64 total = st.st_size;

    QElapsedTimer clock;
    clock.start();
    qint64 given = 0;   // handed to the connection
    qint64 sent = 0;    // reported as sent
    bool localFailure = false;
    // libcurl asks for the next chunk once the previous one is on its way.
    const FtpSession::Source source = [&](char* buffer, size_t size) -> qint64 {
        if (given > sent) {
            sent = given;
            refreshSize(*session, sent, total, secondsSince(clock));
            QCoreApplication::processEvents();
            if (session->closed())
                return -1;
        }
        const qint64 chunk = std::min({uploadChunkBytes, total - given, qint64(size)});
        qint64 filled = 0;
        while (filled < chunk) {
            const ssize_t n = ::read(in.get(), buffer + filled, size_t(chunk - filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // Unreadable or shorter than when we started: the copy on the server would be wrong.
                localFailure = true;
                SetLastError(n < 0 ? winErrorForErrno(errno) : ERROR_FILE_NOT_FOUND);
                return -1;
            }
            filled += n;
        }
        given += filled;
        return filled;
    };
    const bool ok = session->upload(remote, TransferMode, source, total);
    if (!ok) {
        // Every failed write ends the transfer as failed, whether a message was shown or not.
        if (localFailure)
            ReportWinInetError(GetLastError(), stFileNameIn);
        else
            reportSessionError(*session, remote);
        return false;
    }
    refreshSize(*session, total, total, secondsSince(clock));
    return true;
}
