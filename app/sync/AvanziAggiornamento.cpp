/*
 * Cleans the data folder of what an interrupted update leaves behind. Each entry is matched by
 * name against a few fixed patterns, and only matches are removed: links as links, real folders
 * recursively, files forcibly. The enterprise code, passed in or read from the settings, decides
 * which package files are claimed.
 */
#include "sync/AvanziAggiornamento.h"

#include "data/Database.h"
#include "data/FileUtil.h"
#include "data/Ordini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace AvanziAggiornamento {

namespace {

// A download under way: "." + target name + "." + random base-36 + ".part".
bool parziale(const QString& nome)
{
    // Example: ".Anagrafica.mdb.k3x9q.part" matches; both the leading dot and the ".part" suffix
    // are required.
    static const QRegularExpression re(QStringLiteral("^\\..+\\.[0-9a-z]{1,13}\\.part$"));
    return re.match(nome).hasMatch();
}

// An unpacking folder of a run (QTemporaryDir over ".estrazione-XXXXXX").
bool estrazione(const QString& nome)
{
    static const QRegularExpression re(QStringLiteral("^\\.estrazione-[A-Za-z0-9]{6}$"));
    return re.match(nome).hasMatch();
}

bool pacchetto(const QString& nome, const QString& ditta)
{
    if (ditta.isEmpty() || !nome.startsWith(ditta))
        return false;
    // After the code come exactly eight digits and .mdb or .cab in any case: code "AB" claims
    // "AB01021530.CAB" but not "AB0102153.cab". An empty code claims nothing.
    static const QRegularExpression re(QStringLiteral("^\\d{8}\\.(mdb|cab)$"), QRegularExpression::CaseInsensitiveOption);
    return re.match(nome.mid(ditta.size())).hasMatch();
}

QString dittaDelleImpostazioni(const QString& dataDir)
{
    // A missing or unreadable settings database yields an empty code, so package files are then
    // left in place.
    try {
        if (const auto s = leggiSettaggi(dataDir + QStringLiteral("/Ordini.mdb"), QStringLiteral("IT")))
            return s->ditta;
    } catch (const DbError&) {
    }
    return {};
}

} // namespace

QStringList rimuovi(const QString& dataDir, const QString& ditta)
{
    const QString codice = ditta.isEmpty() ? dittaDelleImpostazioni(dataDir) : ditta;
    QStringList tolti;
    const QFileInfoList voci =
        QDir(dataDir).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : voci) {
        const QString nome = fi.fileName();
        // A link to a folder counts as a file here, so only the file patterns apply to it and it
        // is never descended into.
        const bool cartella = fi.isDir() && !fi.isSymLink();
        bool nostro = false;
        if (cartella)
            nostro = estrazione(nome);
        else
            nostro = parziale(nome) || estrazione(nome) || nome == QLatin1String(".Anagrafica.mdb.nuova")
                     || nome == QLatin1String("VazUzorov.mdb") || pacchetto(nome, codice);
        if (!nostro)
            continue;
        // A link is removed as a link, never followed.
        const QString percorso = fi.absoluteFilePath();
        const bool ok = fi.isSymLink() ? QFile::remove(percorso)
                        : cartella     ? QDir(percorso).removeRecursively()
                                       : FileUtil::removeForced(percorso);
        if (ok)
            tolti << nome;
    }
    return tolti;
}

}
