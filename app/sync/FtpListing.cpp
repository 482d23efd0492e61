/*
 * Turns the raw text of an FTP folder listing into FtpListEntry values and derives 8.3 aliases.
 * parseFtpListing cuts the text into lines and picks a parser for each: MLSD facts for a machine
 * listing, otherwise the DOS layout when the line starts with a digit and the Unix "ls -l" layout
 * when it does not. The parsers work on byte views and token positions, so a name keeps its inner
 * blanks. Each parser returns false to skip its line, and only names that pass isPlainEntryName
 * are kept. Times become UTC QDateTime values, and dosShortName draws on a set of aliases the
 * caller keeps.
 */
#include "sync/FtpListing.h"

#include <QList>
#include <QTimeZone>

#include <array>
#include <cstring>

namespace {

// Half-open byte range [begin, end) of one word within the line.
struct Token {
    qsizetype begin;
    qsizetype end;
};

// Splits on blanks and tabs, remembering where each word sits so the name keeps its own blanks.
QList<Token> tokenize(QByteArrayView line, int maxTokens)
{
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = line.size();
    // Splitting stops after maxTokens words, and the rest of the line stays untouched for the
    // name.
    while (i < n && tokens.size() < maxTokens) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && line[i] != ' ' && line[i] != '\t')
            ++i;
        tokens.append({start, i});
    }
    return tokens;
}

QByteArrayView word(QByteArrayView line, const Token& t)
{
    // A view into the caller's bytes, not a copy.
    return line.sliced(t.begin, t.end - t.begin);
}

bool allDigits(QByteArrayView v)
{
    if (v.isEmpty())
        return false;
    for (char c : v)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Non-negative decimal that fits in 63 bits, or -1.
qint64 parseSize(QByteArrayView v)
{
    // At most 18 digits, so value * 10 + digit can never pass 2^63 - 1 (about 9.2e18). A 19-digit
    // size is refused even when it would fit.
    if (!allDigits(v) || v.size() > 18)
        return -1;
    qint64 value = 0;
    for (char c : v)
        value = value * 10 + (c - '0');
    return value;
}

int parseSmall(QByteArrayView v, int maxDigits)
{
    if (!allDigits(v) || v.size() > maxDigits)
        return -1;
    int value = 0;
    for (char c : v)
        value = value * 10 + (c - '0');
    return value;
}

QDateTime utcDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // QDate and QTime reject values such as 31 February or hour 24. The invalid QDateTime returned
    // then lets callers test isValid.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

QString entryName(QByteArrayView raw)
{
    // A NUL ends the name, as it would in a C string.
    const qsizetype nul = raw.indexOf('\0');
    if (nul >= 0)
        raw = raw.first(nul);
    return QString::fromUtf8(raw);
}

// "YYYYMMDDHHMMSS[.sss]" in UTC.
QDateTime parseMlsdTime(QByteArrayView v)
{
    // Only the first 14 characters are read, so a fraction is ignored: "20240131123045.5" gives
    // 2024-01-31 12:30:45 UTC.
    if (v.size() < 14)
        return {};
    const int year = parseSmall(v.sliced(0, 4), 4);
    const int month = parseSmall(v.sliced(4, 2), 2);
    const int day = parseSmall(v.sliced(6, 2), 2);
    const int hour = parseSmall(v.sliced(8, 2), 2);
    const int minute = parseSmall(v.sliced(10, 2), 2);
    const int second = parseSmall(v.sliced(12, 2), 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return {};
    // A leap second of 60 is taken as 59, since QTime would reject it.
    return utcDateTime(year, month, day, hour, minute, second == 60 ? 59 : second);
}

bool parseMlsdLine(QByteArrayView line, FtpListEntry& entry)
{
    // Facts end at the first blank; the name after it may hold further blanks.
    const qsizetype space = line.indexOf(' ');
    if (space < 0)
        return false;
    const QByteArrayView facts = line.first(space);
    const QByteArrayView name = line.sliced(space + 1);
    if (name.isEmpty())
        return false;

    QByteArray type;
    QByteArrayView perm;
    int unixMode = -1;
    bool havePerm = false;
    qsizetype pos = 0;
    // Facts are split on ';'. An empty fact, or one with no key such as "=x", fails the eq <= 0
    // test and is skipped. A later fact with the same key overwrites an earlier one.
    while (pos < facts.size()) {
        qsizetype semi = facts.indexOf(';', pos);
        if (semi < 0)
            semi = facts.size();
        const QByteArrayView fact = facts.sliced(pos, semi - pos);
        pos = semi + 1;
        const qsizetype eq = fact.indexOf('=');
        if (eq <= 0)
            continue;
        // Keys and the type value are lowercased, so "Type=Dir" reads like "type=dir".
        const QByteArray key = fact.first(eq).toByteArray().toLower();
        const QByteArrayView value = fact.sliced(eq + 1);
        if (key == "type") {
            type = value.toByteArray().toLower();
        } else if (key == "size" || key == "sizd") {
            const qint64 size = parseSize(value);
            if (size >= 0)
                entry.size = size;
        } else if (key == "modify") {
            entry.modified = parseMlsdTime(value);
        } else if (key == "create") {
            entry.created = parseMlsdTime(value);
        } else if (key == "perm") {
            perm = value;
            havePerm = true;
        } else if (key == "unix.mode") {
            // Up to six octal digits are read. A digit 8 or 9 sets mode to -1, which leaves
            // unixMode unset, and "perm" decides instead.
            if (allDigits(value) && value.size() <= 6) {
                int mode = 0;
                for (char c : value) {
                    if (c > '7') {
                        mode = -1;
                        break;
                    }
                    mode = mode * 8 + (c - '0');
                }
                unixMode = mode;
            }
        }
    }

    // The current and parent folder come as cdir/pdir under any name: they are "." and "..".
    if (type == "cdir") {
        entry.name = QStringLiteral(".");
        entry.isDirectory = true;
        return true;
    }
    if (type == "pdir") {
        entry.name = QStringLiteral("..");
        entry.isDirectory = true;
        return true;
    }
    entry.name = entryName(name);
    if (entry.name.isEmpty())
        return false;
    // Every type other than "dir", "file" included, counts as a file.
    entry.isDirectory = type == "dir";
    if (unixMode >= 0) {
        // 0200 is the owner-write bit: "644" leaves it set (writable), while "444" clears it
        // (read-only).
        entry.readOnly = (unixMode & 0200) == 0;
    } else if (havePerm) {
        // Without a mode, "perm" says what this account may do: a folder that takes no new
        // files and a file that cannot be written or appended to count as read-only.
        const auto has = [&](char c) { return perm.contains(c) || perm.contains(char(c - 'a' + 'A')); };
        // Perm "r" on a file gives read-only, and "adfrw" gives writable. With neither mode nor
        // perm, readOnly keeps its default false.
        entry.readOnly = entry.isDirectory ? !has('c') && !has('m') : !has('w') && !has('a');
    }
    return true;
}

int monthNumber(QByteArrayView v)
{
    static constexpr std::array<const char*, 12> names = {"jan", "feb", "mar", "apr", "may", "jun",
                                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    // The result is 1 to 12, or 0 for anything else, which callers test.
    if (v.size() != 3)
        return 0;
    const QByteArray lower = v.toByteArray().toLower();
    for (size_t i = 0; i < names.size(); ++i)
        if (lower == names[i])
            return int(i) + 1;
    return 0;
}

// "HH:MM" -> hour and minute.
bool parseClock(QByteArrayView v, int& hour, int& minute)
{
    const qsizetype colon = v.indexOf(':');
    // The colon must sit at index 1 or 2, so the hour has one or two digits: "9:05" passes and
    // "123:00" fails.
    if (colon <= 0 || colon > 2)
        return false;
    hour = parseSmall(v.first(colon), 2);
    minute = parseSmall(v.sliced(colon + 1), 2);
    return hour >= 0 && minute >= 0 && hour < 24 && minute < 60;
}

// drwxr-xr-x  2 owner group  4096 Jan 31 12:00 name
// -rw-r--r--  1 owner        1234 Dec 12  2021 name with blanks
bool parseUnixLine(QByteArrayView line, const QDateTime& now, FtpListEntry& entry)
{
    // Nine words cover mode, links, owner, group, size, month, day, time and the first word of the
    // name.
    const QList<Token> tokens = tokenize(line, 9);
    if (tokens.size() < 6)
        return false;
    const QByteArrayView mode = word(line, tokens[0]);
    // The first character must be one of the listed type letters, in a mode of at least ten
    // characters.
    if (mode.size() < 10 || !QByteArrayView("-dlbcps").contains(mode[0]))
        return false;

    // The owner and group columns vary between servers; the size, month, day and time/year
    // columns always run together, so look for them.
    for (qsizetype i = 1; i + 3 < tokens.size(); ++i) {
        const qint64 size = parseSize(word(line, tokens[i]));
        const int month = monthNumber(word(line, tokens[i + 1]));
        const int day = parseSmall(word(line, tokens[i + 2]), 2);
        if (size < 0 || month == 0 || day < 1 || day > 31)
            continue;
        const QByteArrayView when = word(line, tokens[i + 3]);
        int year = -1, hour = 0, minute = 0;
        if (when.contains(':')) {
            if (!parseClock(when, hour, minute))
                continue;
        } else {
            year = parseSmall(when, 4);
            // A non-numeric column gives -1 from parseSmall, and both that and years below 1900
            // move the scan on.
            if (year < 1900)
                continue;
        }
        QDateTime modified;
        if (year < 0) {
            // A listing without a year means within the last six months: a date ahead of now
            // belongs to last year.
            year = now.toUTC().date().year();
            modified = utcDateTime(year, month, day, hour, minute, 0);
            if (!modified.isValid() || modified > now.addDays(1))
                modified = utcDateTime(year - 1, month, day, hour, minute, 0);
        } else {
            // A year column carries no clock, so the time is midnight.
            modified = utcDateTime(year, month, day, 0, 0, 0);
        }
        if (!modified.isValid())
            continue;
        // The name is everything after one blank past the time column.
        qsizetype start = tokens[i + 3].end;
        // A line that ends right after the time column has no name.
        if (start >= line.size())
            return false;
        ++start;
        QByteArrayView name = line.sliced(start);
        // Only a symlink is cut at " -> ", and arrow > 0 keeps a name that begins with it whole.
        if (mode[0] == 'l') {
            const qsizetype arrow = name.indexOf(" -> ");
            if (arrow > 0)
                name = name.first(arrow);
        }
        entry.name = entryName(name);
        if (entry.name.isEmpty())
            return false;
        entry.isDirectory = mode[0] == 'd';
        // mode[2] is the owner-write position, so "-r--r--r--" gives read-only. Only 'd' marks a
        // folder; a link to a folder counts as a file.
        entry.readOnly = mode[2] != 'w';
        entry.size = size;
        entry.modified = modified;
        return true;
    }
    return false;
}

// 01-31-24  10:30AM       <DIR>          folder
// 01-31-2024  22:30              1234 file name
bool parseDosLine(QByteArrayView line, FtpListEntry& entry)
{
    // Three words: date, time, then "<DIR>" or a size. The name is read from the bytes after them.
    const QList<Token> tokens = tokenize(line, 3);
    if (tokens.size() < 3)
        return false;
    const QByteArrayView date = word(line, tokens[0]);
    const QByteArrayView clock = word(line, tokens[1]);
    const QByteArrayView kind = word(line, tokens[2]);

    // The date splits on '-' or '/', month first: "01-31-24" gives 01, 31 and 24.
    const QList<QByteArrayView> parts = [&] {
        QList<QByteArrayView> out;
        qsizetype from = 0;
        for (qsizetype i = 0; i <= date.size(); ++i) {
            if (i == date.size() || date[i] == '-' || date[i] == '/') {
                out.append(date.sliced(from, i - from));
                from = i + 1;
            }
        }
        return out;
    }();
    if (parts.size() != 3)
        return false;
    const int month = parseSmall(parts[0], 2);
    const int day = parseSmall(parts[1], 2);
    int year = parseSmall(parts[2], 4);
    // Only a lower bound is checked here for month and day; utcDateTime rejects values too large.
    if (month < 1 || day < 1 || year < 0 || (parts[2].size() != 2 && parts[2].size() != 4))
        return false;
    if (parts[2].size() == 2)
        year += year < 70 ? 2000 : 1900;

    QByteArrayView hm = clock;
    int pm = -1;
    // The size > 2 test keeps a bare "AM" from being chopped to nothing. "10:30AM" leaves "10:30"
    // and pm = 0.
    if (hm.size() > 2) {
        const QByteArray suffix = hm.last(2).toByteArray().toUpper();
        if (suffix == "AM" || suffix == "PM") {
            pm = suffix == "PM";
            hm.chop(2);
        }
    }
    int hour = 0, minute = 0;
    if (!parseClock(hm, hour, minute))
        return false;
    if (pm >= 0) {
        if (hour < 1 || hour > 12)
            return false;
        // 12AM gives 0, 12PM gives 12, and 10:30PM gives 22.
        hour = hour % 12 + (pm ? 12 : 0);
    }

    qsizetype nameStart = tokens[2].end;
    // Unlike Unix lines, every blank before the name is skipped, so a leading blank in the name is
    // lost.
    while (nameStart < line.size() && (line[nameStart] == ' ' || line[nameStart] == '\t'))
        ++nameStart;
    if (nameStart >= line.size())
        return false;
    // Folders keep size 0.
    if (kind.compare("<DIR>", Qt::CaseInsensitive) == 0) {
        entry.isDirectory = true;
    } else {
        const qint64 size = parseSize(kind);
        if (size < 0)
            return false;
        entry.size = size;
    }
    entry.name = entryName(line.sliced(nameStart));
    if (entry.name.isEmpty())
        return false;
    entry.modified = utcDateTime(year, month, day, hour, minute, 0);
    return entry.modified.isValid();
}

} // namespace

bool isPlainEntryName(const QString& name)
{
    // "." and ".." pass; the empty name does not.
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

std::vector<FtpListEntry> parseFtpListing(QByteArrayView text, FtpListingStyle style, const QDateTime& now)
{
    std::vector<FtpListEntry> entries;
    qsizetype pos = 0;
    while (pos < text.size()) {
        // Lines end at LF, and the CR before it is dropped, so both CRLF and LF text work. The
        // last line may lack its LF.
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(pos, end - pos);
        pos = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;

        FtpListEntry entry;
        bool ok = false;
        // In a LIST, a DOS line begins with its date digit and a Unix line with its type letter.
        // Other lines, such as "total 12", reach parseUnixLine and fail there.
        if (style == FtpListingStyle::Mlsd)
            ok = parseMlsdLine(line, entry);
        else if (line[0] >= '0' && line[0] <= '9')
            ok = parseDosLine(line, entry);
        else
            ok = parseUnixLine(line, now, entry);
        // A name is what the update run builds local paths from: a path in it is never a file
        // the program asked for.
        if (ok && isPlainEntryName(entry.name))
            entries.push_back(std::move(entry));
    }
    return entries;
}

QString dosShortName(const QString& longName, QSet<QString>& taken)
{
    // Characters not allowed in an 8.3 name.
    static const QString invalid = QStringLiteral("\"*+,/:;<=>?[\\]|");
    // A part fits when it is no longer than max and holds only printable ASCII other than blank,
    // dot and the characters above. Case is not checked, so "readme.txt" gets no alias.
    const auto fits = [](const QString& part, qsizetype max) {
        if (part.size() > max)
            return false;
        for (QChar c : part)
            if (c.unicode() <= 32 || c.unicode() >= 127 || invalid.contains(c) || c == u'.')
                return false;
        return true;
    };

    // The last dot splits the name. A dot at index 0, as in ".profile", leaves no extension and
    // the whole name as base.
    const qsizetype dot = longName.lastIndexOf(u'.');
    const QString base = dot > 0 ? longName.first(dot) : longName;
    const QString ext = dot > 0 ? longName.sliced(dot + 1) : QString();
    // A name ending in a dot, such as "a.", does not count as fitting.
    if (!base.isEmpty() && fits(base, 8) && fits(ext, 3) && !(dot > 0 && ext.isEmpty()))
        return {};

    const auto clean = [](const QString& part) {
        QString out;
        for (QChar c : part) {
            if (c == u' ' || c == u'.')
                continue;
            if (c.unicode() < 32 || c.unicode() >= 127 || invalid.contains(c))
                out += u'_';
            else
                out += c.toUpper();
        }
        return out;
    };
    // Blanks and dots are dropped, letters are uppercased, and other disallowed characters become
    // '_'.
    QString shortBase = clean(dot > 0 ? base : longName);
    const QString shortExt = clean(ext).left(3);
    if (shortBase.isEmpty())
        shortBase = QStringLiteral("_");
    // "My Document.html" gives base "MYDOCUMENT" and extension "HTM". The first pass tries
    // "MYDOCU~1.HTM", and if that is taken, "MYDOCU~2.HTM". At n=10 the base shrinks to
    // "MYDOC~10".
    for (int n = 1; n < 1000000; ++n) {
        const QString tail = u'~' + QString::number(n);
        QString alias = shortBase.left(8 - tail.size()) + tail;
        if (!shortExt.isEmpty())
            alias += u'.' + shortExt;
        if (!taken.contains(alias)) {
            taken.insert(alias);
            return alias;
        }
    }
    // Empty after every number up to 999999 is taken.
    return {};
}
