#include "shell/IstanzaUnica.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

IstanzaUnica::IstanzaUnica(const QString& dataDir) : m_dataDir(dataDir), m_lock(dataDir + QStringLiteral("/ordivo.lock"))
{
    // Only a dead owner makes the lock stale, however long the other copy has been running.
    m_lock.setStaleLockTime(0);
}

QString IstanzaUnica::fileBlocco() const { return m_dataDir + QStringLiteral("/ordivo.lock"); }

IstanzaUnica::Esito IstanzaUnica::prova()
{
    m_motivo.clear();
    if (m_lock.isLocked() || m_lock.tryLock(0))
        return Esito::Acquisita;
    if (m_lock.error() == QLockFile::LockFailedError) {
        // Held only when the file there is a lock naming its owner; anything else under that
        // name (a folder, an unreadable file) blocks every copy alike.
        qint64 pid = 0;
        QString host, app;
        if (m_lock.getLockInfo(&pid, &host, &app))
            return Esito::InUso;
        m_motivo = QFileInfo(fileBlocco()).isDir() ? QString::fromLocal8Bit(std::strerror(EISDIR))
                                                   : QString::fromLocal8Bit(std::strerror(EACCES));
        return Esito::Impossibile;
    }
    // QLockFile keeps no errno: ask the folder the same question for the reason.
    const QByteArray nome = QFile::encodeName(fileBlocco());
    const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(nome.constData());
        m_motivo = QStringLiteral("?");
    } else {
        m_motivo = QString::fromLocal8Bit(std::strerror(errno));
    }
    return Esito::Impossibile;
}

QString IstanzaUnica::messaggioImpossibile() const
{
    return QStringLiteral("Impossibile avviare Ordivo: nella cartella dati %1 non si può creare il file di blocco %2 (%3).\n"
                          "Non è in esecuzione un'altra copia: verificare che la cartella sia scrivibile dall'utente.\n\n"
                          "Ordivo cannot start: the lock file %2 cannot be created in the data folder %1 (%3).\n"
                          "No other copy is running: check that the user may write to the folder.")
        .arg(m_dataDir, fileBlocco(), m_motivo);
}
