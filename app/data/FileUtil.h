#pragma once

#include <QByteArray>
#include <QString>

// File helpers shared by the data, backup and update code. Replacing a file always goes through a
// temporary file beside the target that is flushed and renamed, so a failure leaves the old file.
namespace FileUtil {

bool exists(const QString& path);
// Copies `from` over `to` atomically. False, with a reason, when any step fails.
bool copyReplacing(const QString& from, const QString& to, QString* error = nullptr);
// Writes `data` as the whole content of `to`, atomically.
bool writeReplacing(const QString& to, const QByteArray& data, QString* error = nullptr);
// Moves `from` onto `to` (same file system), replacing it.
bool renameReplacing(const QString& from, const QString& to, QString* error = nullptr);
// Deletes a file even when it is read-only; a missing file is not an error.
bool removeForced(const QString& path, QString* error = nullptr);

}
