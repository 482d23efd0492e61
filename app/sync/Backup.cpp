/*
 * Saves and restores the Ordini archive on a backup folder. Export makes a VACUUM copy of the live
 * database in a temporary folder, packs it into Ordini.cab through OperazioniCab, replaces the
 * medium's old cabinet and unpacks the new one to compare bytes. Restore confirms which cabinet
 * comes back, unpacks it, checks its integrity and lets VerificaDati prepare it before a single
 * rename replaces the live file. File steps on the medium go through conRiprova, which turns an
 * errno into a number and asks whether to retry; every text is chosen by m_inglese.
 */
#include "sync/Backup.h"

#include "data/Database.h"
#include "data/FileUtil.h"
#include "data/VerificaDati.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kArchivio = QStringLiteral("Ordini");

// Text of an errno in the local encoding, appended to the retry questions.
QString descrizione(int errnum) { return QString::fromLocal8Bit(std::strerror(errnum)); }

// A medium whose folder carries no write bit counts as write-protected, for root as well.
bool protetto(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // Only the permission bits are read, so a folder with all three write bits clear is protected
    // even for a user who could write anyway; a path stat cannot read counts as not protected.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Returns an errno-style code for conRiprova: ENOMEDIUM when the target folder is missing, EROFS
// when it or an existing target has no write bit, 0 on success, otherwise the errno left by the
// failed copy, or EIO when that is zero.
int copia(const QString& da, const QString& a)
{
    const QString cartella = QFileInfo(a).absolutePath();
    if (!QFileInfo(cartella).isDir())
        return ENOMEDIUM;
    if (protetto(cartella) || (QFileInfo::exists(a) && protetto(a)))
        return EROFS;
    QString why;
    if (FileUtil::copyReplacing(da, a, &why))
        return 0;
    return errno ? errno : EIO;
}

// Compares sizes first, then 64 KiB blocks; a file that cannot be opened makes the two differ.
bool stessiByte(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    return true;
}

} // namespace

// m_cab is built from m_segnalazioni, so it relies on m_segnalazioni being initialised before it.
Backup::Backup(QString dataDir, bool inglese, QString cartella, SegnalazioniSync& segnalazioni)
    : m_dataDir(std::move(dataDir)),
      m_inglese(inglese),
      m_cartella(std::move(cartella)),
      m_segnalazioni(segnalazioni, inglese ? QStringLiteral("Attention") : QStringLiteral("Attenzione")),
      m_cab(m_dataDir, m_inglese, m_segnalazioni)
{
}

// ordivo.ini is read first at [Backup] BackupFolder, then at a top-level BackupFolder; failing
// both, the first mounted folder by name under /media/<user> or /run/media/<user> is taken, the
// user coming from USER or else LOGNAME; empty when none is found.
QString Backup::cartellaPredefinita(const QString& dataDir)
{
    QSettings ini(dataDir + QStringLiteral("/ordivo.ini"), QSettings::IniFormat);
    QString scelta = ini.value(QStringLiteral("Backup/BackupFolder")).toString();
    if (scelta.isEmpty())
        scelta = ini.value(QStringLiteral("BackupFolder")).toString();
    if (!scelta.isEmpty())
        return scelta;
    const auto env = QProcessEnvironment::systemEnvironment();
    const QString utente = env.value(QStringLiteral("USER"), env.value(QStringLiteral("LOGNAME")));
    for (const QString& base : {QStringLiteral("/media/"), QStringLiteral("/run/media/")}) {
        const QFileInfoList montati = QDir(base + utente).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (!montati.isEmpty())
            return montati.first().absoluteFilePath();
    }
    return {};
}

int Backup::numeroErrore(int errnum)
{
    // ENOENT becomes 53, access, permission and read-only errors 70, no medium, no device, no such
    // address or not a directory 71, busy 55, no space or quota 61, EIO 57, anything else 75;
    // conRiprova branches on these numbers.
    switch (errnum) {
    case 0: return 0;
    case ENOENT: return 53;
    case EACCES:
    case EPERM:
    case EROFS: return 70;
    case ENOMEDIUM:
    case ENODEV:
    case ENXIO:
    case ENOTDIR: return 71;
    case EBUSY:
    case ETXTBSY: return 55;
    case ENOSPC:
    case EDQUOT: return 61;
    case EIO: return 57;
    default: return 75;
    }
}

void Backup::scrivi(const QString& italiano, const QString& english)
{
    m_segnalazioni.riga(m_inglese ? english : italiano);
}

void Backup::avviso(SegnalazioniSync::Icona icona, const QString& italiano, const QString& english)
{
    m_segnalazioni.messaggio(icona, QString(), m_inglese ? english : italiano);
}

bool Backup::chiedi(SegnalazioniSync::Icona icona, const QString& italiano, const QString& english,
                    SegnalazioniSync::Pulsanti pulsanti, bool siPredefinito)
{
    return m_segnalazioni.domanda(icona, QString(), m_inglese ? english : italiano, pulsanti, siPredefinito);
}

// Refuses the data folder, the home folder, the root and any ancestor of these, comparing paths
// with links resolved, or made absolute when they do not exist. Example: with data in
// /home/u/dati, "/home" and "/home/u" are refused while "/home/u/dati/bk" is allowed. Empty passes
// here and is later reported as a missing medium.
bool Backup::cartellaVietata(const QString& cartella, const QString& dataDir)
{
    if (cartella.isEmpty())
        return false;
    auto reale = [](const QString& p) {
        const QString c = QFileInfo(p).canonicalFilePath();
        return QDir::cleanPath(c.isEmpty() ? QDir(p).absolutePath() : c);
    };
    const QString scelta = reale(cartella);
    for (const QString& protetta : {reale(dataDir), reale(QDir::homePath()), QStringLiteral("/")}) {
        // The protected folder itself, or any folder on its path up to the root.
        if (scelta == protetta || scelta == QLatin1String("/") || protetta.startsWith(scelta + QLatin1Char('/')))
            return true;
    }
    return false;
}

// On a refused folder the run is logged as cancelled and an error message explains where to set
// BackupFolder.
bool Backup::cartellaAmmessa()
{
    if (!cartellaVietata(m_cartella, m_dataDir))
        return true;
    const QString it = QStringLiteral("La cartella di backup %1 non può essere usata: è la cartella dei dati, la cartella "
                                      "personale, la radice o una cartella che le contiene.\nIndicare in ordivo.ini "
                                      "(sezione [Backup], BackupFolder) la cartella di un supporto di backup.")
                           .arg(m_cartella);
    const QString en = QStringLiteral("The backup folder %1 cannot be used: it is the data folder, the home folder, the root "
                                      "or a folder that holds them.\nSet BackupFolder in ordivo.ini (section [Backup]) "
                                      "to the folder of a backup medium.")
                           .arg(m_cartella);
    scrivi(QStringLiteral("Operazione annullata!"), QStringLiteral("Operation canceled!"));
    avviso(SegnalazioniSync::Icona::Errore, it, en);
    return false;
}

// Modification time to the minute; it names the copy in the questions and lets importa notice a
// medium swapped between its two looks.
QString Backup::dataBackup(const QString& cab) const
{
    if (cab.isEmpty())
        return {};
    return QFileInfo(cab).lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

int Backup::controllaSupporto() const
{
    // Only presence is checked here; write protection shows up later from copia.
    if (m_cartella.isEmpty() || !QFileInfo(m_cartella).isDir())
        return ENOMEDIUM;
    return 0;
}

// Repeats `azione` until it reports success or ENOENT, or the agent gives up. Write-protected,
// missing-medium and unmapped errors ask OK/Cancel with OK as default, and OK runs the action
// again; a busy medium only shows a message and fails without retry. Example: EROFS maps to 70,
// the agent presses OK, the action runs again.
bool Backup::conRiprova(const std::function<int()>& azione)
{
    const auto okCancel = SegnalazioniSync::Pulsanti::OkAnnulla;
    const auto info = SegnalazioniSync::Icona::Informazione;
    for (;;) {
        const int errnum = azione();
        const int numero = numeroErrore(errnum);
        if (numero == 0 || numero == 53)
            return true;
        const QString d = descrizione(errnum);
        const QString n = QLatin1Char(' ') + QString::number(numero);
        switch (numero) {
        case 70:
            // A write-protected medium stays so until someone moves the tab: Cancel gives up.
            if (!chiedi(info, QStringLiteral("Rimuovere Protezione scrittura dal dischetto !! ") + d,
                        QStringLiteral("Please remove write protection from floppy!! ") + d, okCancel, true))
                return false;
            break;
        case 71:
            if (!chiedi(info, QStringLiteral("Inserire dischetto o premere Cancel per uscire !! ") + d,
                        QStringLiteral("Please insert a floppy disk or press Cancel to exit!! ") + d, okCancel, true))
                return false;
            break;
        case 55:
            avviso(info, QStringLiteral("Inserire dischetto !! ") + d, QStringLiteral("Please insert a floppy disk!!") + d);
            return false;
        default:
            if (!chiedi(info, QStringLiteral("Errore n° ") + n + QLatin1Char(' ') + d,
                        QStringLiteral("Error n° ") + n + QLatin1Char(' ') + d, okCancel, true))
                return false;
            break;
        }
    }
}

bool Backup::DeleteAFile(const QString& filespec)
{
    // Takes a single name, or "*" or "*.*" for every file in the folder; the pattern on the backup
    // folder first requires the medium to be there.
    return conRiprova([this, filespec]() -> int {
        const QFileInfo fi(filespec);
        const bool tutti = fi.fileName() == QLatin1String("*.*") || fi.fileName() == QLatin1String("*");
        const QString cartella = fi.absolutePath();
        if (tutti && cartella == QFileInfo(m_cartella).absoluteFilePath()) {
            if (const int e = controllaSupporto())
                return e;
        }
        // A missing folder is a missing medium for the pattern but a missing file, hence done, for
        // a single name.
        if (!QFileInfo(cartella).isDir())
            return tutti ? ENOMEDIUM : ENOENT;
        QStringList file;
        if (tutti) {
            for (const QFileInfo& f : QDir(cartella).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
                file << f.absoluteFilePath();
        } else if (fi.exists() || fi.isSymLink()) {
            file << fi.absoluteFilePath();
        }
        // Nothing to delete returns ENOENT, which conRiprova treats as success.
        if (file.isEmpty())
            return ENOENT;
        if (protetto(cartella))
            return EROFS;
        for (const QString& f : file) {
            // Read-only files are not forced.
            if (!QFileInfo(f).isSymLink() && protetto(f))
                return EACCES;
            // unlink removes a link itself; a file gone between listing and removal is not an
            // error.
            if (::unlink(QFile::encodeName(f).constData()) != 0 && errno != ENOENT)
                return errno;
        }
        return 0;
    });
}

// The order matters: the new cabinet is finished in a temporary folder before the old one on the
// medium is deleted, and it is unpacked from the medium and checked before success is reported;
// any failure returns false.
bool Backup::esporta()
{
    if (!cartellaAmmessa())
        return false;
    const QString cabSupporto = m_cartella + QLatin1Char('/') + kArchivio + QStringLiteral(".cab");
    // The agent sees where the copy goes and what it replaces; only Ordini.cab is ever written there.
    const QString dove = m_cartella.isEmpty() ? QStringLiteral("-") : cabSupporto;
    if (!chiedi(SegnalazioniSync::Icona::Domanda,
            QStringLiteral("Inserire il supporto di backup e premere OK.\nLa copia dell'archivio Ordini verrà salvata in:\n%1\n"
                           "Una copia precedente con questo nome verrà sostituita; gli altri file non vengono toccati.")
                .arg(dove),
            QStringLiteral("Please insert the backup medium and press OK.\nThe copy of the Ordini archive will be saved to:\n%1\n"
                           "A previous copy of that name will be replaced; other files are left alone.")
                .arg(dove),
            SegnalazioniSync::Pulsanti::OkAnnulla, false)) {
        scrivi(QStringLiteral("Operazione annullata!"), QStringLiteral("Operation canceled!"));
        return false;
    }
    scrivi(QStringLiteral("Controllo dischetto"), QStringLiteral("Checking for floppy disk"));
    scrivi(QStringLiteral("Preparazione dischetto"), QStringLiteral("Preparing floppy disk"));
    if (!conRiprova([this] { return controllaSupporto(); }))
        return false;

    scrivi(QStringLiteral("Inizio Compressione archivio"), QStringLiteral("Starting archive compression"));
    // The cabinet is made from a consistent copy, apart from the live file.
    QTemporaryDir lavoro(m_dataDir + QStringLiteral("/.backup-XXXXXX"));
    const QString copiaDb = lavoro.path() + QLatin1Char('/') + kArchivio + QStringLiteral(".mdb");
    try {
        Database db(m_dataDir + QStringLiteral("/Ordini.mdb"), Database::Mode::ReadOnly);
        // VACUUM INTO writes a compacted copy through a read-only connection, so the live file is
        // left unchanged while the copy is made.
        db.execute(QStringLiteral("VACUUM INTO ?1"), {copiaDb});
    } catch (const DbError& e) {
        scrivi(QStringLiteral("Errore! ") + e.message() + QStringLiteral("__"), QStringLiteral("Error! ") + e.message() + QStringLiteral("__"));
        return false;
    }
    if (!lavoro.isValid() || !m_cab.CompattaFile(lavoro.path(), kArchivio))
        return false;
    const QString cabLavoro = lavoro.path() + QLatin1Char('/') + kArchivio + QStringLiteral(".cab");

    scrivi(QStringLiteral("Fine Compressione archivio"), QStringLiteral("Archive compression ended"));
    scrivi(QStringLiteral("Inizio salvataggio su dischetto..."), QStringLiteral("Starting floppy disk saving..."));
    // The previous backup goes only now that its successor is made; its name is removed rather
    // than written through, so a link left there is never followed.
    if (!DeleteAFile(cabSupporto))
        return false;
    // The copy also goes through conRiprova, so a protected or vanished medium is asked about
    // again rather than failing at once.
    if (!conRiprova([&] { return copia(cabLavoro, cabSupporto); }))
        return false;

    // Read back from the medium: only a copy that unpacks to the saved database counts.
    {
        QTemporaryDir verifica(m_dataDir + QStringLiteral("/.verifica-XXXXXX"));
        // The cabinet is unpacked from the medium itself, not from the temporary one, and compared
        // byte for byte with the database that was packed.
        const bool letto = verifica.isValid() && m_cab.ScompattaFile(m_cartella, kArchivio + QStringLiteral(".cab"), verifica.path());
        const QString estratto = OperazioniCab::trovaFile(verifica.path(), kArchivio + QStringLiteral(".mdb"));
        if (!letto || estratto.isEmpty() || !stessiByte(estratto, copiaDb)) {
            scrivi(QStringLiteral("La copia sul dischetto non è leggibile: backup non riuscito."),
                   QStringLiteral("The copy on the floppy disk cannot be read back: backup failed."));
            avviso(SegnalazioniSync::Icona::Errore, QStringLiteral("La copia sul dischetto non è leggibile: backup non riuscito."),
                QStringLiteral("The copy on the floppy disk cannot be read back: backup failed."));
            return false;
        }
    }
    scrivi(QStringLiteral("Fine salvataggio su dischetto..."), QStringLiteral("End of floppy disk saving."));
    // Its result is ignored: the temporary folder is removed anyway when `lavoro` goes out of
    // scope.
    DeleteAFile(cabLavoro);
    scrivi(QStringLiteral("Cancellazione file temporanei"), QStringLiteral("Deleting temp. files"));
    scrivi(QStringLiteral("Copia di backup creata con successo!"), QStringLiteral("Backup copy successfully created!"));
    avviso(SegnalazioniSync::Icona::Informazione, QStringLiteral("Rimuovere Dischetto !!"), QStringLiteral("Please remove floppy disk from its dirve!!"));
    return true;
}

// The cabinet is looked for before the question, when the medium is already in, and again after
// it; the two must agree in path and minute or nothing is restored. Ordini.mdb is copied to
// Ordini.mdb.old first and later replaced only by renaming a checked copy, so on any failure it
// stays as it was.
bool Backup::importa()
{
    scrivi(QStringLiteral("Inizio operazione ripristino backup."), QStringLiteral("Starting backup file restoring operation."));
    if (!cartellaAmmessa())
        return false;
    // Line breaks in these questions are carriage returns.
    const QString cr(QChar(u'\r'));
    // When the medium is already there, the question names the copy that would come back.
    const QString trovato = m_cartella.isEmpty() ? QString() : OperazioniCab::trovaFile(m_cartella, kArchivio + QStringLiteral(".cab"));
    const QString dataTrovato = dataBackup(trovato);
    // Index 0 holds the Italian text, 1 the English; both stay empty when no copy was found before
    // the question.
    QString quale[2];
    if (!trovato.isEmpty()) {
        quale[0] = cr + QStringLiteral("Verrà ripristinata la copia di backup del %1 (%2).").arg(dataBackup(trovato), trovato);
        quale[1] = cr + QStringLiteral("The backup copy of %1 (%2) will be restored.").arg(dataBackup(trovato), trovato);
    }
    if (!chiedi(SegnalazioniSync::Icona::Domanda,
            QStringLiteral("Inserire dischetto contenente la copia backup dell'archivio e premere OK") + cr
                + QStringLiteral("I dati del VECCHIO ARCHIVIO SARANNO PERSI!") + quale[0] + cr + QStringLiteral("Continuare?"),
            QStringLiteral("Please insert backup file floppy disk ") + cr + QStringLiteral("OLD ARCHIVE DATA will be LOST!") + quale[1]
                + cr + QStringLiteral("Continue?"),
            SegnalazioniSync::Pulsanti::SiNo, false)) {
        scrivi(QStringLiteral("Operazione annullata!"), QStringLiteral("Operation canceled!"));
        return false;
    }
    scrivi(QStringLiteral("Controllo presenza archivio backup..."), QStringLiteral("Checking backup file presence..."));
    const QString cabSupporto = m_cartella.isEmpty() ? QString() : OperazioniCab::trovaFile(m_cartella, kArchivio + QStringLiteral(".cab"));
    bool ok = false;
    // Four cases follow: a copy seen before the question that now differs in path or minute; no
    // copy before but one now, which needs its own confirmation; no copy at all; and the restore
    // itself. Example: a cabinet whose modification minute changes between the two looks stops
    // here with ok false.
    if (!trovato.isEmpty() && (cabSupporto != trovato || dataBackup(cabSupporto) != dataTrovato)) {
        // The medium changed after the question: its copy is not the one the agent agreed to.
        avviso(SegnalazioniSync::Icona::Informazione, QStringLiteral("Il supporto è cambiato dopo la domanda: ripetere il ripristino."),
            QStringLiteral("The medium changed after the question: please restore again."));
    } else if (trovato.isEmpty() && !cabSupporto.isEmpty()
               && !chiedi(SegnalazioniSync::Icona::Domanda,
                      QStringLiteral("Verrà ripristinata la copia di backup del %1 (%2).").arg(dataBackup(cabSupporto), cabSupporto)
                          + cr + QStringLiteral("Continuare?"),
                      QStringLiteral("The backup copy of %1 (%2) will be restored.").arg(dataBackup(cabSupporto), cabSupporto)
                          + cr + QStringLiteral("Continue?"),
                          SegnalazioniSync::Pulsanti::SiNo, false)) {
        // The medium came only after the first question: the copy is named before anything changes.
        scrivi(QStringLiteral("Operazione annullata!"), QStringLiteral("Operation canceled!"));
        return false;
    } else if (cabSupporto.isEmpty()) {
        avviso(SegnalazioniSync::Icona::Informazione, QStringLiteral("Il dischetto non contiene una copia di backup valida!"),
            QStringLiteral("Floppy disk doesn't contain a valid backup file!"));
    } else {
        const QString live = m_dataDir + QStringLiteral("/Ordini.mdb");
        scrivi(QStringLiteral("Preparazione ripristino archivio..."), QStringLiteral("Preparing backup file restore..."));
        QString why;
        // The safety copy of the live archive must succeed before anything else is tried.
        if (FileUtil::copyReplacing(live, m_dataDir + QStringLiteral("/Ordini.mdb.old"), &why)) {
            scrivi(QStringLiteral("Creazione copia sicurezza archivio..."), QStringLiteral("Creating security file copy..."));
            const QString cabLavoro = m_dataDir + QLatin1Char('/') + kArchivio + QStringLiteral(".cab");
            // The medium's cabinet is copied into the data folder, replacing any Ordini.cab there,
            // and unpacked from that copy.
            if (FileUtil::copyReplacing(cabSupporto, cabLavoro, &why)) {
                scrivi(QStringLiteral("Copia archivio..."), QStringLiteral("Copying file..."));
                QTemporaryDir scatola(m_dataDir + QStringLiteral("/.ripristino-XXXXXX"));
                if (scatola.isValid() && m_cab.ScompattaFile(m_dataDir, kArchivio + QStringLiteral(".cab"), scatola.path())) {
                    const QString estratto = OperazioniCab::trovaFile(scatola.path(), kArchivio + QStringLiteral(".mdb"));
                    ok = !estratto.isEmpty();
                    if (ok) {
                        try {
                            Database db(estratto, Database::Mode::ReadOnly);
                            // SQLite's integrity_check returns the single text "ok" for a sound
                            // file; any other result, or a failure to open, refuses the copy.
                            ok = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok");
                        } catch (const DbError&) {
                            ok = false;
                        }
                    }
                    // Only a copy the next start would accept replaces the live file, and only
                    // with what the program itself keeps in it.
                    if (ok) {
                        // preparaRipristino may remove objects from the extracted copy; each
                        // removal is logged, and a refusal is logged with its reason.
                        const VerificaDati::Ripristino r = VerificaDati::preparaRipristino(estratto);
                        for (const SchemaOrdini::Oggetto& o : r.tolti)
                            scrivi(QStringLiteral("Tolto dalla copia di backup: %1").arg(o.descrizione(false)),
                                   QStringLiteral("Removed from the backup copy: %1").arg(o.descrizione(true)));
                        if (!r.ok())
                            scrivi(QStringLiteral("Copia di backup rifiutata: %1").arg(r.motivoIt),
                                   QStringLiteral("Backup copy refused: %1").arg(r.motivoEn));
                        ok = r.ok();
                    }
                    // The live file is replaced in one rename, and only by a sound database.
                    ok = ok && FileUtil::renameReplacing(estratto, live, &why);
                }
            }
        }
        if (ok) {
            scrivi(QStringLiteral("Ripristino archivio..."), QStringLiteral("Restoring file..."));
        } else {
            scrivi(QStringLiteral("Errore nel rispristino archivio..."), QStringLiteral("Error in restoring file...__"));
            // The live file was never touched: it is the previous archive already.
            scrivi(QStringLiteral("Verra adesso ripristinato l'archivio precedente..."), QStringLiteral("Now restoring the previous archive...__"));
        }
    }
    scrivi(QStringLiteral("Operazione completata."), QStringLiteral("Operation completed."));
    // Only a completed rename returns true; a changed or empty medium also ends with "Operation
    // completed" in the log but returns false.
    return ok;
}
