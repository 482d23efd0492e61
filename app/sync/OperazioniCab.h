#pragma once

#include "sync/Segnalazioni.h"

#include <QString>

// The file and cabinet steps the update run and the backup share: unpacking, packing, the small
// file checks. No widgets: log lines and messages go to the owner's sink.
class OperazioniCab
{
public:
    OperazioniCab(QString dataDir, bool inglese, SegnalazioniSync& segnalazioni);

    const QString& dataDir() const { return m_dataDir; }
    bool inglese() const { return m_inglese; }
    void scrivi(const QString& italiano, const QString& english) const;
    void mostra(SegnalazioniSync::Icona icona, const QString& title, const QString& italiano, const QString& english) const;

    // Extracts every file of percorso/nomefile into `destinazione`. False when the cabinet library
    // itself fails; errors inside the cabinet are shown by the library and leave files missing.
    // A cabinet whose files add up to more than `limiteEstrazione` of its size, or to more than
    // the free space of `destinazione`, is refused before anything is written.
    bool ScompattaFile(const QString& percorso, const QString& nomefile, const QString& destinazione);
    // Writes percorso/nome.cab holding percorso/nome.mdb stored as nome.mdb (MSZIP). On failure
    // the logs get "Errore! ..." and the box of the registration text is shown.
    bool CompattaFile(const QString& percorso, const QString& nome);

    // What one cabinet may unpack to: a generous multiple of its own size, never less than 64 MiB.
    static qint64 limiteEstrazione(qint64 dimensioneCab);

    static bool CheckFile(const QString& nomefile, const QString& estensionefile, const QString& percorso);
    // Moves percorso/nomefile+estensionefile to percorso/nuovonome, replacing it.
    static bool RenameFile(const QString& nomefile, const QString& estensionefile, const QString& percorso,
                           const QString& nuovonome);
    // The file of `dir` named `nome` without regard to case; empty when there is none.
    static QString trovaFile(const QString& dir, const QString& nome);
    // A plain file name: no folder steps, nothing that leaves the folder it is joined to.
    static bool nomeSemplice(const QString& nome);

private:
    QString m_dataDir;
    bool m_inglese;
    SegnalazioniSync& m_segnalazioni;
};
