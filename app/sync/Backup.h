#pragma once

#include "sync/OperazioniCab.h"
#include "sync/Segnalazioni.h"

#include <QString>

#include <functional>

// Backup of the order database to the backup medium (the floppy of old: a folder, normally a
// removable medium) and its restore. No widgets: the log, the messages and the questions go to
// the sink, every message under the title "Attenzione" ("Attention").
class Backup
{
public:
    // `cartella` is the medium's folder; empty means no medium is there.
    Backup(QString dataDir, bool inglese, QString cartella, SegnalazioniSync& segnalazioni);

    // The medium: `BackupFolder` of ordivo.ini ([Backup] or top level), else the first folder mounted
    // under /media/$USER or /run/media/$USER; empty when there is none.
    static QString cartellaPredefinita(const QString& dataDir);

    // Saves Ordini.mdb as Ordini.cab on the medium; true only once the copy there was read back
    // and found equal to what was saved.
    bool esporta();
    // Restores Ordini.mdb from the medium, keeping the current one as Ordini.mdb.old. The live file
    // is replaced only by a database that passed SQLite's integrity check.
    bool importa();
    // Deletes the files matching `filespec` (a file, or a folder followed by "/*.*"), with the
    // medium's error numbers, their messages and retries; every retry can be given up.
    bool DeleteAFile(const QString& filespec);

    // The error number (53, 70, 71, 55, 61, 57, 75) of an errno.
    static int numeroErrore(int errnum);

    // A folder that must never take a backup: the data folder, the home folder, the root, or a
    // folder above one of them (links resolved). A backup there would mix with the agent's files.
    static bool cartellaVietata(const QString& cartella, const QString& dataDir);

private:
    // Gives every message of the cabinet steps the backup's own title.
    class ConTitolo : public SegnalazioniSync
    {
    public:
        ConTitolo(SegnalazioniSync& altro, QString titolo) : m_altro(altro), m_titolo(std::move(titolo)) {}
        void riga(const QString& testo) override { m_altro.riga(testo); }
        void messaggio(Icona icona, const QString&, const QString& testo) override { m_altro.messaggio(icona, m_titolo, testo); }
        bool domanda(Icona icona, const QString&, const QString& testo, Pulsanti pulsanti, bool siPredefinito) override
        {
            return m_altro.domanda(icona, m_titolo, testo, pulsanti, siPredefinito);
        }

    private:
        SegnalazioniSync& m_altro;
        QString m_titolo;
    };

    void scrivi(const QString& italiano, const QString& english);
    void avviso(SegnalazioniSync::Icona icona, const QString& italiano, const QString& english);
    // True for OK or Yes.
    bool chiedi(SegnalazioniSync::Icona icona, const QString& italiano, const QString& english,
                SegnalazioniSync::Pulsanti pulsanti, bool siPredefinito);
    // False, with the agent told, when the configured folder is one a backup must not use.
    bool cartellaAmmessa();
    // The date of the backup on the medium, "dd/mm/yyyy hh:mm"; empty when there is none.
    QString dataBackup(const QString& cab) const;
    // Runs `azione` (0 or an errno) under the error table; false when given up or hopeless.
    bool conRiprova(const std::function<int()>& azione);
    int controllaSupporto() const;

    QString m_dataDir;
    bool m_inglese;
    QString m_cartella;
    ConTitolo m_segnalazioni;
    OperazioniCab m_cab;
};
