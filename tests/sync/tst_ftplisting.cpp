/*
 * A QtTest suite for parseFtpListing and dosShortName. parseFtpListing gets three kinds of input:
 * MLSD fact lines, Unix "ls -l" lines, and DOS/IIS lines. Every call passes the same fixed
 * reference time, so Unix lines that show a clock instead of a year give repeatable dates.
 * Data-driven slots feed rows into checks of each field and into checks that a line is dropped
 * while its neighbours are still read. A seeded fuzz loop and a year-rollover case finish the
 * parser tests. dosShortName rows share one set of taken aliases per row, so the order of names
 * decides the ~N suffixes.
 */
#include "sync/FtpListing.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>

// QTest runs each private slot as a test, and a slot ending in _data supplies the rows that the
// slot of the same name fetches with QFETCH.
class TestFtpListing : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void skipsLinesThatAreNotEntries_data();
    void skipsLinesThatAreNotEntries();
    void yearOfUnixLinesWithoutOne();
    void manyLinesKeepTheirOrder();
    void garbageNeverBreaksTheParser();
    void shortNames_data();
    void shortNames();
};

namespace {

// The reference time is 2024-06-15 12:00 UTC, so a yearless "Jan 31 10:15" line resolves to 2024
// in the expectations below.
const QDateTime now(QDate(2024, 6, 15), QTime(12, 0), Qt::UTC);

// Builds expected timestamps in UTC; time parts default to zero, so utc(2021, 12, 12) means
// midnight of that day.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace

// Each row is one line plus its expected fields. A null QDateTime means the listing gave no such
// time, and an empty name means the line must yield no entry at all.
void TestFtpListing::entries_data()
{
    QTest::addColumn<bool>("mlsd");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isDirectory");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QDateTime>("modified");
    QTest::addColumn<QDateTime>("created");

    // Machine listings (RFC 3659).
    QTest::newRow("mlsd file") << true
        << QByteArray("modify=20240131101500;perm=radfwMT;size=1234;type=file;unique=fe00g1; AB.cab")
        << "AB.cab" << false << false << qint64(1234) << utc(2024, 1, 31, 10, 15) << QDateTime();
    QTest::newRow("mlsd folder") << true
        << QByteArray("modify=20240131101500;perm=eldfmMTcp;size=4096;type=dir;unique=fe00g2; ordivo")
        << "ordivo" << true << false << qint64(4096) << utc(2024, 1, 31, 10, 15) << QDateTime();
    // The name starts after the first blank that ends the facts, so later blanks and semicolons
    // stay part of "my file;v2.txt".
    QTest::newRow("mlsd name with blanks and semicolons") << true
        << QByteArray("type=file;size=5;modify=20231201000000; my file;v2.txt")
        << "my file;v2.txt" << false << false << qint64(5) << utc(2023, 12, 1) << QDateTime();
    QTest::newRow("mlsd read-only file by perm") << true
        << QByteArray("type=file;perm=r;size=7; locked.mdb")
        << "locked.mdb" << false << true << qint64(7) << QDateTime() << QDateTime();
    QTest::newRow("mlsd read-only folder by perm") << true
        << QByteArray("type=dir;perm=el; archive")
        << "archive" << true << true << qint64(0) << QDateTime() << QDateTime();
    // Mode 0644 gives the owner write permission, so the entry is writable even though perm lists
    // only r.
    QTest::newRow("mlsd unix.mode wins over perm") << true
        << QByteArray("type=file;perm=r;unix.mode=0644;size=1; a")
        << "a" << false << false << qint64(1) << QDateTime() << QDateTime();
    // Mode 0444 has no write bit anywhere, so the entry counts as read-only with no perm fact at
    // all.
    QTest::newRow("mlsd unix.mode without write") << true
        << QByteArray("type=file;unix.mode=0444;size=1; a")
        << "a" << false << true << qint64(1) << QDateTime() << QDateTime();
    // Fact names are matched regardless of case, and ".123" is dropped so the time lands on whole
    // second 05.
    QTest::newRow("mlsd create and fractional modify, upper-case facts") << true
        << QByteArray("Type=file;Size=10;Modify=20240102030405.123;Create=20230101000000; x")
        << "x" << false << false << qint64(10) << utc(2024, 1, 2, 3, 4, 5) << utc(2023, 1, 1);
    // 5000000000 is above the 32-bit range, which is why the size column is qint64.
    QTest::newRow("mlsd huge size") << true
        << QByteArray("type=file;size=5000000000; big.iso")
        << "big.iso" << false << false << qint64(5000000000) << QDateTime() << QDateTime();
    // The path after the facts is ignored, and the current-directory entry is reported as ".".
    QTest::newRow("mlsd cdir becomes dot") << true
        << QByteArray("type=cdir;modify=20240101000000; /home/agent")
        << "." << true << false << qint64(0) << utc(2024, 1, 1) << QDateTime();
    QTest::newRow("mlsd pdir becomes dot dot") << true
        << QByteArray("type=pdir; /home")
        << ".." << true << false << qint64(0) << QDateTime() << QDateTime();
    // The row has no blank after the facts, so there is no name, and its month 13 is invalid too;
    // an empty expected name means zero entries.
    QTest::newRow("mlsd CRLF and bad date") << true
        << QByteArray("type=file;size=3;modify=2024133199999;\r\n")
        << QString() << false << false << qint64(0) << QDateTime() << QDateTime();
    // The explicit length 23 keeps the bytes after the NUL in the array; the name must stop at the
    // NUL, giving "ab".
    QTest::newRow("mlsd name cut at NUL") << true
        << QByteArray("type=file;size=3; ab\0cd", 23)
        << "ab" << false << false << qint64(3) << QDateTime() << QDateTime();

    // Unix "ls -l" lines (vsftpd, ProFTPD, pure-ftpd).
    QTest::newRow("unix file this year") << false
        << QByteArray("-rw-r--r--    1 0        0            1234 Jan 31 10:15 AB.cab")
        << "AB.cab" << false << false << qint64(1234) << utc(2024, 1, 31, 10, 15) << QDateTime();
    // A year in place of the clock gives a time of midnight.
    QTest::newRow("unix folder with year") << false
        << QByteArray("drwxr-xr-x    2 ftp      ftp          4096 Dec 12  2021 ordivo")
        << "ordivo" << true << false << qint64(4096) << utc(2021, 12, 12) << QDateTime();
    QTest::newRow("unix read-only file") << false
        << QByteArray("-r--r--r--    1 owner    group          10 Mar  1 09:00 frozen.mdb")
        << "frozen.mdb" << false << true << qint64(10) << utc(2024, 3, 1, 9, 0) << QDateTime();
    QTest::newRow("unix read-only folder") << false
        << QByteArray("dr-xr-xr-x    2 owner    group        4096 Mar  1 09:00 locked")
        << "locked" << true << true << qint64(4096) << utc(2024, 3, 1, 9, 0) << QDateTime();
    QTest::newRow("unix name with blanks") << false
        << QByteArray("-rw-r--r--    1 0        0               3 Feb  2 02:02 a  b c.txt")
        << "a  b c.txt" << false << false << qint64(3) << utc(2024, 2, 2, 2, 2) << QDateTime();
    // With only an owner column there are just three fields before the month, so the size has to
    // be found from the date rather than by a fixed column count.
    QTest::newRow("unix without group column") << false
        << QByteArray("-rw-r--r--   1 owner 77 Apr 10 2020 nogroup")
        << "nogroup" << false << false << qint64(77) << utc(2020, 4, 10) << QDateTime();
    // The target after " -> " is dropped; the link is not a directory and its size is the link's
    // own 7.
    QTest::newRow("unix symbolic link keeps its name") << false
        << QByteArray("lrwxrwxrwx    1 0        0               7 May  5 05:05 latest -> AB.cab")
        << "latest" << false << false << qint64(7) << utc(2024, 5, 5, 5, 5) << QDateTime();
    // A trailing '+' on the mode and a tab between owner and group must still be accepted.
    QTest::newRow("unix acl marker and tab") << false
        << QByteArray("-rw-r--r--+   1 u\tg  9 Jun  1 11:11 acl")
        << "acl" << false << false << qint64(9) << utc(2024, 6, 1, 11, 11) << QDateTime();
    // The numeric owner and group 1000 must not be taken for the size; 512, just before the month,
    // is the size.
    QTest::newRow("unix numeric owner that looks like a size") << false
        << QByteArray("-rw-r--r--    1 1000     1000          512 Jun 14 23:59 numbers")
        << "numbers" << false << false << qint64(512) << utc(2024, 6, 14, 23, 59) << QDateTime();
    // In List style "." and ".." are ordinary entries and come back as they are.
    QTest::newRow("unix dot entries are entries") << false
        << QByteArray("drwxr-xr-x    2 0        0            4096 Jun 14 23:59 ..")
        << ".." << true << false << qint64(4096) << utc(2024, 6, 14, 23, 59) << QDateTime();

    // DOS/IIS lines.
    QTest::newRow("dos folder 12-hour clock") << false
        << QByteArray("01-31-24  10:30AM       <DIR>          ordivo")
        << "ordivo" << true << false << qint64(0) << utc(2024, 1, 31, 10, 30) << QDateTime();
    // 02:05PM becomes 14:05.
    QTest::newRow("dos file afternoon") << false
        << QByteArray("01-31-24  02:05PM                 1234 AB.cab")
        << "AB.cab" << false << false << qint64(1234) << utc(2024, 1, 31, 14, 5) << QDateTime();
    // 12:00AM is hour 0, and the two-digit year 99 becomes 1999, while 24 in the rows above
    // becomes 2024.
    QTest::newRow("dos midnight and noon") << false
        << QByteArray("12-31-99  12:00AM                    0 old name.txt")
        << "old name.txt" << false << false << qint64(0) << utc(1999, 12, 31, 0, 0) << QDateTime();
    // Four-digit years and a 24-hour clock without AM/PM are also accepted.
    QTest::newRow("dos four-digit year 24-hour clock") << false
        << QByteArray("06-14-2024  22:45                  77 late.mdb")
        << "late.mdb" << false << false << qint64(77) << utc(2024, 6, 14, 22, 45) << QDateTime();
    // 12:10PM stays at hour 12 rather than becoming 24.
    QTest::newRow("dos noon is twelve") << false
        << QByteArray("06-14-2024  12:10PM                 1 noon")
        << "noon" << false << false << qint64(1) << utc(2024, 6, 14, 12, 10) << QDateTime();
}

void TestFtpListing::entries()
{
    QFETCH(bool, mlsd);
    QFETCH(QByteArray, line);
    QFETCH(QString, name);
    QFETCH(bool, isDirectory);
    QFETCH(bool, readOnly);
    QFETCH(qint64, size);
    QFETCH(QDateTime, modified);
    QFETCH(QDateTime, created);

    // The mlsd column picks the parser style; the same fixed now is passed so yearless Unix dates
    // match the expected year.
    const auto entries = parseFtpListing(line, mlsd ? FtpListingStyle::Mlsd : FtpListingStyle::List, now);
    // Rows with an empty expected name assert that nothing was produced and stop before the field
    // checks.
    if (name.isEmpty()) {
        QCOMPARE(entries.size(), size_t(0));
        return;
    }
    QCOMPARE(entries.size(), size_t(1));
    const FtpListEntry& e = entries.front();
    QCOMPARE(e.name, name);
    QCOMPARE(e.isDirectory, isDirectory);
    QCOMPARE(e.readOnly, readOnly);
    QCOMPARE(e.size, size);
    QCOMPARE(e.modified, modified);
    QCOMPARE(e.created, created);
}

// Each line here must produce no entry. The cases cover malformed fields, values out of range,
// impossible dates, and names that are paths or hold control bytes.
void TestFtpListing::skipsLinesThatAreNotEntries_data()
{
    QTest::addColumn<bool>("mlsd");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("unix total") << false << QByteArray("total 24");
    QTest::newRow("unix no name") << false << QByteArray("-rw-r--r--    1 0        0            1234 Jan 31 10:15");
    QTest::newRow("unix no name but blank") << false << QByteArray("-rw-r--r--    1 0        0            1234 Jan 31 10:15 ");
    QTest::newRow("unix bad month") << false << QByteArray("-rw-r--r--    1 0        0            1234 Foo 31 10:15 x");
    QTest::newRow("unix bad clock") << false << QByteArray("-rw-r--r--    1 0        0            1234 Jan 31 25:15 x");
    QTest::newRow("unix short mode") << false << QByteArray("-rw 1 0 0 1234 Jan 31 10:15 x");
    // The size does not fit in qint64, so the whole line is refused rather than clamped.
    QTest::newRow("unix size overflow") << false << QByteArray("-rw-r--r-- 1 0 0 99999999999999999999999 Jan 31 10:15 x");
    // February 30 is not a real date, so the line is dropped.
    QTest::newRow("unix Feb 30") << false << QByteArray("-rw-r--r-- 1 0 0 1 Feb 30 2021 x");
    QTest::newRow("dos bad month") << false << QByteArray("13-31-24  10:30AM  12 x");
    QTest::newRow("dos no name") << false << QByteArray("01-31-24  10:30AM       <DIR>   ");
    // An hour of 13 together with PM is refused instead of being wrapped around.
    QTest::newRow("dos 13 PM") << false << QByteArray("01-31-24  13:30PM  12 x");
    QTest::newRow("dos size with letters") << false << QByteArray("01-31-24  10:30AM  12k x");
    QTest::newRow("dos date only") << false << QByteArray("01-31-24");
    QTest::newRow("mlsd no blank") << true << QByteArray("type=file;size=1;name");
    QTest::newRow("mlsd nothing after blank") << true << QByteArray("type=file;size=1; ");
    QTest::newRow("server message") << false << QByteArray("Welcome to the server");
    // Names that are paths: the update run would build local paths from them.
    QTest::newRow("mlsd parent steps") << true << QByteArray("type=file;size=1; ../../x");
    QTest::newRow("mlsd sub-folder") << true << QByteArray("type=file;size=1; a/b");
    QTest::newRow("mlsd absolute") << true << QByteArray("type=file;size=1; /etc/passwd");
    QTest::newRow("mlsd backslash steps") << true << QByteArray("type=file;size=1; ..\\..\\x");
    // The ESC byte and terminal sequence inside the name make the line invalid.
    QTest::newRow("mlsd control character") << true << QByteArray("type=file;size=1; a\x1b[2Jb");
    QTest::newRow("unix parent steps") << false << QByteArray("-rw-r--r-- 1 0 0 1 Jan 31 10:15 ../../x");
    QTest::newRow("unix sub-folder") << false << QByteArray("-rw-r--r-- 1 0 0 1 Jan 31 10:15 a/b");
    QTest::newRow("unix link name with a path") << false << QByteArray("lrwxrwxrwx 1 0 0 1 Jan 31 10:15 ../y -> z");
    QTest::newRow("dos backslash") << false << QByteArray("01-31-24  10:30AM  12 a\\b");
    QTest::newRow("dos parent steps") << false << QByteArray("01-31-24  10:30AM  12 ../x");
}

void TestFtpListing::skipsLinesThatAreNotEntries()
{
    QFETCH(bool, mlsd);
    QFETCH(QByteArray, line);
    const auto style = mlsd ? FtpListingStyle::Mlsd : FtpListingStyle::List;
    QCOMPARE(parseFtpListing(line, style, now).size(), size_t(0));
    // The lines around a refused one are still read.
    const QByteArray good = mlsd ? QByteArray("type=file;size=1; ok.cab") : QByteArray("-rw-r--r-- 1 0 0 1 Jan 31 10:15 ok.cab");
    // The bad line is placed between two good ones with CRLF breaks; exactly two entries must
    // result, and index 1 must be the trailing good line, so a refused line does not stop or shift
    // the parse.
    const auto around = parseFtpListing(good + "\r\n" + line + "\r\n" + good, style, now);
    QCOMPARE(around.size(), size_t(2));
    QCOMPARE(around[1].name, QStringLiteral("ok.cab"));
}

void TestFtpListing::yearOfUnixLinesWithoutOne()
{
    // Around new year a "Dec 31" line is last year's, a "Jan 1" line this year's.
    const QDateTime january(QDate(2025, 1, 2), QTime(8, 0), Qt::UTC);
    const auto entries = parseFtpListing("-rw-r--r-- 1 0 0 1 Dec 31 23:00 old\n"
                                         "-rw-r--r-- 1 0 0 1 Jan  1 00:30 new\n"
                                         "-rw-r--r-- 1 0 0 1 Jan  3 07:00 tomorrow-ish\n",
                                         FtpListingStyle::List, january);
    QCOMPARE(entries.size(), size_t(3));
    QCOMPARE(entries[0].modified, utc(2024, 12, 31, 23, 0));
    QCOMPARE(entries[1].modified, utc(2025, 1, 1, 0, 30));
    // Within a day ahead is clock skew, not last year.
    QCOMPARE(entries[2].modified, utc(2025, 1, 3, 7, 0));
}

// A single List buffer mixes Unix and DOS lines. The "total" and garbage lines vanish, and entries
// keep input order, with b before a, instead of being sorted.
void TestFtpListing::manyLinesKeepTheirOrder()
{
    const QByteArray listing = "total 12\r\n"
                            "drwxr-xr-x    2 0 0 4096 Jun 14 10:00 .\r\n"
                            "drwxr-xr-x    2 0 0 4096 Jun 14 10:00 ..\r\n"
                            "-rw-r--r--    1 0 0   10 Jun 14 10:00 b\r\n"
                            "garbage line\r\n"
                            "-rw-r--r--    1 0 0   20 Jun 14 10:00 a\r\n"
                            "01-31-24  10:30AM       <DIR>          mixed\r\n";
    const auto entries = parseFtpListing(listing, FtpListingStyle::List, now);
    QStringList names;
    for (const auto& e : entries)
        names << e.name;
    QCOMPARE(names, QStringList({".", "..", "b", "a", "mixed"}));
}

void TestFtpListing::garbageNeverBreaksTheParser()
{
    // Network text: random bytes, cut lines and long runs must neither crash nor invent entries
    // out of nothing. Run under the sanitizers this also checks every read stays in bounds.
    const QList<QByteArray> seeds = {
        "-rw-r--r--    1 0        0            1234 Jan 31 10:15 AB.cab",
        "01-31-24  10:30AM       <DIR>          ordivo",
        "modify=20240131101500;perm=radfwMT;size=1234;type=file; AB.cab",
    };
    // A fixed seed makes every round reproducible when a failure needs to be rerun.
    QRandomGenerator rng(20240615);
    for (int round = 0; round < 3000; ++round) {
        // Seeds cycle with round % 3 and mutations with round % 4, and since 3 and 4 are coprime,
        // every seed meets every mutation within 12 rounds.
        const QByteArray& seed = seeds[round % seeds.size()];
        QByteArray text;
        switch (round % 4) {
        case 0:   // a prefix of a good line
            // bounded(size + 1) can return both 0 and the full length, so empty and complete lines
            // are both tried.
            text = seed.left(rng.bounded(seed.size() + 1));
            break;
        case 1:   // a good line with bytes flipped
            text = seed;
            for (int k = 0; k < 4; ++k)
                text[rng.bounded(text.size())] = char(rng.bounded(256));
            break;
        case 2: { // pure noise with line breaks
            // Lengths from 0 to 399 bytes of random data, whose random CR and LF bytes form the
            // line breaks.
            text.resize(rng.bounded(400));
            for (char& c : text)
                c = char(rng.bounded(256));
            break;
        }
        default: // long runs of separators and digits
            // One character, picked from the seven listed, is repeated up to 1999 times to stress
            // the field scanning.
            text = QByteArray(rng.bounded(2000), " 0-:;=\t"[rng.bounded(7)]);
            break;
        }
        // Each text goes through both parser styles.
        for (auto style : {FtpListingStyle::Mlsd, FtpListingStyle::List}) {
            for (const FtpListEntry& e : parseFtpListing(text, style, now)) {
                // Whatever comes out must still respect the entry rules: a non-empty name and a
                // size that is not negative.
                QVERIFY(!e.name.isEmpty());
                QVERIFY(e.size >= 0);
            }
        }
    }
    // A null view and input made only of line breaks both yield no entries.
    QCOMPARE(parseFtpListing(QByteArrayView(), FtpListingStyle::List, now).size(), size_t(0));
    QCOMPARE(parseFtpListing("\n\n\r\n", FtpListingStyle::Mlsd, now).size(), size_t(0));
}

// The names in a row share one taken set, so later names see the aliases of earlier ones. An empty
// alias means the name already fits 8.3, in either letter case.
void TestFtpListing::shortNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("aliases");
    QTest::newRow("8.3 names need none") << QStringList{"AB.CAB", "ab.cab", "README", "x.mdb"}
                                         << QStringList{"", "", "", ""};
    // ANAGRA~1.MDB is taken by the first name, so the second one gets suffix ~2.
    QTest::newRow("long names") << QStringList{"Anagrafica.mdb", "Anagrafica2.mdb", "ordini del mese.cab"}
                                << QStringList{"ANAGRA~1.MDB", "ANAGRA~2.MDB", "ORDINI~1.CAB"};
    // The extension is cut to three letters and inner dots are removed: "arch.tar.gz" becomes base
    // ARCHTAR, cut to ARCHTA before ~1, with extension GZ.
    QTest::newRow("long extension and two dots") << QStringList{"a.html", "arch.tar.gz"}
                                                 << QStringList{"A~1.HTM", "ARCHTA~1.GZ"};
    // Blanks are removed, while '+' and the non-ASCII 'è' each become '_'.
    QTest::newRow("blanks and odd characters") << QStringList{"a b.txt", "x+y.txt", "è.txt"}
                                               << QStringList{"AB~1.TXT", "X_Y~1.TXT", "_~1.TXT"};
    // The leading dot is dropped, so there is no extension and only PROFIL~1 is left.
    QTest::newRow("leading dot") << QStringList{".profile"} << QStringList{"PROFIL~1"};
}

void TestFtpListing::shortNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, aliases);
    // A fresh taken set for each row keeps the suffix counting independent between rows.
    QSet<QString> taken;
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(dosShortName(names[i], taken), aliases[i]);
}

// Runs the suite without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFtpListing)
#include "tst_ftplisting.moc"
