/*
 * File replacement helpers. Copy and write go through QSaveFile, which writes a temporary file and
 * renames it over the target only on commit; rename and forced delete are the other helpers. Each
 * function returns false on failure and, when the caller passes a string, setError fills it with
 * the Qt error text and the path involved.
 */
#include "FileUtil.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace FileUtil {

namespace {
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}
}

// isFile follows symbolic links and is false for a directory, so a folder with this name does not
// count.
bool exists(const QString& path)
{
    return QFileInfo(path).isFile();
}

bool copyReplacing(const QString& from, const QString& to, QString* error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, in.errorString() + QStringLiteral(": ") + from);
        return false;
    }
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, out.errorString() + QStringLiteral(": ") + to);
        return false;
    }
    QByteArray buffer;
    // Copies in chunks of 1 MiB (1 << 20 bytes). An empty read ends the loop, and it is a failure
    // only when the device reports an error, so an empty source gives an empty target.
    for (;;) {
        buffer = in.read(1 << 20);
        if (buffer.isEmpty()) {
            if (in.error() != QFileDevice::NoError) {
                setError(error, in.errorString() + QStringLiteral(": ") + from);
                // cancelWriting makes the save file discard its temporary file, so the target
                // keeps its old content.
                out.cancelWriting();
                return false;
            }
            break;
        }
        if (out.write(buffer) != buffer.size()) {
            setError(error, out.errorString() + QStringLiteral(": ") + to);
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        setError(error, out.errorString() + QStringLiteral(": ") + to);
        return false;
    }
    return true;
}

bool writeReplacing(const QString& to, const QByteArray& data, QString* error)
{
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        setError(error, out.errorString() + QStringLiteral(": ") + to);
        return false;
    }
    return true;
}

bool renameReplacing(const QString& from, const QString& to, QString* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        setError(error, QStringLiteral("Cannot move %1 to %2").arg(from, to));
        return false;
    }
    return true;
}

bool removeForced(const QString& path, QString* error)
{
    QFileInfo info(path);
    // exists follows links, so a link whose target is missing reads as absent; isSymLink still
    // lets that link itself be removed.
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile f(path);
    // Owner write permission is added first so that a read-only file can be deleted.
    f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
    if (!f.remove()) {
        setError(error, f.errorString() + QStringLiteral(": ") + path);
        return false;
    }
    return true;
}

}
