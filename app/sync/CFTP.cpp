/*
 * Wraps one FtpSession in a WinInet-style interface. Login stores the credentials and replaces any
 * previous session with a new one. ChangeDirectory has the session change folder and list it,
 * parses the listing, and fills the CFiles collection with entries that share that session. The
 * simple commands only check their arguments and store the last error. Session failures are stored
 * with SetLastError and, unless the session was closed on purpose, reported through
 * ReportWinInetError. Listing emits EntryFound per parsed entry and ListingFinished at the end,
 * and survives a handler that deletes this object.
 */
#include "sync/CFTP.h"

#include "sync/FtpListing.h"
#include "sync/MWinInet.h"

#include <QPointer>
#include <QSet>
#include <QTimeZone>

using namespace MWinInet;

namespace {

// Bits of CFile::FileAttributes; an entry that is neither a directory nor read-only gets NORMAL
// alone.
constexpr qint32 FILE_ATTRIBUTE_READONLY = 1;
constexpr qint32 FILE_ATTRIBUTE_DIRECTORY = 16;
constexpr qint32 FILE_ATTRIBUTE_NORMAL = 128;

// An invalid time, such as a listing without dates, gives empty text rather than a formatted one.
QString localTimeText(const QDateTime& utc)
{
    if (!utc.isValid())
        return {};
    return utc.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace

CFTP::CFTP(QObject* parent)
    : QObject(parent)
{
    // There is no dial-up to attempt here: the machine is taken as online and libcurl is set up
    // on first use.
    m_connected = true;
    m_internet = true;
}

CFTP::~CFTP()
{
    if (m_session)
        m_session->close();
    m_files.Clear();
}

void CFTP::setRefreshSize(FtpSession::Progress handler)
{
    m_refreshSize = std::move(handler);
    if (m_session)
        m_session->RefreshSize = m_refreshSize;
}

bool CFTP::Login()
{
    QString initial;
    return Login({}, {}, {}, initial);
}

bool CFTP::Login(const QString& stServer, const QString& stUserName, const QString& stPassWord,
                 QString& stInitialDir)
{
    if (!stServer.isEmpty())
        Server = stServer;
    if (!stUserName.isEmpty())
        UserName = stUserName;
    if (!stPassWord.isEmpty())
        PassWord = stPassWord;
    // Filled before the old session is closed below, because CurrentDirectory needs the live
    // session to ask the server.
    if (stInitialDir.isEmpty())
        stInitialDir = m_session ? CurrentDirectory() : QStringLiteral("\\");

    if (m_session) {
        m_session->close();
        m_session.reset();
    }
    if (!m_internet) {
        SetLastError(ERROR_INVALID_HANDLE);
        ReportWinInetError(GetLastError(), Server);
        return false;
    }
    auto session = std::make_shared<FtpSession>(Server, Port, UserName, PassWord, m_settings,
                                                UseProxy ? Proxy : QString());
    session->RefreshSize = m_refreshSize;
    // Held from the start, so that a Cancel pressed while the server is being reached can close it.
    m_session = session;
    // closed() is read before the close call below, since after it the session would always look
    // closed and a real failure would go unreported.
    if (!session->login(stInitialDir)) {
        const long error = session->lastError();
        const bool closedOnPurpose = session->closed();
        SetLastError(error);
        session->close();
        m_session.reset();
        // Reported last: the handler of some errors drops the connection, and this object with it.
        if (!closedOnPurpose)
            ReportWinInetError(error, Server);
        return false;
    }
    // Later listings and transfers of the collection use this session; a failed Login leaves the
    // previous value here.
    m_files.hSession = m_session;
    return true;
}

QString CFTP::CurrentDirectory()
{
    if (!m_session) {
        SetLastError(ERROR_INVALID_HANDLE);
        ReportWinInetError(GetLastError(), Server);
        return {};
    }
    QString dir;
    if (!m_session->currentDirectory(dir)) {
        SetLastError(m_session->lastError());
        if (!m_session->closed())
            ReportWinInetError(GetLastError(), Server);
        return {};
    }
    // Anything from the first NUL character on is dropped, so "/pub\0junk" gives "/pub".
    const qsizetype nul = dir.indexOf(QChar(0));
    return nul >= 0 ? dir.first(nul) : dir;
}

void CFTP::ChangeDirectory(const QString& stDir)
{
    QString dir = stDir;
    // "pub/" becomes "pub", but the root "/" is kept, since dropping its only character would
    // leave an empty path.
    if (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);

    m_files.Clear();
    m_files.hSession = m_session;

    // A local owner keeps the session alive even if an EntryFound handler resets m_session or
    // destroys this object.
    const std::shared_ptr<FtpSession> session = m_session;
    QByteArray text;
    bool machineListing = false;
    if (!session || !session->changeDirectoryAndList(dir, text, machineListing)) {
        const long error = session ? session->lastError() : ERROR_INVALID_HANDLE;
        SetLastError(error);
        // A session closed on purpose meanwhile (Cancel) has nothing to report.
        if (!session || !session->closed())
            ReportWinInetError(error, dir);
        return;
    }
    const std::vector<FtpListEntry> entries =
        parseFtpListing(text, machineListing ? FtpListingStyle::Mlsd : FtpListingStyle::List);
    if (entries.empty()) {
        // As an empty folder looks to the caller: no entries and no end-of-listing event.
        SetLastError(ERROR_NO_MORE_FILES);
        ReportWinInetError(ERROR_NO_MORE_FILES, dir);
        return;
    }

    const QString folder = session->folder();
    QSet<QString> aliases;
    const QPointer<CFTP> self(this);
    for (const FtpListEntry& e : entries) {
        if (!e.name.startsWith(u'.') && isPlainEntryName(e.name)) {
            auto file = std::make_shared<CFile>();
            file->hSession = session;
            file->Path = dir;
            file->Folder = folder;
            file->Name = e.name;
            // One alias set for the whole listing keeps every short name distinct within this
            // folder.
            file->DOSName = dosShortName(e.name, aliases);
            file->FileAttributes = e.isDirectory ? FILE_ATTRIBUTE_DIRECTORY : 0;
            if (e.readOnly)
                file->FileAttributes |= FILE_ATTRIBUTE_READONLY;
            // A writable file ends as 128, a read-only file as 1, and a read-only directory as 17.
            if (file->FileAttributes == 0)
                file->FileAttributes = FILE_ATTRIBUTE_NORMAL;
            file->FileSize = e.size;
            file->Listed = true;
            file->LastWriteTime = localTimeText(e.modified);
            file->LastAccessTime = file->LastWriteTime;
            file->CreationTime = e.created.isValid() ? localTimeText(e.created) : file->LastWriteTime;
            // A listing with the same name twice (only a broken server sends one) keeps the first.
            m_files.Add(file, file->Name);
        }
        // Emitted for every parsed entry, including the ones filtered out above.
        bool cancel = false;
        emit EntryFound(cancel);
        // A handler destroyed this object, so no member is touched and ListingFinished is not
        // emitted.
        if (!self)
            return;
        // Cancel stops adding entries but still ends with ListingFinished, as a complete listing
        // does.
        if (cancel)
            break;
    }
    emit ListingFinished();
}

void CFTP::Refresh()
{
    // The folder is asked from the server, not remembered, so the listing follows where the
    // session actually is.
    ChangeDirectory(CurrentDirectory());
}

bool CFTP::simpleCommand(const QStringList& commands)
{
    if (!m_session) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    for (const QString& c : commands) {
        // All arguments are checked before anything is sent, so a rename with a bad new name sends
        // neither RNFR nor RNTO.
        if (!FtpSession::safeArgument(c)) {
            SetLastError(ERROR_INVALID_NAME);
            return false;
        }
    }
    // Unlike the listing calls, a failure here is only stored for GetLastError and never shown.
    const bool ok = m_session->command(commands);
    SetLastError(m_session->lastError());
    return ok;
}

bool CFTP::CreateDirectory(const QString& stDir) { return simpleCommand({QStringLiteral("MKD ") + stDir}); }

bool CFTP::DeleteFile(const QString& fname) { return simpleCommand({QStringLiteral("DELE ") + fname}); }

bool CFTP::RemoveDirectory(const QString& dirname) { return simpleCommand({QStringLiteral("RMD ") + dirname}); }

bool CFTP::RenameFile(const QString& oldname, const QString& newname)
{
    return simpleCommand({QStringLiteral("RNFR ") + oldname, QStringLiteral("RNTO ") + newname});
}
