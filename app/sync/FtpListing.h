#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <vector>

// One entry of a remote folder listing as the server described it.
struct FtpListEntry {
    QString name;
    bool isDirectory = false;
    bool readOnly = false;
    qint64 size = 0;
    QDateTime modified;   // UTC; invalid when the listing gave no time
    QDateTime created;    // UTC; invalid unless the server reports it (MLSD "create")
};

enum class FtpListingStyle {
    Mlsd,   // RFC 3659 machine listing: "fact=value;...; name"
    List,   // LIST output: Unix "ls -l" lines or DOS/IIS lines, recognised line by line
};

// Whether a listed name can be a file of the listed folder: not empty, no "/" or "\\" (no path of
// any kind, "../x" included) and no control character. "." and ".." pass as themselves.
bool isPlainEntryName(const QString& name);

// Turns the raw text of a listing into entries. Entries whose name is not plain are left out. Lines that cannot be read are skipped, never
// trusted: the text comes from the network. `now` decides the year of Unix lines that omit it.
std::vector<FtpListEntry> parseFtpListing(QByteArrayView text, FtpListingStyle style,
                                          const QDateTime& now = QDateTime::currentDateTimeUtc());

// The 8.3 alias Windows would give the name: empty when the name already fits 8.3, otherwise
// "BASE~N.EXT" with N the first number not yet in `taken` (the alias chosen is added to it).
QString dosShortName(const QString& longName, QSet<QString>& taken);
