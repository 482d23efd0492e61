/*
 * A QtTest suite that drives the CFTP client, its CFiles listing and its CFile transfers against
 * two real servers. Both servers start once in initTestCase and are shared by all tests; rows from
 * serverRows choose one of them through the "kind" column that server() reads. init empties both
 * served folders and the local folder, clears the message history and counts connection drops
 * through a callback, so tests can check exactly what the user was shown (texts()) and how often
 * the connection was dropped (m_drops). Tests about drops, stalls and deadlines start their own
 * throttled pyftpdlib so the shared servers stay intact.
 */
#include "ftpservers.h"

#include "ui/MessageBox.h"
#include "sync/CFTP.h"
#include "sync/MWinInet.h"
#include "sync/frmAggiornaSegnalazioni.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace MWinInet;

namespace {

// One call of the progress callback: bytes done, bytes expected and elapsed seconds.
struct Progress {
    qint64 bytes;
    qint64 total;
    double seconds;
};

// Makes reproducible data: the same seed always gives the same bytes, so an upload or download can
// be compared byte for byte.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    // Fills whole 4-byte words first. For size 10, words go at offsets 0 and 4.
    for (qsizetype i = 0; i + 4 <= size; i += 4) {
        const quint32 v = rng.generate();
        memcpy(data.data() + i, &v, 4);
    }
    // Rounds size down to a multiple of four and fills the rest one byte at a time; for size 10
    // that is bytes 8 and 9. Size 0 gives an empty array.
    for (qsizetype i = size & ~qsizetype(3); i < size; ++i)
        data[i] = char(rng.bounded(256));
    return data;
}

// True only if the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A missing file reads as a marker rather than as empty data, so the zero-byte upload case
    // cannot pass against a file that was never made.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Folders the test makes on the server side must be writable by the server's own account.
bool makeDir(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    // Uses the same hex permission flags as the server helper, so the server process can write
    // into the folder.
    return QFile::setPermissions(path, QFileDevice::Permissions(0x7777));
}

// Texts of every message box shown since the last clearHistory, in the order they appeared.
QStringList texts()
{
    QStringList out;
    for (const auto& box : MessageBox::history())
        out << box.text;
    return out;
}

// Names in a folder, hidden ones included: a failed download must leave nothing behind.
QStringList folderContents(const QString& path)
{
    // Sorted by name, so comparisons against a fixed list are stable.
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Each slot named like X_data feeds rows to the test X; a single-line _data slot means the test
// runs once against each server.
class TestFtpClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void logsIn_data() { serverRows(); }
    void logsIn();
    void refusedLogins_data();
    void refusedLogins();
    void unreachableServers_data();
    void unreachableServers();

    void listsWithoutDotEntries_data() { serverRows(); }
    void listsWithoutDotEntries();
    void listingStopsWhenCancelled_data() { serverRows(); }
    void listingStopsWhenCancelled();
    void findBeforeAndAfterRefresh_data() { serverRows(); }
    void findBeforeAndAfterRefresh();

    void uploadsWithProgress_data();
    void uploadsWithProgress();
    void wholeFileTransfers_data() { serverRows(); }
    void wholeFileTransfers();
    void downloadRefusesAnExistingFile_data() { serverRows(); }
    void downloadRefusesAnExistingFile();
    void downloadBufWithProgress_data() { serverRows(); }
    void downloadBufWithProgress();
    void missingRemoteFileShowsTheServerAnswer_data() { serverRows(); }
    void missingRemoteFileShowsTheServerAnswer();
    void entryListedUnderARelativeFolderStillDownloads_data() { serverRows(); }
    void entryListedUnderARelativeFolderStillDownloads();

    void serverCommands_data() { serverRows(); }
    void serverCommands();
    void removeDeletesOnTheServer_data() { serverRows(); }
    void removeDeletesOnTheServer();
    void namesCannotSmuggleCommands_data() { serverRows(); }
    void namesCannotSmuggleCommands();

    void passiveMode_data() { serverRows(); }
    void passiveMode();
    void modeOnTheWire_data();
    void modeOnTheWire();
    void downloadTakesTheUmask_data();
    void downloadTakesTheUmask();

    void serverDroppedDuringDownload();
    void serverDroppedDuringUpload();
    void stalledServerTimesOut();
    void secondCallDuringATransferIsRefused();
    void sessionDroppedDuringATransfer();
    void settingsFromTheDataFolder();
    void downloadMustMatchTheListedSize_data();
    void downloadMustMatchTheListedSize();
    void deadlines_data();
    void deadlines();
    void slowTransferEndsAtItsDeadline();

private:
    void serverRows();
    FtpTestServer& server();
    std::unique_ptr<CFTP> login(FtpTestServer& s, bool passive = false);

    std::unique_ptr<FtpTestServer> m_vsftpd;
    std::unique_ptr<FtpTestServer> m_pyftpdlib;
    QTemporaryDir m_local;
    // Number of times the connection-drop callback set in init has run during the current test.
    int m_drops = 0;
    // The messages as the update window shows them.
    SegnalazioniFinestra m_segnalazioni{nullptr};
};

void TestFtpClient::initTestCase()
{
    // The client reports messages through this window, which exists only for the tests.
    setSegnalazioni(&m_segnalazioni);
    // Message boxes answer themselves and are recorded instead of waiting for a click.
    MessageBox::autoAnswer(true);
    m_vsftpd = std::make_unique<FtpTestServer>(FtpTestServer::Vsftpd);
    // If either server fails to start, its error text is printed and the suite stops here.
    QVERIFY2(m_vsftpd->start(), qPrintable(m_vsftpd->error()));
    m_pyftpdlib = std::make_unique<FtpTestServer>(FtpTestServer::Pyftpdlib);
    QVERIFY2(m_pyftpdlib->start(), qPrintable(m_pyftpdlib->error()));
    QVERIFY(m_local.isValid());
}

void TestFtpClient::cleanupTestCase()
{
    // Destroying the servers stops their process groups.
    m_vsftpd.reset();
    m_pyftpdlib.reset();
}

void TestFtpClient::init()
{
    // Each test compares texts() and m_drops starting from nothing.
    MessageBox::clearHistory();
    m_drops = 0;
    // The client calls this each time it drops a connection; counting the calls lets tests assert
    // how many drops happened.
    setInterrompiConnessione([this] { ++m_drops; });
    // Each test starts from empty folders on both sides.
    for (const QString& dir : {m_vsftpd->root(), m_pyftpdlib->root(), m_local.path()}) {
        // Only the contents are removed: the served roots must keep existing, along with the
        // permissions start() gave them.
        for (const QString& name : folderContents(dir)) {
            const QString path = dir + u'/' + name;
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    }
}

// Clears the callback, so a client used after the test cannot reach this object's counter.
void TestFtpClient::cleanup() { setInterrompiConnessione({}); }

void TestFtpClient::serverRows()
{
    // One row per server, each carrying the "kind" column that server() reads.
    QTest::addColumn<int>("kind");
    QTest::newRow("vsftpd") << int(FtpTestServer::Vsftpd);
    QTest::newRow("pyftpdlib") << int(FtpTestServer::Pyftpdlib);
}

FtpTestServer& TestFtpClient::server()
{
    // Reads "kind" from the current data row, so only tests whose data slot adds that column may
    // call this.
    QFETCH(int, kind);
    return kind == FtpTestServer::Vsftpd ? *m_vsftpd : *m_pyftpdlib;
}

// Short time-outs (3 s to connect, 5 s of silence) keep a failing test from hanging. Returns null
// when Login fails; the initial folder Login reports is discarded.
std::unique_ptr<CFTP> TestFtpClient::login(FtpTestServer& s, bool passive)
{
    auto ftp = std::make_unique<CFTP>();
    FtpSettings settings;
    settings.passive = passive;
    settings.connectTimeoutMs = 3000;
    settings.stallTimeoutSeconds = 5;
    ftp->setSettings(settings);
    ftp->Port = s.port();
    QString initial;
    if (!ftp->Login(QStringLiteral("127.0.0.1"), s.user(), s.password(), initial))
        return {};
    return ftp;
}

void TestFtpClient::logsIn()
{
    FtpTestServer& s = server();
    auto ftp = std::make_unique<CFTP>();
    // A fresh client already has its internet handle and reads as connected, but has no session
    // until Login.
    QVERIFY(ftp->hInternet());
    QVERIFY(ftp->Connected());
    QVERIFY(!ftp->hSession());
    ftp->Port = s.port();
    QString initial;
    QVERIFY(ftp->Login(QStringLiteral("127.0.0.1"), s.user(), s.password(), initial));
    QCOMPARE(initial, QStringLiteral("\\"));   // a Windows root no server here takes: ignored
    QVERIFY(ftp->hSession());
    QCOMPARE(ftp->Server, QStringLiteral("127.0.0.1"));
    QCOMPARE(ftp->CurrentDirectory(), s.remote(QStringLiteral("/")));
    // A second Login with empty arguments keeps the properties and starts where the session was.
    makeDir(s.root() + QStringLiteral("/ordivo"));
    ftp->ChangeDirectory(QStringLiteral("ordivo"));
    QString again;
    // Empty host, user and password reuse the values from the first Login.
    QVERIFY(ftp->Login({}, {}, {}, again));
    QCOMPARE(again, s.remote(QStringLiteral("/ordivo")));
    QCOMPARE(ftp->CurrentDirectory(), s.remote(QStringLiteral("/ordivo")));
    QCOMPARE(texts(), QStringList());
}

void TestFtpClient::refusedLogins_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // pyftpdlib answers a wrong password and an unknown account with the same message.
    QTest::newRow("pyftpdlib wrong password") << int(FtpTestServer::Pyftpdlib) << "agent" << "wrong"
                                              << "Password errata. [12014]";
    QTest::newRow("pyftpdlib unknown account") << int(FtpTestServer::Pyftpdlib) << "nobody" << "x"
                                               << "Password errata. [12014]";
    // vsftpd serving anonymous only turns any other name down at once.
    QTest::newRow("vsftpd named account") << int(FtpTestServer::Vsftpd) << "ujwdelpch" << "kel-vontra"
                                          << "Utente sconosciuto. [12013]";
    // A line break would end USER or PASS and send a command of its own: refused before sending.
    QTest::newRow("pyftpdlib CR LF in the user name") << int(FtpTestServer::Pyftpdlib) << "agent\r\nDELE keep.txt"
                                                      << "kel-vontra" << "Utente sconosciuto. [12013]";
    // A line break in the password is refused with the password message, not the user-name one.
    QTest::newRow("pyftpdlib LF in the password") << int(FtpTestServer::Pyftpdlib) << "agent"
                                                  << "kel-vontra\nDELE keep.txt" << "Password errata. [12014]";
    QTest::newRow("vsftpd CR in the user name") << int(FtpTestServer::Vsftpd) << "anonymous\rDELE keep.txt" << ""
                                                << "Utente sconosciuto. [12013]";
}

void TestFtpClient::refusedLogins()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    FtpTestServer& s = server();
    // keep.txt is the target of the smuggled DELE; it must still exist afterwards, and the command
    // log must show no DELE reached the server.
    QVERIFY(writeFile(s.root() + QStringLiteral("/keep.txt"), "k"));
    s.clearCommands();
    CFTP ftp;
    ftp.Port = s.port();
    QString initial;
    QVERIFY(!ftp.Login(QStringLiteral("127.0.0.1"), user, password, initial));
    QVERIFY(!ftp.hSession());
    QCOMPARE(texts(), QStringList{message});
    QCOMPARE(MessageBox::history().first().icon, MessageBox::Warning);
    // A refused login drops the connection exactly once.
    QCOMPARE(m_drops, 1);
    QVERIFY(QFile::exists(s.root() + QStringLiteral("/keep.txt")));
    QVERIFY(!s.commands().contains(QStringLiteral("DELE")));
}

void TestFtpClient::unreachableServers_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("message");
    // A 64-letter label cannot be put into a DNS query, so the resolver fails at once without
    // asking any name server: the answer does not depend on the network being there.
    QTest::newRow("unknown host") << QString(64, QLatin1Char('x')) + QStringLiteral(".invalid") << 21
                                  << "Server non trovato. [12007]";
    // closedPort runs when the rows are built, so the port is fixed before the test body starts.
    QTest::newRow("closed port") << "127.0.0.1" << FtpTestServer::closedPort() << "Server non trovato.  [12029]";
}

void TestFtpClient::unreachableServers()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, message);
    CFTP ftp;
    FtpSettings settings;
    settings.connectTimeoutMs = 3000;
    ftp.setSettings(settings);
    ftp.Port = port;
    QElapsedTimer clock;
    clock.start();
    // A throwaway string receives the initial folder, which this test does not use.
    QVERIFY(!ftp.Login(host, QStringLiteral("ujwdelpch"), QStringLiteral("kel-vontra"), *std::make_unique<QString>()));
    // With a 3 s connect time-out, both failures must end well within 10 s.
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(texts(), QStringList{message});
    QCOMPARE(m_drops, 1);
}

void TestFtpClient::listsWithoutDotEntries()
{
    FtpTestServer& s = server();
    QVERIFY(writeFile(s.root() + QStringLiteral("/a.txt"), "abc"));
    QVERIFY(writeFile(s.root() + QStringLiteral("/.hidden"), "x"));
    QVERIFY(writeFile(s.root() + QStringLiteral("/Anagrafica mese.mdb"), QByteArray(2000, 'm')));
    QVERIFY(makeDir(s.root() + QStringLiteral("/sub")));
    QVERIFY(writeFile(s.root() + QStringLiteral("/sub/inner.cab"), "12345"));
    QVERIFY(writeFile(s.root() + QStringLiteral("/locked.mdb"), "r"));
    // Read-only for everyone, so it shows up differently from a.txt in the vsftpd listing.
    QFile::setPermissions(s.root() + QStringLiteral("/locked.mdb"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    auto ftp = login(s);
    QVERIFY(ftp);
    int found = 0, finished = 0;
    // The lambdas capture the counters by reference, and the client outlives no part of this test.
    connect(ftp.get(), &CFTP::EntryFound, this, [&](bool&) { ++found; });
    connect(ftp.get(), &CFTP::ListingFinished, this, [&] { ++finished; });
    ftp->ChangeDirectory(s.remote(QStringLiteral("/")));
    QCOMPARE(finished, 1);
    // Only a lower bound on the signals is checked; the names list below checks exactly which
    // entries were kept.
    QVERIFY(found >= 4);

    QStringList names;
    for (const auto& f : ftp->Files())
        names << f->Name;
    names.sort();
    // The dot entries and ".hidden" are left out of the listing.
    QCOMPARE(names, QStringList({"Anagrafica mese.mdb", "a.txt", "locked.mdb", "sub"}));

    const auto a = ftp->Files().Item(QStringLiteral("a.txt"));
    QVERIFY(a);
    QCOMPARE(a->FileSize, qint64(3));
    QCOMPARE(a->FileAttributes, 128);
    QVERIFY(!a->IsDirectory());
    QCOMPARE(a->Path, s.remote(QStringLiteral("/")));
    QCOMPARE(a->hSession, ftp->hSession());
    // A name that already fits the short form gets no DOSName; "Anagrafica mese.mdb" below does
    // get one.
    QCOMPARE(a->DOSName, QString());
    // The listing time is the file's time, shown in local time; LIST gives minutes only.
    const QDateTime mtime = QFileInfo(s.root() + QStringLiteral("/a.txt")).lastModified();
    // Only the first 16 characters, down to the minute, are compared; the seconds that follow must
    // still parse.
    QCOMPARE(a->LastWriteTime.left(16), mtime.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    QVERIFY(QDateTime::fromString(a->LastWriteTime, QStringLiteral("dd/MM/yyyy HH:mm:ss")).isValid());
    QCOMPARE(a->CreationTime, a->LastWriteTime);
    QCOMPARE(a->LastAccessTime, a->LastWriteTime);

    const auto sub = ftp->Files().Item(QStringLiteral("sub"));
    QVERIFY(sub);
    QCOMPARE(sub->FileAttributes, 16);
    QVERIFY(sub->IsDirectory());
    QCOMPARE(ftp->Files().Item(QStringLiteral("Anagrafica mese.mdb"))->DOSName, QStringLiteral("ANAGRA~1.MDB"));
    QCOMPARE(ftp->Files().Item(QStringLiteral("Anagrafica mese.mdb"))->FileSize, qint64(2000));
    if (s.kind() == FtpTestServer::Vsftpd) {
        // LIST shows the permission bits; the MLSD of pyftpdlib tells the account's rights instead.
        QCOMPARE(ftp->Files().Item(QStringLiteral("locked.mdb"))->FileAttributes, 1);
    }

    // A folder asked with a final "/" is listed without it.
    ftp->ChangeDirectory(QStringLiteral("sub/"));
    QCOMPARE(ftp->Files().Count(), 1);
    // Items are numbered from 1; with a single entry, index 1 is that entry.
    const auto inner = ftp->Files().Item(1);
    QCOMPARE(inner->Name, QStringLiteral("inner.cab"));
    // The entry keeps the folder as it was asked for, without the trailing "/", rather than the
    // full server path.
    QCOMPARE(inner->Path, QStringLiteral("sub"));
    QCOMPARE(inner->FileSize, qint64(5));
    QCOMPARE(ftp->CurrentDirectory(), s.remote(QStringLiteral("/sub")));

    // A folder that does not exist leaves the session where it was.
    ftp->ChangeDirectory(QStringLiteral("nowhere"));
    QCOMPARE(ftp->CurrentDirectory(), s.remote(QStringLiteral("/sub")));
    QCOMPARE(ftp->Files().Count(), 1);

    // An empty folder: nothing listed, nothing shown.
    QVERIFY(makeDir(s.root() + QStringLiteral("/sub/empty")));
    ftp->ChangeDirectory(QStringLiteral("empty"));
    QCOMPARE(ftp->Files().Count(), 0);
    QCOMPARE(texts(), QStringList());
}

void TestFtpClient::listingStopsWhenCancelled()
{
    FtpTestServer& s = server();
    for (int i = 0; i < 5; ++i)
        QVERIFY(writeFile(s.root() + QStringLiteral("/f%1").arg(i), "x"));
    auto ftp = login(s);
    QVERIFY(ftp);
    int found = 0, finished = 0;
    // Setting the flag on the second entry must stop the listing: no third signal arrives, and
    // ListingFinished is still emitted once.
    connect(ftp.get(), &CFTP::EntryFound, this, [&](bool& cancel) { cancel = ++found == 2; });
    connect(ftp.get(), &CFTP::ListingFinished, this, [&] { ++finished; });
    ftp->ChangeDirectory(s.remote(QStringLiteral("/")));
    QCOMPARE(found, 2);
    QCOMPARE(finished, 1);
    // The entry that asked to cancel may or may not have been kept, hence at most two entries.
    QVERIFY(ftp->Files().Count() <= 2);
}

void TestFtpClient::findBeforeAndAfterRefresh()
{
    FtpTestServer& s = server();
    QVERIFY(makeDir(s.root() + QStringLiteral("/ordivo")));
    QVERIFY(writeFile(s.root() + QStringLiteral("/ordivo/old.mdb"), "1"));
    auto ftp = login(s);
    QVERIFY(ftp);
    ftp->ChangeDirectory(QStringLiteral("ordivo/"));
    CFiles& files = ftp->Files();
    QVERIFY(files.Find(QStringLiteral("old.mdb")));
    QVERIFY(!files.Find(QStringLiteral("AB.cab")));
    // Find by number is 1-based as well: 0 and 2 are out of range with one entry.
    QVERIFY(!files.Find(0));
    QVERIFY(!files.Find(2));
    QVERIFY(files.Find(1));
    QVERIFY(!files.Item(QStringLiteral("AB.cab")));

    const auto kept = files.Item(QStringLiteral("old.mdb"));
    QVERIFY(writeFile(s.root() + QStringLiteral("/ordivo/AB.cab"), "cab"));
    // A file added on the server is not visible until Refresh lists the folder again.
    QVERIFY(!files.Find(QStringLiteral("AB.cab")));
    ftp->Refresh();
    QVERIFY(ftp->Files().Find(QStringLiteral("AB.cab")));
    // The code as the agent typed it finds the file the server holds in capitals.
    QVERIFY(ftp->Files().Find(QStringLiteral("ab.CAB")));
    // old.mdb and AB.cab; lookups by name ignore case.
    QCOMPARE(ftp->Files().Count(), 2);
    QCOMPARE(ftp->Files().Item(QStringLiteral("ab.cab"))->Path, s.remote(QStringLiteral("/ordivo")));
    // An entry taken before the refresh is still usable.
    QCOMPARE(kept->Name, QStringLiteral("old.mdb"));
    QCOMPARE(texts(), QStringList());
}

void TestFtpClient::uploadsWithProgress_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    for (int kind : {int(FtpTestServer::Vsftpd), int(FtpTestServer::Pyftpdlib)}) {
        const char* name = kind == FtpTestServer::Vsftpd ? "vsftpd" : "pyftpdlib";
        // Sizes are 0, exactly one 30000-byte chunk, and 5 MiB, which takes many chunks.
        QTest::addRow("%s empty", name) << kind << 0;
        QTest::addRow("%s one chunk", name) << kind << 30000;
        QTest::addRow("%s 5 MiB", name) << kind << 5 * 1024 * 1024;
    }
}

void TestFtpClient::uploadsWithProgress()
{
    QFETCH(int, size);
    FtpTestServer& s = server();
    QVERIFY(makeDir(s.root() + QStringLiteral("/ordivo")));
    const QByteArray data = randomBytes(size, 7);
    const QString local = m_local.path() + QStringLiteral("/AB05311200.cab");
    QVERIFY(writeFile(local, data));

    auto ftp = login(s);
    QVERIFY(ftp);
    QList<Progress> calls;
    ftp->setRefreshSize([&](qint64 b, qint64 t, double sec) { calls.append({b, t, sec}); });
    // The target of an upload is made by hand, as the update run does.
    CFile target;
    // A path relative to the session's starting folder, with a trailing "/".
    target.Path = QStringLiteral("ordivo/");
    target.Name = QStringLiteral("AB05311200.cab");
    target.hSession = ftp->hSession();
    QVERIFY(target.UploadBuf(local, FTP_TRANSFER_TYPE_BINARY));

    // The upload went into the folder made on the server side; the bytes must match exactly.
    QCOMPARE(readFile(s.root() + QStringLiteral("/ordivo/AB05311200.cab")), data);
    QVERIFY(!calls.isEmpty());
    // Each step moves by at most one 30000-byte chunk; the last call says 100 %.
    qint64 previous = 0;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        QCOMPARE(calls[i].total, qint64(size));
        QVERIFY(calls[i].bytes >= previous);
        QVERIFY(calls[i].bytes - previous <= 30000);
        QVERIFY(calls[i].seconds >= 0);
        previous = calls[i].bytes;
    }
    // The last call reports the full size, even for an empty file.
    QCOMPARE(calls.last().bytes, qint64(size));
    if (size == 0)
        QCOMPARE(calls.size(), qsizetype(1));
    if (size == 5 * 1024 * 1024)
        QVERIFY(calls.size() >= size / 30000);
    QCOMPARE(texts(), QStringList());
}

void TestFtpClient::wholeFileTransfers()
{
    FtpTestServer& s = server();
    const QByteArray data = randomBytes(100000, 3);
    const QString local = m_local.path() + QStringLiteral("/up.bin");
    QVERIFY(writeFile(local, data));
    auto ftp = login(s);
    QVERIFY(ftp);
    CFile up;
    up.Path = s.remote(QStringLiteral("/"));
    up.Name = QStringLiteral("whole.bin");
    up.hSession = ftp->hSession();
    QVERIFY(up.Upload(local, FTP_TRANSFER_TYPE_BINARY));
    QCOMPARE(readFile(s.root() + QStringLiteral("/whole.bin")), data);

    // Upload reports nothing: a missing local file is only a false result.
    QVERIFY(!up.Upload(m_local.path() + QStringLiteral("/missing.bin"), FTP_TRANSFER_TYPE_BINARY));
    // The failure is left in the last-error value and no message is shown.
    QCOMPARE(GetLastError(), ERROR_FILE_NOT_FOUND);

    ftp->ChangeDirectory(s.remote(QStringLiteral("/")));
    const auto entry = ftp->Files().Item(QStringLiteral("whole.bin"));
    QVERIFY(entry);
    const QString out = m_local.path() + QStringLiteral("/down.bin");
    // DownLoad takes a local file that does not exist yet; the next test covers one that does.
    QVERIFY(entry->DownLoad(out, FTP_TRANSFER_TYPE_BINARY));
    QCOMPARE(readFile(out), data);
    QCOMPARE(texts(), QStringList());
}

void TestFtpClient::downloadRefusesAnExistingFile()
{
    FtpTestServer& s = server();
    QVERIFY(writeFile(s.root() + QStringLiteral("/AB.cab"), "new content"));
    const QString out = m_local.path() + QStringLiteral("/AB.cab");
    QVERIFY(writeFile(out, "old content"));
    auto ftp = login(s);
    QVERIFY(ftp);
    ftp->ChangeDirectory(s.remote(QStringLiteral("/")));
    const auto entry = ftp->Files().Item(QStringLiteral("AB.cab"));
    QVERIFY(entry);
    // DownLoad will not replace a local file: it fails, leaves the old content and shows a
    // message.
    QVERIFY(!entry->DownLoad(out, FTP_TRANSFER_TYPE_BINARY));
    QCOMPARE(GetLastError(), ERROR_FILE_EXISTS);
    QCOMPARE(texts(), QStringList{"Errore durante l'operazione.  [80]"});
    QCOMPARE(readFile(out), QByteArray("old content"));
    QCOMPARE(folderContents(m_local.path()), QStringList{"AB.cab"});
}

void TestFtpClient::downloadBufWithProgress()
{
    FtpTestServer& s = server();
    // 17 bytes past 5 MiB, so the last chunk is a partial one.
    const QByteArray data = randomBytes(5 * 1024 * 1024 + 17, 11);
    QVERIFY(writeFile(s.root() + QStringLiteral("/AB.cab"), data));
    const QString out = m_local.path() + QStringLiteral("/AB.cab");
    // Unlike DownLoad, DownLoadBuf replaces the stale local copy.
    QVERIFY(writeFile(out, "stale copy from last week"));
    auto ftp = login(s);
    QVERIFY(ftp);
    QList<Progress> calls;
    ftp->setRefreshSize([&](qint64 b, qint64 t, double sec) { calls.append({b, t, sec}); });
    ftp->ChangeDirectory(s.remote(QStringLiteral("/")));
    const auto entry = ftp->Files().Item(QStringLiteral("AB.cab"));
    QVERIFY(entry);
    QCOMPARE(entry->FileSize, qint64(data.size()));
    QVERIFY(entry->DownLoadBuf(out, FTP_TRANSFER_TYPE_BINARY));
    QCOMPARE(readFile(out), data);
    QVERIFY(calls.size() > 1);
    qint64 previous = 0;
    for (const Progress& p : calls) {
        // Each report must be strictly greater than the one before, so no call repeats a count.
        QVERIFY(p.bytes > previous);
        QCOMPARE(p.total, qint64(data.size()));
        previous = p.bytes;
    }
    QCOMPARE(calls.last().bytes, qint64(data.size()));
    // Only the final file remains in the folder, with no leftover working file beside it.
    QCOMPARE(folderContents(m_local.path()), QStringList{"AB.cab"});
    QCOMPARE(texts(), QStringList());
}

void TestFtpClient::missingRemoteFileShowsTheServerAnswer()
{
    FtpTestServer& s = server();
    const QString out = m_local.path() + QStringLiteral("/AB.cab");
    QVERIFY(writeFile(out, "keep me"));
    auto ftp = login(s);
    QVERIFY(ftp);
    CFile missing;
    missing.Path = s.remote(QStringLiteral("/"));
    missing.Name = QStringLiteral("AB.cab");
    missing.hSession = ftp->hSession();
    // The remote file was never made; the entry is built by hand, with no listing behind it.
    QVERIFY(!missing.DownLoadBuf(out, FTP_TRANSFER_TYPE_BINARY));
    QCOMPARE(GetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
    const QStringList shown = texts();
    // Two boxes: first the server's 550 reply, then a warning.
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown[0].startsWith(QStringLiteral(" 550 ")), qPrintable(shown[0]));
    QCOMPARE(MessageBox::history()[0].title, QStringLiteral("Vazuzorov Client"));
    QCOMPARE(MessageBox::history()[1].title, QStringLiteral("Attenzione."));
    QCOMPARE(readFile(out), QByteArray("keep me"));
    QCOMPARE(folderContents(m_local.path()), QStringList{"AB.cab"});
    // A refused command does not count as a dropped connection.
    QCOMPARE(m_drops, 0);
    // The session is still good afterwards.
    QCOMPARE(ftp->CurrentDirectory(), s.remote(QStringLiteral("/")));
}

void TestFtpClient::entryListedUnderARelativeFolderStillDownloads()
{
    // Listed as "ordivo/", then the session moves on: the entry still names /ordivo/AB.cab.
    FtpTestServer& s = server();
    // The decoy ordivo/ordivo/AB.cab holds "wrong". After ChangeDirectory the session sits in
    // /ordivo, so resolving the entry's Path "ordivo" from there would fetch the decoy.
    QVERIFY(makeDir(s.root() + QStringLiteral("/ordivo/ordivo")));
    QVERIFY(writeFile(s.root() + QStringLiteral("/ordivo/AB.cab"), "right"));
    QVERIFY(writeFile(s.root() + QStringLiteral("/ordivo/ordivo/AB.cab"), "wrong"));
    auto ftp = login(s);
    QVERIFY(ftp);
    ftp->ChangeDirectory(QStringLiteral("ordivo/"));
    const auto entry = ftp->Files().Item(QStringLiteral("AB.cab"));
    QVERIFY(entry);
    QCOMPARE(entry->Path, QStringLiteral("ordivo"));
    const QString out = m_local.path() + QStringLiteral("/AB.cab");
    QVERIFY(entry->DownLoadBuf(out, FTP_TRANSFER_TYPE_BINARY));
    QCOMPARE(readFile(out), QByteArray("right"));
}

void TestFtpClient::serverCommands()
{
    FtpTestServer& s = server();
    QVERIFY(writeFile(s.root() + QStringLiteral("/a.txt"), "abc"));
    auto ftp = login(s);
    QVERIFY(ftp);
    QVERIFY(ftp->CreateDirectory(QStringLiteral("ordivo")));
    QVERIFY(QFileInfo(s.root() + QStringLiteral("/ordivo")).isDir());
    // Making a folder that already exists fails.
    QVERIFY(!ftp->CreateDirectory(QStringLiteral("ordivo")));
    QVERIFY(ftp->RenameFile(QStringLiteral("a.txt"), QStringLiteral("ordivo/b c.txt")));
    QCOMPARE(readFile(s.root() + QStringLiteral("/ordivo/b c.txt")), QByteArray("abc"));
    QVERIFY(!QFile::exists(s.root() + QStringLiteral("/a.txt")));
    // a.txt is already gone, so renaming it fails.
    QVERIFY(!ftp->RenameFile(QStringLiteral("a.txt"), QStringLiteral("z.txt")));
    // Names are relative to the current folder.
    ftp->ChangeDirectory(QStringLiteral("ordivo"));
    QVERIFY(ftp->DeleteFile(QStringLiteral("b c.txt")));
    QVERIFY(!QFile::exists(s.root() + QStringLiteral("/ordivo/b c.txt")));
    QVERIFY(!ftp->DeleteFile(QStringLiteral("b c.txt")));
    // Each server gets the full path as it names the folder.
    QVERIFY(!ftp->RemoveDirectory(s.remote(QStringLiteral("/nothing"))));
    // The folder is empty again after the delete above, so the server can remove it.
    QVERIFY(ftp->RemoveDirectory(s.remote(QStringLiteral("/ordivo"))));
    QVERIFY(!QFileInfo::exists(s.root() + QStringLiteral("/ordivo")));
    // None of these shows anything, failures included.
    QCOMPARE(texts(), QStringList());
}

void TestFtpClient::removeDeletesOnTheServer()
{
    FtpTestServer& s = server();
    QVERIFY(writeFile(s.root() + QStringLiteral("/AB.mdb"), "m"));
    QVERIFY(writeFile(s.root() + QStringLiteral("/AB.cab"), "c"));
    QVERIFY(makeDir(s.root() + QStringLiteral("/old")));
    QVERIFY(makeDir(s.root() + QStringLiteral("/full")));
    QVERIFY(writeFile(s.root() + QStringLiteral("/full/x"), "x"));
    auto ftp = login(s);
    QVERIFY(ftp);
    ftp->ChangeDirectory(s.remote(QStringLiteral("/")));
    CFiles& files = ftp->Files();
    // AB.mdb, AB.cab, old and full.
    QCOMPARE(files.Count(), 4);
    // Lookup ignores case, and a successful removal deletes on the server and drops the entry from
    // the list.
    QVERIFY(files.Remove(QStringLiteral("ab.MDB")));
    QVERIFY(!QFile::exists(s.root() + QStringLiteral("/AB.mdb")));
    QVERIFY(!files.Find(QStringLiteral("AB.mdb")));
    QVERIFY(files.Remove(QStringLiteral("old")));
    QVERIFY(!QFileInfo::exists(s.root() + QStringLiteral("/old")));
    // A folder the server will not remove stays listed.
    QVERIFY(!files.Remove(QStringLiteral("full")));
    QVERIFY(files.Find(QStringLiteral("full")));
    QVERIFY(!files.Remove(QStringLiteral("not-there")));
    // Gone on the server behind our back: the entry stays until a refresh.
    QFile::remove(s.root() + QStringLiteral("/AB.cab"));
    QVERIFY(!files.Remove(QStringLiteral("AB.cab")));
    QVERIFY(files.Find(QStringLiteral("AB.cab")));
    // AB.cab and full remain after two removals.
    QCOMPARE(files.Count(), 2);
    // Clear touches nothing on the server.
    files.Clear();
    QCOMPARE(files.Count(), 0);
    QVERIFY(QFile::exists(s.root() + QStringLiteral("/full/x")));
    QCOMPARE(texts(), QStringList());
}

void TestFtpClient::namesCannotSmuggleCommands()
{
    FtpTestServer& s = server();
    QVERIFY(writeFile(s.root() + QStringLiteral("/keep.txt"), "k"));
    auto ftp = login(s);
    QVERIFY(ftp);
    // Each call carries a line break that would add a DELE if it were sent as is; each must fail.
    QVERIFY(!ftp->DeleteFile(QStringLiteral("none\r\nDELE keep.txt")));
    QVERIFY(!ftp->CreateDirectory(QStringLiteral("x\nDELE keep.txt")));
    QVERIFY(!ftp->RenameFile(QStringLiteral("keep.txt"), QStringLiteral("y\r\nDELE keep.txt")));
    CFile bad;
    bad.Path = s.remote(QStringLiteral("/"));
    bad.Name = QStringLiteral("a\r\nDELE keep.txt");
    bad.hSession = ftp->hSession();
    QVERIFY(!bad.DownLoadBuf(m_local.path() + QStringLiteral("/bad"), FTP_TRANSFER_TYPE_BINARY));
    QVERIFY(QFile::exists(s.root() + QStringLiteral("/keep.txt")));
    // The refused download leaves nothing in the local folder, not even an empty file.
    QCOMPARE(folderContents(m_local.path()), QStringList());
}

void TestFtpClient::passiveMode()
{
    FtpTestServer& s = server();
    QVERIFY(writeFile(s.root() + QStringLiteral("/p.bin"), "passive"));
    auto ftp = login(s, true);
    QVERIFY(ftp);
    // The settings passed at login are kept on the client.
    QVERIFY(ftp->settings().passive);
    ftp->ChangeDirectory(s.remote(QStringLiteral("/")));
    const auto entry = ftp->Files().Item(QStringLiteral("p.bin"));
    QVERIFY(entry);
    const QString out = m_local.path() + QStringLiteral("/p.bin");
    QVERIFY(entry->DownLoadBuf(out, FTP_TRANSFER_TYPE_BINARY));
    QCOMPARE(readFile(out), QByteArray("passive"));
    QCOMPARE(texts(), QStringList());
}

void TestFtpClient::modeOnTheWire_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("passive");
    for (const bool passive : {false, true}) {
        const char* mode = passive ? "passive" : "active";
        QTest::addRow("vsftpd %s", mode) << int(FtpTestServer::Vsftpd) << passive;
        QTest::addRow("pyftpdlib %s", mode) << int(FtpTestServer::Pyftpdlib) << passive;
    }
}

// The server notes every command: active mode opens data connections with PORT or EPRT and
// never asks for PASV or EPSV; passive mode the other way round.
void TestFtpClient::modeOnTheWire()
{
    QFETCH(bool, passive);
    FtpTestServer& s = server();
    QVERIFY(writeFile(s.root() + QStringLiteral("/w.bin"), "wire"));
    // Clearing the log just before login limits the verbs to this session.
    s.clearCommands();
    auto ftp = login(s, passive);
    QVERIFY(ftp);
    ftp->ChangeDirectory(s.remote(QStringLiteral("/")));
    const auto entry = ftp->Files().Item(QStringLiteral("w.bin"));
    QVERIFY(entry);
    QVERIFY(entry->DownLoadBuf(m_local.path() + QStringLiteral("/w.bin"), FTP_TRANSFER_TYPE_BINARY));
    CFile up;
    up.Path = s.remote(QStringLiteral("/"));
    up.Name = QStringLiteral("up.bin");
    up.hSession = ftp->hSession();
    QVERIFY(up.UploadBuf(m_local.path() + QStringLiteral("/w.bin"), FTP_TRANSFER_TYPE_BINARY));
    // Ending the session before reading the log.
    ftp.reset();

    QStringList commands;
    // QTRY_VERIFY keeps polling because the server may write its log after the client has
    // finished; the STOR of the upload is the last data command.
    QTRY_VERIFY((commands = s.commands()).contains(QStringLiteral("STOR")));
    // Adds up how often any of the given verbs appears.
    const auto count = [&commands](std::initializer_list<const char*> verbs) {
        qsizetype n = 0;
        for (const char* v : verbs)
            n += commands.count(QString::fromLatin1(v));
        return n;
    };
    const qsizetype active = count({"PORT", "EPRT"});
    const qsizetype pasv = count({"PASV", "EPSV"});
    // One data connection each for the listing, the download and the upload.
    if (passive) {
        QVERIFY2(pasv >= 3 && active == 0, qPrintable(commands.join(u' ')));
    } else {
        QVERIFY2(active >= 3 && pasv == 0, qPrintable(commands.join(u' ')));
    }
    QCOMPARE(texts(), QStringList());
}

void TestFtpClient::downloadTakesTheUmask_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    // Only pyftpdlib rows. The expected mode is 0666 without the mask bits: 0666 & ~022 = 0644,
    // and 0666 & ~077 = 0600.
    QTest::newRow("022") << int(FtpTestServer::Pyftpdlib) << 022 << 0644;
    QTest::newRow("077") << int(FtpTestServer::Pyftpdlib) << 077 << 0600;
    QTest::newRow("002") << int(FtpTestServer::Pyftpdlib) << 002 << 0664;
}

// A downloaded file gets the permissions of any new file, and the process's mask stays as it was.
void TestFtpClient::downloadTakesTheUmask()
{
    QFETCH(int, mask);
    QFETCH(int, mode);
    FtpTestServer& s = server();
    QVERIFY(writeFile(s.root() + QStringLiteral("/m.bin"), "mask"));
    auto ftp = login(s);
    QVERIFY(ftp);
    ftp->ChangeDirectory(s.remote(QStringLiteral("/")));
    const auto entry = ftp->Files().Item(QStringLiteral("m.bin"));
    QVERIFY(entry);
    // umask returns the old mask; it is restored right after the download.
    const mode_t before = ::umask(mode_t(mask));
    const QString out = m_local.path() + QStringLiteral("/m.bin");
    const bool ok = entry->DownLoadBuf(out, FTP_TRANSFER_TYPE_BINARY);
    // Restoring returns the mask that was in force during the download; equal to the mask set
    // means the download left it untouched.
    const mode_t during = ::umask(before);
    QVERIFY(ok);
    QCOMPARE(int(during), mask);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(out).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), mode);
}

void TestFtpClient::serverDroppedDuringDownload()
{
    FtpTestServer slow(FtpTestServer::Pyftpdlib);
    // At 256 KiB/s the 4 MiB file takes about 16 s, so the first progress report arrives long
    // before the end.
    QVERIFY2(slow.start(256 * 1024), qPrintable(slow.error()));
    QVERIFY(writeFile(slow.root() + QStringLiteral("/AB.cab"), randomBytes(4 * 1024 * 1024, 5)));
    const QString out = m_local.path() + QStringLiteral("/AB.cab");
    QVERIFY(writeFile(out, "previous master data"));
    auto ftp = login(slow);
    QVERIFY(ftp);
    // Kills the server at the first progress report.
    ftp->setRefreshSize([&](qint64, qint64, double) { slow.kill(); });
    ftp->ChangeDirectory(slow.remote(QStringLiteral("/")));
    const auto entry = ftp->Files().Item(QStringLiteral("AB.cab"));
    QVERIFY(entry);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!entry->DownLoadBuf(out, FTP_TRANSFER_TYPE_BINARY));
    // Under 15 s: the drop is noticed well before the throttled transfer could have ended.
    QVERIFY(clock.elapsed() < 15000);
    // The previous local copy survives a failed download.
    QCOMPARE(readFile(out), QByteArray("previous master data"));
    QCOMPARE(folderContents(m_local.path()), QStringList{"AB.cab"});
    QCOMPARE(MessageBox::history().size(), qsizetype(1));
    // Only the start of the message is fixed; the rest of the code may vary.
    QVERIFY2(texts().first().startsWith(QStringLiteral("Connessione interrrotta  [1203")), qPrintable(texts().first()));
}

void TestFtpClient::serverDroppedDuringUpload()
{
    FtpTestServer slow(FtpTestServer::Pyftpdlib);
    QVERIFY2(slow.start(256 * 1024), qPrintable(slow.error()));
    const QString local = m_local.path() + QStringLiteral("/out.cab");
    QVERIFY(writeFile(local, randomBytes(8 * 1024 * 1024, 6)));
    auto ftp = login(slow);
    QVERIFY(ftp);
    int calls = 0;
    ftp->setRefreshSize([&](qint64, qint64, double) {
        // Killed on the second report, once the upload is under way.
        if (++calls == 2)
            slow.kill();
    });
    CFile target;
    target.Path = slow.remote(QStringLiteral("/"));
    target.Name = QStringLiteral("out.cab");
    target.hSession = ftp->hSession();
    QElapsedTimer clock;
    clock.start();
    // 8 MiB at 256 KiB/s would take 32 s, so the kill happens mid-transfer.
    QVERIFY(!target.UploadBuf(local, FTP_TRANSFER_TYPE_BINARY));
    QVERIFY(clock.elapsed() < 15000);
    QCOMPARE(MessageBox::history().size(), qsizetype(1));
}

void TestFtpClient::stalledServerTimesOut()
{
    FtpTestServer slow(FtpTestServer::Pyftpdlib);
    QVERIFY2(slow.start(256 * 1024), qPrintable(slow.error()));
    QVERIFY(writeFile(slow.root() + QStringLiteral("/AB.cab"), randomBytes(4 * 1024 * 1024, 8)));
    auto ftp = std::make_unique<CFTP>();
    FtpSettings settings;
    settings.connectTimeoutMs = 2000;
    settings.stallTimeoutSeconds = 2;
    ftp->setSettings(settings);
    ftp->Port = slow.port();
    QVERIFY(ftp->Login(QStringLiteral("127.0.0.1"), slow.user(), slow.password(), *std::make_unique<QString>()));
    // Freezing the server at the first report keeps the connection open with no data moving, which
    // is a stall and not a drop.
    ftp->setRefreshSize([&](qint64, qint64, double) { slow.pause(); });
    CFile entry;
    entry.Path = slow.remote(QStringLiteral("/"));
    entry.Name = QStringLiteral("AB.cab");
    entry.hSession = ftp->hSession();
    const QString out = m_local.path() + QStringLiteral("/AB.cab");
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!entry.DownLoadBuf(out, FTP_TRANSFER_TYPE_BINARY));
    const qint64 elapsed = clock.elapsed();
    // The server is thawed before the checks, any of which may end the test early; its destructor
    // then stops it.
    slow.resume();
    // The 2 s stall time-out must end the download well inside 12 s.
    QVERIFY2(elapsed < 12000, qPrintable(QString::number(elapsed)));
    // With no local copy beforehand, a failed download leaves no file at all.
    QVERIFY(!QFile::exists(out));
    QCOMPARE(folderContents(m_local.path()), QStringList());
    QCOMPARE(texts(), QStringList{"Errore durante l'operazione.  [12002]"});
}

void TestFtpClient::secondCallDuringATransferIsRefused()
{
    FtpTestServer& s = *m_pyftpdlib;
    QVERIFY(writeFile(s.root() + QStringLiteral("/x"), "x"));
    const QString local = m_local.path() + QStringLiteral("/up.bin");
    const QByteArray data = randomBytes(200000, 9);
    QVERIFY(writeFile(local, data));
    auto ftp = login(s);
    QVERIFY(ftp);
    bool tried = false;
    // Only the first report tries a second command, so the upload can carry on after it.
    ftp->setRefreshSize([&](qint64, qint64, double) {
        if (!tried) {
            tried = true;
            // What an impatient click during the transfer would do.
            ftp->ChangeDirectory(s.remote(QStringLiteral("/")));
        }
    });
    CFile target;
    target.Path = s.remote(QStringLiteral("/"));
    target.Name = QStringLiteral("up.bin");
    target.hSession = ftp->hSession();
    // The refused call does not disturb the running upload, which completes intact.
    QVERIFY(target.UploadBuf(local, FTP_TRANSFER_TYPE_BINARY));
    QCOMPARE(readFile(s.root() + QStringLiteral("/up.bin")), data);
    QCOMPARE(texts(), QStringList{"E' ancora in corso un trasferimento da o verso il server. Operazione annullata.  [12110]"});
}

void TestFtpClient::sessionDroppedDuringATransfer()
{
    // The dialog releases its session while a transfer runs: the transfer stops, quietly.
    FtpTestServer& s = *m_pyftpdlib;
    QVERIFY(writeFile(s.root() + QStringLiteral("/AB.cab"), randomBytes(3 * 1024 * 1024, 4)));
    auto ftp = login(s);
    QVERIFY(ftp);
    // Ownership is given up because the callback deletes the client; a unique_ptr would delete it
    // a second time.
    CFTP* raw = ftp.release();
    // QPointer becomes null once the client is deleted, which the test checks afterwards.
    QPointer<CFTP> alive(raw);
    raw->setRefreshSize([&](qint64, qint64, double) { delete alive.data(); });
    raw->ChangeDirectory(s.remote(QStringLiteral("/")));
    const auto entry = raw->Files().Item(QStringLiteral("AB.cab"));
    QVERIFY(entry);
    const QString out = m_local.path() + QStringLiteral("/AB.cab");
    QVERIFY(!entry->DownLoadBuf(out, FTP_TRANSFER_TYPE_BINARY));
    // The callback did run: the client is gone.
    QVERIFY(!alive);
    QVERIFY(!QFile::exists(out));
    QCOMPARE(texts(), QStringList());
    // Its entries outlive the session but can do nothing more.
    QVERIFY(!entry->DownLoad(out, FTP_TRANSFER_TYPE_BINARY));
    QVERIFY(!QFile::exists(out));
}

void TestFtpClient::settingsFromTheDataFolder()
{
    // Without ordivo.ini: active mode and the default time-outs.
    const FtpSettings defaults = readFtpSettings(m_local.path());
    QVERIFY(!defaults.passive);
    QCOMPARE(defaults.connectTimeoutMs, 30000);
    QCOMPARE(defaults.stallTimeoutSeconds, 60);

    QVERIFY(writeFile(m_local.path() + QStringLiteral("/ordivo.ini"),
                      "[Ftp]\nPassive=true\nConnectTimeout=7\nStallTimeout=0\n"));
    const FtpSettings s = readFtpSettings(m_local.path());
    QVERIFY(s.passive);
    // ConnectTimeout is given in seconds: 7 becomes 7000 ms.
    QCOMPARE(s.connectTimeoutMs, 7000);
    // A time-out of nothing would never end a stalled transfer: the default stays.
    QCOMPARE(s.stallTimeoutSeconds, 60);
}

void TestFtpClient::downloadMustMatchTheListedSize_data()
{
    QTest::addColumn<qint64>("listed");
    QTest::addColumn<bool>("ok");
    QTest::newRow("as listed") << qint64(300000) << true;
    // Listed as 299999 while 300000 bytes arrive, so the server sends more than it announced;
    // 300001 is the opposite case.
    QTest::newRow("server sends more") << qint64(299999) << false;
    QTest::newRow("server sends less") << qint64(300001) << false;
    // A listed size of 0 fails too, since 300000 bytes arrive.
    QTest::newRow("listed empty") << qint64(0) << false;
}

void TestFtpClient::downloadMustMatchTheListedSize()
{
    QFETCH(qint64, listed);
    QFETCH(bool, ok);
    FtpTestServer& s = *m_pyftpdlib;
    const QByteArray data = randomBytes(300000, 21);
    QVERIFY(writeFile(s.root() + QStringLiteral("/AB.cab"), data));
    const QString out = m_local.path() + QStringLiteral("/AB.cab");
    QVERIFY(writeFile(out, "previous"));
    auto ftp = login(s);
    QVERIFY(ftp);
    ftp->ChangeDirectory(s.remote(QStringLiteral("/")));
    const auto entry = ftp->Files().Item(QStringLiteral("AB.cab"));
    QVERIFY(entry);
    // Only a listed entry carries a size to check against.
    QVERIFY(entry->Listed);
    // What a server announcing one size and sending another looks like to the client.
    entry->FileSize = listed;
    QCOMPARE(entry->DownLoadBuf(out, FTP_TRANSFER_TYPE_BINARY), ok);
    // On a mismatch the previous local file is kept.
    QCOMPARE(readFile(out), ok ? data : QByteArray("previous"));
    QCOMPARE(folderContents(m_local.path()), QStringList{"AB.cab"});
    if (!ok) {
        QCOMPARE(GetLastError(), ERROR_INVALID_DATA);
        // The caller says what happened; the transport shows nothing of its own.
        QCOMPARE(texts(), QStringList());
    }
    // The session is still good afterwards.
    QCOMPARE(ftp->CurrentDirectory(), s.remote(QStringLiteral("/")));
}

void TestFtpClient::deadlines_data()
{
    QTest::addColumn<int>("connectSeconds");
    QTest::addColumn<int>("stallSeconds");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("expected");
    // The expected values fit the connect time plus four stall periods, plus one second per 2048
    // bytes: 30000 + 4 × 60000 = 270000, and 1 MiB adds 1048576 / 2048 = 512 s, i.e. 512000 ms.
    QTest::newRow("command") << 30 << 60 << qint64(-1) << qint64(270000);
    // A size of -1 (a command) and an empty file both get the bare base.
    QTest::newRow("empty file") << 30 << 60 << qint64(0) << qint64(270000);
    QTest::newRow("1 MiB") << 30 << 60 << qint64(1024 * 1024) << qint64(270000 + 512000);
    // 1000 + 4 × 1000 = 5000, and 4096 bytes add 2 s: 7000.
    QTest::newRow("short time-outs") << 1 << 1 << qint64(4096) << qint64(7000);
    // A listed size of 2^62 is held to INT32_MAX rather than overflowing.
    QTest::newRow("absurd listed size") << 30 << 60 << (qint64(1) << 62) << qint64(INT32_MAX);
}

void TestFtpClient::deadlines()
{
    QFETCH(int, connectSeconds);
    QFETCH(int, stallSeconds);
    QFETCH(qint64, size);
    FtpSettings settings;
    settings.connectTimeoutMs = connectSeconds * 1000;
    settings.stallTimeoutSeconds = stallSeconds;
    QTEST(FtpSession::deadlineMs(settings, size), "expected");
}

void TestFtpClient::slowTransferEndsAtItsDeadline()
{
    // Fast enough never to count as stalled, too slow to end within its deadline.
    FtpTestServer slow(FtpTestServer::Pyftpdlib);
    // 600 bytes a second keeps data arriving, so the 1 s stall time-out never fires.
    QVERIFY2(slow.start(600), qPrintable(slow.error()));
    QVERIFY(writeFile(slow.root() + QStringLiteral("/AB.cab"), randomBytes(12000, 22)));
    auto ftp = std::make_unique<CFTP>();
    FtpSettings settings;
    settings.connectTimeoutMs = 1000;
    settings.stallTimeoutSeconds = 1;
    ftp->setSettings(settings);
    ftp->Port = slow.port();
    QString initial;
    QVERIFY(ftp->Login(QStringLiteral("127.0.0.1"), slow.user(), slow.password(), initial));
    ftp->ChangeDirectory(slow.remote(QStringLiteral("/")));
    const auto entry = ftp->Files().Item(QStringLiteral("AB.cab"));
    QVERIFY(entry);
    const QString out = m_local.path() + QStringLiteral("/AB.cab");
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!entry->DownLoadBuf(out, FTP_TRANSFER_TYPE_BINARY));
    const qint64 elapsed = clock.elapsed();
    // 12000 bytes at 600 a second would take 20 s; the deadline is 5 s + 12000 / 2048 s.
    QVERIFY2(elapsed >= FtpSession::deadlineMs(settings, 12000) - 500 && elapsed < 18000, qPrintable(QString::number(elapsed)));
    QVERIFY(!QFile::exists(out));
    // The deadline ends the download with the same message as a stall.
    QCOMPARE(texts(), QStringList{"Errore durante l'operazione.  [12002]"});
}

QTEST_MAIN(TestFtpClient)
#include "tst_ftpclient.moc"
