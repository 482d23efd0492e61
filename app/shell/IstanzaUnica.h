#pragma once

#include <QLockFile>
#include <QString>

// One running copy per data folder: a lock file there, held for the life of the program. A lock
// left by a copy that is no longer running does not count.
class IstanzaUnica
{
public:
    explicit IstanzaUnica(const QString& dataDir);
    // True when this copy holds the lock (now or already).
    bool acquisisci();
    bool acquisita() const { return m_lock.isLocked(); }

private:
    QLockFile m_lock;
};
