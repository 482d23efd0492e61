/*
 * Carries out the cabinet and file steps for an owner that supplies the data folder, the language
 * and a message sink. Every text is passed in both Italian and English, and scrivi and mostra pick
 * one by the language flag before handing it to the sink as a log line or as a message.
 * ScompattaFile reads a cabinet's file list and checks its total against limiteEstrazione and the
 * free space before it extracts anything. CompattaFile packs one .mdb and then checks that the
 * .cab appeared. The static helpers test, find and rename files without using the sink.
 */
#include "sync/OperazioniCab.h"

#include "data/FileUtil.h"
#include "data/Titolo.h"

#include <cabinet/CabinetError.h>
#include <cabinet/CabinetObject.h>
#include <cabinet/clsCreateCab.h>
#include <cabinet/clsExtractCab.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cstdint>

OperazioniCab::OperazioniCab(QString dataDir, bool inglese, SegnalazioniSync& segnalazioni)
    : m_dataDir(std::move(dataDir)), m_inglese(inglese), m_segnalazioni(segnalazioni)
{
}

void OperazioniCab::scrivi(const QString& italiano, const QString& english) const
{
    m_segnalazioni.riga(m_inglese ? english : italiano);
}

void OperazioniCab::mostra(SegnalazioniSync::Icona icona, const QString& title, const QString& italiano,
                           const QString& english) const
{
    m_segnalazioni.messaggio(icona, title, m_inglese ? english : italiano);
}

bool OperazioniCab::ScompattaFile(const QString& percorso, const QString& nomefile, const QString& destinazione)
{
    namespace cab = cabinet;
    // The library shows its own errors through the sink the program installed at start.
    bool ok = true;
    try {
        auto estrattore = cab::CreateObjectAs<cab::clsExtractCab>("cabinet.clsExtractCab");
        estrattore->CabFileName = QFile::encodeName(percorso + QLatin1Char('/') + nomefile).toStdString();
        estrattore->GetFilesInfo();
        auto& files = estrattore->CompressedFiles();
        // The reader writes each file at its stored size: their sum bounds what lands on disk.
        qint64 totale = 0;
        // Items are numbered from 1 to Count(). Each stored size is read as an unsigned 32-bit
        // value, so every file adds between 0 and 4 GiB to the total.
        for (int i = 1; i <= files.Count(); ++i)
            totale += qint64(uint32_t(files.Item(i)->FileSize));
        const qint64 limite = limiteEstrazione(QFileInfo(percorso + QLatin1Char('/') + nomefile).size());
        const qint64 libero = QStorageInfo(destinazione).bytesAvailable();
        // A negative free space means the volume could not be measured, and then only the size
        // limit applies. A refusal returns before any ExtractFlag is set.
        if (totale > limite || (libero >= 0 && totale > libero)) {
            const QString quanto = QString::number(totale);
            // The figure shown is the tighter of the bounds that applied.
            const QString massimo = QString::number(libero >= 0 ? std::min(limite, libero) : limite);
            scrivi(QStringLiteral("Estrazione di ") + nomefile + QStringLiteral(" rifiutata: i file contenuti misurano ") + quanto
                       + QStringLiteral(" byte, oltre i ") + massimo + QStringLiteral(" ammessi (spazio libero o dimensione del cabinet)."),
                   QStringLiteral("Extraction of ") + nomefile + QStringLiteral(" refused: its files add up to ") + quanto
                       + QStringLiteral(" bytes, beyond the ") + massimo + QStringLiteral(" allowed (free space or size of the cabinet)."));
            return false;
        }
        for (int i = 1; i <= files.Count(); ++i)
            files.Item(i)->ExtractFlag = true;
        // Every file is flagged before the single ExtractFiles call.
        estrattore->ExtractFiles(QFile::encodeName(destinazione).toStdString());
    } catch (const cab::CabinetError& e) {
        // A library error, whether during listing or extraction, is logged and makes the result
        // false.
        const QString d = QString::fromStdString(e.description());
        scrivi(QStringLiteral("Errore! ") + d + QStringLiteral("__"), QStringLiteral("Error! ") + d + QStringLiteral("__"));
        ok = false;
    }
    return ok;
}

// Worked: a 1 MiB cabinet may unpack to 200 MiB. A 100 KiB one would get about 19.5 MiB and is
// raised to the 64 MiB floor. Capping the size at 2^40 before multiplying keeps the product near
// 2.2e14, well inside qint64.
qint64 OperazioniCab::limiteEstrazione(qint64 dimensioneCab)
{
    // Master data and order databases shrink a few times in a cabinet; a thousand-fold is a bomb.
    return std::max<qint64>(qint64(64) * 1024 * 1024, std::min<qint64>(dimensioneCab, qint64(1) << 40) * 200);
}

bool OperazioniCab::CompattaFile(const QString& percorso, const QString& nome)
{
    namespace cab = cabinet;
    const QString cabPath = percorso + QLatin1Char('/') + nome + QStringLiteral(".cab");
    const QString mdbPath = percorso + QLatin1Char('/') + nome + QStringLiteral(".mdb");
    QString descrizione;
    try {
        auto creatore = cab::CreateObjectAs<cab::clsCreateCab>("cabinet.clsCreateCab");
        creatore->CabinetFile = QFile::encodeName(cabPath).toStdString();
        creatore->ToCompressFiles().AddFile(QFile::encodeName(mdbPath).toStdString(),
                                            (nome + QStringLiteral(".mdb")).toStdString(), 1);
        // An empty list after AddFile is taken to mean the .mdb was not there, and Compress is not
        // called.
        if (creatore->ToCompressFiles().Count() == 0)
            descrizione = QStringLiteral("File not found: ") + mdbPath;
        else
            creatore->Compress();
    } catch (const cab::CabinetError& e) {
        descrizione = QString::fromStdString(e.description());
    }
    // Compress ending without an error is not enough: the .cab must also exist as a file.
    if (descrizione.isEmpty() && !QFileInfo(cabPath).isFile())
        descrizione = QStringLiteral("File not created: ") + cabPath;
    // Every failure ends in the same log line and the same box.
    if (descrizione.isEmpty())
        return true;
    scrivi(QStringLiteral("Errore! ") + descrizione + QStringLiteral("__"),
           QStringLiteral("Error! ") + descrizione + QStringLiteral("__"));
    mostra(SegnalazioniSync::Icona::Informazione, titoloProgramma(), QStringLiteral("Registrazione componenti per creazione cab non riuscita!"),
           QStringLiteral("Registrazione componenti per creazione cab non riuscita!_"));
    return false;
}

bool OperazioniCab::CheckFile(const QString& nomefile, const QString& estensionefile, const QString& percorso)
{
    // The name and the extension are joined without a separator, so estensionefile carries its own
    // dot, as in ".mdb".
    return QFileInfo(percorso + QLatin1Char('/') + nomefile + estensionefile).isFile();
}

bool OperazioniCab::RenameFile(const QString& nomefile, const QString& estensionefile, const QString& percorso,
                               const QString& nuovonome)
{
    // Returns false without touching anything when the source is not a file.
    if (!CheckFile(nomefile, estensionefile, percorso))
        return false;
    const QString da = percorso + QLatin1Char('/') + nomefile + estensionefile;
    const QString a = percorso + QLatin1Char('/') + nuovonome;
    // The owner's write permission is added to the source first, so a read-only file can still be
    // moved.
    QFile::setPermissions(da, QFile::permissions(da) | QFileDevice::WriteOwner);
    return FileUtil::renameReplacing(da, a);
}

QString OperazioniCab::trovaFile(const QString& dir, const QString& nome)
{
    const QString esatto = dir + QLatin1Char('/') + nome;
    // The exact name is tried first and returned as joined. A case-insensitive match from the
    // listing comes back as an absolute path.
    if (QFileInfo(esatto).isFile())
        return esatto;
    const QString piegato = nome.toCaseFolded();
    // Hidden files are included. When several names fold to the same text, the first in listing
    // order wins.
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden))
        if (fi.fileName().toCaseFolded() == piegato)
            return fi.absoluteFilePath();
    return {};
}

bool OperazioniCab::nomeSemplice(const QString& nome)
{
    // Rejects empty names, the two dot entries, either slash and an embedded NUL character.
    return !nome.isEmpty() && nome != QLatin1String(".") && nome != QLatin1String("..")
           && !nome.contains(QLatin1Char('/')) && !nome.contains(QLatin1Char('\\')) && !nome.contains(QChar(0));
}
