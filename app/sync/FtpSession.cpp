/*
 * Drives one libcurl easy handle as an FTP session with WinInet-style error codes. Each operation
 * fills a Call with quoted commands, a URL, a kind and its callbacks. perform resets the handle,
 * applies common options and runs curl_easy_perform synchronously, then maps the outcome to an
 * error code. It also reads the conversation captured through the debug callback to learn the
 * current folder (PWD 257) and MLST support (FEAT 211). The remembered folder m_folder is entered
 * again with CWD at the start of each later call, so a call does not depend on where the
 * connection was left. The progress callback pumps Qt events during a call, and a close made then
 * is finished by perform afterwards.
 */
#include "sync/FtpSession.h"

#include "sync/MWinInet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <mutex>

using namespace MWinInet;

// Missing or out-of-range keys keep the FtpSettings defaults: ConnectTimeout=30 gives 30000 ms,
// while 700 keeps the default.
FtpSettings readFtpSettings(const QString& dataFolder)
{
    FtpSettings s;
    QSettings ini(dataFolder + QStringLiteral("/ordivo.ini"), QSettings::IniFormat);
    s.passive = ini.value(QStringLiteral("Ftp/Passive"), s.passive).toBool();
    // Values out of range keep the defaults here; the update run refuses them before it starts.
    bool ok = false;
    const int connect = ini.value(QStringLiteral("Ftp/ConnectTimeout")).toInt(&ok);
    if (ok && connect > 0 && connect <= 600)
        s.connectTimeoutMs = connect * 1000;
    const int stall = ini.value(QStringLiteral("Ftp/StallTimeout")).toInt(&ok);
    if (ok && stall > 0 && stall <= 3600)
        s.stallTimeoutSeconds = stall;
    return s;
}

namespace {

// A larger libcurl receive buffer for downloads, so the sink gets bigger chunks.
constexpr long downloadBufferBytes = 512 * 1024;

void globalInit()
{
    // curl_global_init must run once before handles are used, and call_once guarantees that across
    // threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURL* handle(void* p) { return static_cast<CURL*>(p); }

// The server's answer to PWD: 257 "<folder>" comment, quotes inside doubled.
bool parsePwd(const QString& text, QString& folder)
{
    // `257 "/a ""b""" is current` gives `/a "b"`. An unclosed quote returns false and leaves
    // folder untouched, while `""` writes an empty folder before returning false.
    const qsizetype open = text.indexOf(u'"');
    if (open < 0)
        return false;
    QString out;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] == u'"') {
            if (i + 1 < text.size() && text[i + 1] == u'"') {
                out += u'"';
                ++i;
                continue;
            }
            folder = out;
            return !out.isEmpty();
        }
        out += text[i];
    }
    return false;
}

} // namespace

// State of one operation, living on the calling method's stack. Every callback reaches it through
// the user pointer set in perform and applyCommon.
struct FtpSession::Call {
    QStringList quote;
    enum Kind { Command, List, Download, Upload } kind = Command;
    QByteArray url;
    bool machineListing = false;
    int transferMode = FTP_TRANSFER_TYPE_BINARY;
    const Sink* sink = nullptr;
    const Source* source = nullptr;
    // -1 when the size is unknown; it only sets the deadline.
    qint64 size = -1;
    FtpSession* session = nullptr;
    // Limits event processing to at most one run every 100 ms.
    QElapsedTimer sinceEvents;
    QByteArray* listing = nullptr;
    // Set when the listing passed the cap, so changeDirectoryAndList can report it with its own
    // code.
    bool listingTooLong = false;

    // Conversation as seen through libcurl's debug channel.
    QList<QByteArray> unanswered;
    QList<Reply> replies;
    QByteArray partialLine;
    int multiLineCode = 0;
    QString multiLineText;

    bool sentAny = false;

    void commandSent(QByteArrayView data)
    {
        sentAny = true;
        // One outgoing chunk may hold several lines. Only each line's first word is queued: "CWD
        // /pub" gives "CWD".
        for (QByteArrayView line : QByteArray(data.toByteArray()).split('\n')) {
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            const qsizetype space = line.indexOf(' ');
            unanswered.append((space < 0 ? line : line.first(space)).toByteArray().toUpper());
        }
    }

    void replyLine(QByteArrayView line)
    {
        const bool coded = line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1]))
            && std::isdigit(uchar(line[2]));
        const int code = coded ? (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0') : 0;
        // Skips the code and the separator after it. qMin keeps a bare "226" from slicing past the
        // end.
        const QString rest = QString::fromUtf8(coded ? line.sliced(qMin<qsizetype>(4, line.size())) : line);
        // Within a multi-line reply, only a line with the same code followed by a blank (or
        // nothing) ends it. Other lines are joined whole with '\n'. So FEAT's "211-..." through
        // "211 End" becomes one 211 reply.
        if (multiLineCode != 0) {
            if (code == multiLineCode && line.size() >= 3 && (line.size() == 3 || line[3] == ' ')) {
                multiLineText += u'\n' + rest;
                finish(code, multiLineText);
                multiLineCode = 0;
            } else {
                multiLineText += u'\n' + QString::fromUtf8(line);
            }
            return;
        }
        // Uncoded lines outside a multi-line reply are dropped.
        if (!coded)
            return;
        if (line.size() > 3 && line[3] == '-') {
            multiLineCode = code;
            multiLineText = rest;
            return;
        }
        finish(code, rest);
    }

    void finish(int code, const QString& text)
    {
        Reply r;
        // Preliminary answers (1xx) are followed by the final one to the same command.
        if (code >= 200 && !unanswered.isEmpty())
            r.command = unanswered.takeFirst();
        else if (code < 200 && !unanswered.isEmpty())
            r.command = unanswered.first();
        r.code = code;
        r.text = text.trimmed();
        replies.append(r);
    }

    void received(QByteArrayView data)
    {
        // Reply bytes may arrive split anywhere, so the unfinished tail waits in partialLine for
        // its LF.
        partialLine += data.toByteArray();
        qsizetype nl;
        while ((nl = partialLine.indexOf('\n')) >= 0) {
            QByteArrayView line(partialLine.constData(), nl);
            if (line.endsWith('\r'))
                line.chop(1);
            replyLine(line);
            partialLine.remove(0, nl + 1);
        }
    }
};

namespace {

int debugCallback(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* call = static_cast<FtpSession::Call*>(user);
    // Only control-channel text is read; data kinds are ignored, so listing bytes are never taken
    // for replies.
    if (type == CURLINFO_HEADER_OUT)
        call->commandSent(QByteArrayView(data, qsizetype(size)));
    else if (type == CURLINFO_HEADER_IN)
        call->received(QByteArrayView(data, qsizetype(size)));
    return 0;
}

size_t writeCallback(char* data, size_t size, size_t count, void* user)
{
    auto* call = static_cast<FtpSession::Call*>(user);
    const size_t bytes = size * count;
    // Returning anything other than bytes makes libcurl abort the transfer with a write error.
    // That is how the listing cap, and a sink returning false, stop the call.
    if (call->listing) {
        if (call->listing->size() + qsizetype(bytes) > FtpSession::kMaxListingBytes) {
            call->listingTooLong = true;
            return 0;
        }
        call->listing->append(data, qsizetype(bytes));
        return bytes;
    }
    if (call->sink && (*call->sink)(data, bytes))
        return bytes;
    return 0;
}

// Called by libcurl about once a second at least, also while it waits for a connection or a reply:
// the window stays live and a session closed meanwhile (Cancel) stops the call.
int progressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* call = static_cast<FtpSession::Call*>(user);
    // Checked both before and after processEvents, since a handler run there may close the
    // session. A nonzero return makes libcurl abort the call.
    if (call->session->closed())
        return 1;
    if (!call->sinceEvents.isValid() || call->sinceEvents.elapsed() >= 100) {
        call->sinceEvents.start();
        // With no application object there is no event loop to run.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    return call->session->closed() ? 1 : 0;
}

size_t readCallback(char* buffer, size_t size, size_t count, void* user)
{
    auto* call = static_cast<FtpSession::Call*>(user);
    // Returning 0 tells libcurl the upload has ended, and CURL_READFUNC_ABORT stops it when the
    // source reports a failure.
    if (!call->source)
        return 0;
    const qint64 n = (*call->source)(buffer, size * count);
    if (n < 0)
        return CURL_READFUNC_ABORT;
    return size_t(n);
}

} // namespace

FtpSession::FtpSession(QString host, int port, QString user, QString password, FtpSettings settings,
                       QString proxy)
    : m_host(std::move(host))
    , m_port(port > 0 ? port : 21)
    , m_user(std::move(user))
    , m_password(std::move(password))
    , m_proxy(std::move(proxy))
    , m_settings(settings)
{
    globalInit();
    // If init fails, m_curl stays null and perform refuses every call with ERROR_INVALID_HANDLE.
    m_curl = curl_easy_init();
}

FtpSession::~FtpSession()
{
    if (m_curl)
        curl_easy_cleanup(handle(m_curl));
}

void FtpSession::close()
{
    m_closed = true;
    // During perform, libcurl is still using the handle, so only the flag is set. The progress
    // callback then aborts, and perform frees the handle afterwards.
    if (!m_busy)
        finishClose();
}

void FtpSession::finishClose()
{
    if (m_curl) {
        curl_easy_cleanup(handle(m_curl));
        // Null afterwards, so the destructor and a repeated close do nothing more.
        m_curl = nullptr;
    }
}

bool FtpSession::safeArgument(const QString& text)
{
    for (QChar c : text)
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return false;
    return true;
}

QByteArray FtpSession::urlFor(const QString& remotePath) const
{
    // toAce turns an internationalised host into ASCII; when that gives nothing, Latin-1 is used.
    // A host containing ':' without brackets, such as "::1", becomes "[::1]".
    QByteArray host = QUrl::toAce(m_host);
    if (host.isEmpty())
        host = m_host.toLatin1();
    if (m_host.contains(u':') && !m_host.startsWith(u'['))
        host = '[' + m_host.toLatin1() + ']';
    QByteArray url = "ftp://" + host + ':' + QByteArray::number(m_port) + '/';
    // The first "/" of the path belongs to the address; an absolute path needs its own, encoded.
    const QStringList parts = remotePath.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            url += i == 1 && parts[0].isEmpty() ? "%2F" : "/";
        url += QUrl::toPercentEncoding(parts[i]);
    }
    return url;
}

void FtpSession::applyCommon(Call& call)
{
    CURL* c = handle(m_curl);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // libcurl calls the debug function only in verbose mode, and the reply capture depends on it.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, debugCallback);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &call);
    if (!m_user.isEmpty()) {
        // libcurl copies string options, so the temporary UTF-8 buffers may go at once.
        curl_easy_setopt(c, CURLOPT_USERNAME, m_user.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.toUtf8().constData());
    }
    if (!m_proxy.isEmpty())
        curl_easy_setopt(c, CURLOPT_PROXY, m_proxy.toUtf8().constData());
    // Paths go to the server as given, relative to the folder restored by the quoted CWD.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    if (m_settings.passive) {
        // No FTPPORT means passive transfers; "-" asks for active mode on the default local
        // address.
        curl_easy_setopt(c, CURLOPT_FTPPORT, nullptr);
    } else {
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    }
    // No call may hang: bounded connect, bounded waits for replies and for data.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_settings.connectTimeoutMs));
    // The reply wait is in seconds; the accept timeout bounds the wait for an active-mode data
    // connection.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_settings.stallTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, long(m_settings.stallTimeoutSeconds) * 1000L);
    // A server trickling a few bytes a second has stalled as surely as a silent one.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, kMinBytesPerSecond);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(m_settings.stallTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(deadlineMs(m_settings, call.size)));
    // Set before progress reporting is switched on, since progressCallback reads call->session.
    call.session = this;
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &call);
}

qint64 FtpSession::deadlineMs(const FtpSettings& settings, qint64 size)
{
    // Connect 30000 ms and stall 60 s give 30000 + 4 × 60000 = 270000 ms. A known size adds size ×
    // 1000 / kDeadlineBytesPerSecond milliseconds.
    const qint64 fixed = qint64(settings.connectTimeoutMs) + 4 * qint64(settings.stallTimeoutSeconds) * 1000;
    if (size <= 0)
        return fixed;
    // Clamped so that a size read from a hostile listing cannot overflow what libcurl takes.
    const qint64 bytes = std::min<qint64>(size, qint64(1) << 40);
    return std::min<qint64>(fixed + bytes * 1000 / kDeadlineBytesPerSecond, qint64(INT32_MAX));
}

bool FtpSession::perform(Call& call)
{
    // A closed session, or one whose handle failed to initialise, fails at once.
    if (m_closed || !m_curl) {
        m_lastError = ERROR_INVALID_HANDLE;
        return false;
    }
    // A call started from an event handler run inside another call's progress callback is refused
    // instead of reentering libcurl on the same handle.
    if (m_busy) {
        m_lastError = ERROR_FTP_TRANSFER_IN_PROGRESS;
        return false;
    }
    for (const QString& q : call.quote) {
        if (!safeArgument(q)) {
            m_lastError = ERROR_INVALID_NAME;
            return false;
        }
    }
    if (call.url.isEmpty())
        call.url = urlFor(QString());

    CURL* c = handle(m_curl);
    // Reset clears the previous call's options but keeps the live connection for reuse.
    curl_easy_reset(c);
    applyCommon(call);

    curl_slist* quote = nullptr;
    for (const QString& q : call.quote)
        quote = curl_slist_append(quote, q.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_QUOTE, quote);
    curl_easy_setopt(c, CURLOPT_URL, call.url.constData());
    // The low two bits select the type, and ASCII switches libcurl to text transfers.
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, long((call.transferMode & 3) == FTP_TRANSFER_TYPE_ASCII));

    switch (call.kind) {
    case Call::Command:
        // No transfer takes place; only the quoted commands run.
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        break;
    case Call::List:
        // Without MLSD, libcurl's default LIST is used.
        if (call.machineListing)
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "MLSD");
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeCallback);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &call);
        break;
    case Call::Download:
        curl_easy_setopt(c, CURLOPT_BUFFERSIZE, downloadBufferBytes);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeCallback);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &call);
        break;
    case Call::Upload:
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, readCallback);
        curl_easy_setopt(c, CURLOPT_READDATA, &call);
        break;
    }

    // The flag guards against reentry and stops close from freeing the handle in mid-call.
    m_busy = true;
    const CURLcode code = curl_easy_perform(c);
    m_busy = false;
    // The quote list is freed only after perform returns, since libcurl reads it during the call.
    curl_slist_free_all(quote);

    CurlFailure failure;
    failure.code = code;
    if (!call.replies.isEmpty()) {
        failure.ftpReply = call.replies.last().code;
        failure.lastCommand = call.replies.last().command;
    }
    long osError = 0;
    curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &osError);
    failure.osError = int(osError);
    curl_off_t connected = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connected);
    // A call over a kept connection sends its commands without connecting again.
    failure.connected = connected > 0 || call.sentAny;
    m_lastError = winInetErrorFor(failure);
    // Keeps the server's last reply text for callers to read when the mapped error stands for an
    // FTP reply.
    if (m_lastError == ERROR_INTERNET_EXTENDED_ERROR && !call.replies.isEmpty())
        setLastResponseInfo(call.replies.last().code, call.replies.last().text);

    // Replies are read even when the call failed. Each PWD 257 updates m_folder, and the last one
    // wins. A 211 FEAT reply first clears the MLST flag, then sets it only if a feature line
    // starts with MLST.
    for (const Reply& r : call.replies) {
        if (r.command == "PWD" && r.code == 257)
            parsePwd(r.text, m_folder);
        if (r.command == "FEAT" && r.code == 211) {
            m_machineListing = false;
            for (const QString& line : r.text.split(u'\n'))
                if (line.trimmed().startsWith(QLatin1String("MLST"), Qt::CaseInsensitive))
                    m_machineListing = true;
        }
    }

    if (m_closed)
        finishClose();
    return code == CURLE_OK;
}

bool FtpSession::login(const QString& initialDir)
{
    // A line break would end the USER or PASS command and start one of its own.
    if (!safeArgument(m_user)) {
        m_lastError = ERROR_INTERNET_INCORRECT_USER_NAME;
        return false;
    }
    if (!safeArgument(m_password)) {
        m_lastError = ERROR_INTERNET_INCORRECT_PASSWORD;
        return false;
    }
    Call call;
    // FEAT and the initial CWD are starred, so a server lacking either still logs in, and PWD then
    // reports where the session actually is. An initialDir holding CR, LF or NUL is silently left
    // out.
    call.quote << QStringLiteral("*FEAT");
    if (!initialDir.isEmpty() && safeArgument(initialDir))
        call.quote << QStringLiteral("*CWD ") + initialDir;
    // PWD is not starred, so its failure fails the login, and its 257 reply fills m_folder.
    call.quote << QStringLiteral("PWD");
    return perform(call);
}

bool FtpSession::command(const QStringList& commands)
{
    Call call;
    if (!m_folder.isEmpty())
        call.quote << QStringLiteral("CWD ") + m_folder;
    call.quote << commands;
    return perform(call);
}

bool FtpSession::currentDirectory(QString& dir)
{
    Call call;
    if (!m_folder.isEmpty())
        call.quote << QStringLiteral("*CWD ") + m_folder;
    call.quote << QStringLiteral("PWD");
    if (!perform(call))
        return false;
    // m_folder now holds the folder from this call's PWD reply, if one was parsed.
    dir = m_folder;
    return true;
}

bool FtpSession::changeDirectoryAndList(const QString& dir, QByteArray& listing, bool& machineListing)
{
    Call call;
    call.kind = Call::List;
    if (!m_folder.isEmpty())
        call.quote << QStringLiteral("*CWD ") + m_folder;
    // dir is taken relative to the folder just entered. PWD records the absolute folder reached,
    // so the session stays there for later calls. If the starred CWD fails, the listing and PWD
    // describe the folder the session stayed in.
    if (!dir.isEmpty())
        call.quote << QStringLiteral("*CWD ") + dir;
    call.quote << QStringLiteral("PWD");
    call.machineListing = m_machineListing;
    call.listing = &listing;
    // Listings come in text mode.
    call.transferMode = FTP_TRANSFER_TYPE_ASCII;
    // Tells the caller which FtpListingStyle the text will be in.
    machineListing = m_machineListing;
    const bool ok = perform(call);
    if (!ok && call.listingTooLong)
        m_lastError = ERROR_INTERNET_INTERNAL_ERROR;
    return ok;
}

bool FtpSession::download(const QString& remotePath, int transferMode, const Sink& sink, qint64 size)
{
    if (!safeArgument(remotePath)) {
        m_lastError = ERROR_INVALID_NAME;
        return false;
    }
    Call call;
    call.kind = Call::Download;
    if (!m_folder.isEmpty())
        call.quote << QStringLiteral("CWD ") + m_folder;
    call.url = urlFor(remotePath);
    call.transferMode = transferMode;
    call.sink = &sink;
    // The size only widens the deadline.
    call.size = size;
    return perform(call);
}

bool FtpSession::upload(const QString& remotePath, int transferMode, const Source& source, qint64 size)
{
    if (!safeArgument(remotePath)) {
        m_lastError = ERROR_INVALID_NAME;
        return false;
    }
    Call call;
    call.kind = Call::Upload;
    // As for downloads: the remembered folder first, then the path relative to it unless absolute.
    if (!m_folder.isEmpty())
        call.quote << QStringLiteral("CWD ") + m_folder;
    call.url = urlFor(remotePath);
    call.transferMode = transferMode;
    call.source = &source;
    call.size = size;
    return perform(call);
}
