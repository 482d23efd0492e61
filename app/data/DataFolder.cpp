/*
 * Finds the agent's data folder and gets it ready before the databases are opened. resolve picks
 * the folder from the arguments or the environment, and assetDir finds the installed files.
 * prepare either fills a new or empty folder with the deliveredFiles copied from the assets or,
 * for a folder already in use, calls recuperaDatabase so both databases roll back writes a crash
 * left unfinished.
 */
#include "DataFolder.h"

#include "data/Database.h"
#include "data/FileUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace DataFolder {

QString resolve(const QStringList& arguments)
{
    // Index 0 is skipped as the program itself. The first --data-dir wins, in either the
    // "--data-dir path" or the "--data-dir=path" form; a trailing "--data-dir" with no value is
    // ignored.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--data-dir") && i + 1 < arguments.size())
            return QDir(arguments[i + 1]).absolutePath();
        if (a.startsWith(QLatin1String("--data-dir=")))
            return QDir(a.mid(11)).absolutePath();
    }
    const auto env = QProcessEnvironment::systemEnvironment();
    const QString home = env.value(QStringLiteral("ORDIVO_HOME"));
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    QString xdg = env.value(QStringLiteral("XDG_DATA_HOME"));
    if (xdg.isEmpty())
        xdg = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(xdg).absoluteFilePath(QStringLiteral("Ordivo"));
}

QString assetDir()
{
    const QString env = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ORDIVO_ASSETS"));
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../share/ordivo"));
}

QStringList deliveredFiles()
{
    return {QStringLiteral("Ordini.mdb"), QStringLiteral("Anagrafica.mdb"), QStringLiteral("ditta.rtf"),
            QStringLiteral("condizioni.rtf"), QStringLiteral("VazUzorov.cab"), QStringLiteral("ordivo.ini")};
}

bool recuperaDatabase(const QString& dir)
{
    const QDir d(dir);
    bool tutti = true;
    for (const char* nome : {"Ordini.mdb", "Anagrafica.mdb"})
        tutti = Database::recupera(d.absoluteFilePath(QString::fromLatin1(nome))) && tutti;
    return tutti;
}

bool prepare(const QString& dir, const QString& assets, QString* error)
{
    QDir d(dir);
    if (d.exists() && !d.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // A file that cannot be recovered is reported by its readers, in their words.
        recuperaDatabase(dir);
        return true;
    }
    // Ordini.mdb stands for the whole asset folder: without it nothing is created.
    if (!QFileInfo::exists(assets + QStringLiteral("/Ordini.mdb"))) {
        if (error)
            *error = QStringLiteral("Installed files not found in %1").arg(assets);
        return false;
    }
    if (!d.mkpath(QStringLiteral("."))) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(dir);
        return false;
    }
    for (const QString& name : deliveredFiles()) {
        const QString from = assets + QLatin1Char('/') + name;
        // Assets that are absent are skipped, so a new folder gets only the files the installation
        // has.
        if (!QFileInfo::exists(from))
            continue;
        QString why;
        // The first copy that fails stops the filling and returns its reason; files already copied
        // stay.
        if (!FileUtil::copyReplacing(from, d.absoluteFilePath(name), &why)) {
            if (error)
                *error = why;
            return false;
        }
    }
    return true;
}

}
