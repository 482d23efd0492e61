#include "shell/IstanzaUnica.h"

IstanzaUnica::IstanzaUnica(const QString& dataDir) : m_lock(dataDir + QStringLiteral("/ordivo.lock"))
{
    // Only a dead owner makes the lock stale, however long the other copy has been running.
    m_lock.setStaleLockTime(0);
}

bool IstanzaUnica::acquisisci()
{
    return m_lock.isLocked() || m_lock.tryLock(0);
}
