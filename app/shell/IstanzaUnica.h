#pragma once

#include <QLockFile>
#include <QString>

// One running copy per data folder: a lock file there, held for the life of the program. A lock
// left by a copy that is no longer running does not count.
class IstanzaUnica
{
public:
    // Held: another copy is running on the folder. Impossibile: no lock can be made there (a
    // folder the user may not write, a lock name taken by something that is no lock); that is
    // not another copy, and the agent must be told so.
    enum class Esito { Acquisita, InUso, Impossibile };

    explicit IstanzaUnica(const QString& dataDir);
    // Tries to take the lock (a copy that holds it already keeps it).
    Esito prova();
    // True when this copy holds the lock (now or already).
    bool acquisisci() { return prova() == Esito::Acquisita; }
    bool acquisita() const { return m_lock.isLocked(); }

    const QString& cartella() const { return m_dataDir; }
    QString fileBlocco() const;
    // Why the lock could not be made, as the system says it; empty otherwise.
    const QString& motivo() const { return m_motivo; }
    // The message for Impossibile, both languages at once (no settings are read yet).
    QString messaggioImpossibile() const;

private:
    QString m_dataDir;
    QLockFile m_lock;
    QString m_motivo;
};
