/*
 * Holds the module-wide state that the extractor and creator classes share: the current extractor,
 * pass mode and creator, plus the host's message sink, launcher and run-after-extraction flag.
 * Supplies the notification routine the reader calls during extraction and the status routine the
 * writer calls while adding files. Both routines turn raw records into class events and catch
 * handler exceptions before they reach the library. ExtractPass objects form a per-thread stack,
 * so a nested extraction started from a handler gets the notifications and then hands back to the
 * outer pass. Extracted files get their stored date, time and read-only bit back, but only inside
 * the destination folder.
 */
#include "cabinet/basCabUtil.h"
#include "cabinet/clsCreateCab.h"
#include "cabinet/clsExtractCab.h"
#include "Libraries.h"

#include <cerrno>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char **environ;

namespace cabinet {
namespace {

clsExtractCab *g_extractor = nullptr;
int32_t g_passMode = basCabUtil::PassListing;
clsCreateCab *g_creator = nullptr;
// Guards only the sink, the launcher and the run flag; the extractor, pass mode, creator and kept
// handler error are plain globals without a lock.
std::mutex g_hookLock;
basCabUtil::MessageSink g_sink;
basCabUtil::Launcher g_launcher;
bool g_runAllowed = false;
// The first exception thrown by a compress-status handler, kept until Compress raises it again
// after AddFileToCab returns.
std::exception_ptr g_handlerError;
// The innermost extraction pass running on this thread.
thread_local detail::ExtractPass *g_pass = nullptr;

// Record strings may be null; they become empty strings.
std::string text(const char *p)
{
    return p ? std::string(p) : std::string();
}

clsCabreadStruct toStruct(const CabNotification &n)
{
    clsCabreadStruct s;
    s.cb = n.cb;
    s.psz1 = text(n.psz1);
    s.psz2 = text(n.psz2);
    s.psz3 = text(n.psz3);
    s.fdate = n.fdate;
    s.ftime = n.ftime;
    s.Attribs = n.Attribs;
    s.SetID = n.SetID;
    // The unsigned 16-bit index is narrowed to int16_t, so values above 32767 come out negative.
    s.iCabinet = int16_t(n.iCabinet);
    s.NotifyError = n.NotifyError;
    return s;
}

// The reader hands relative names below the destination; anything else is refused here too,
// so that restoring never touches a file outside the destination folder.
bool safeRelative(const std::string &name)
{
    // Checks each '/'-separated part for "..". For example, "dir/file.txt" gives "dir" and
    // "file.txt" and passes, while "a/../b" is refused at its second part. Empty parts from "a//b"
    // or a trailing '/' pass.
    if (name.empty() || name.front() == '/')
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string targetPath(const std::string &destination, const std::string &name)
{
    // An empty destination becomes "./name", and "out" or "out/" both give "out/name".
    std::string dir = destination.empty() ? std::string(".") : destination;
    if (dir.back() != '/')
        dir += '/';
    return dir + name;
}

bool dosToTime(int32_t date, int32_t time, struct timespec &out)
{
    struct tm tm {};
    // Standard DOS layout: day in bits 0-4, month (1-12) in bits 5-8, and years since 1980 in bits
    // 9-15, hence +80 because tm_year counts from 1900.
    tm.tm_mday = date & 31;
    tm.tm_mon = ((date >> 5) & 15) - 1;
    tm.tm_year = ((date >> 9) & 127) + 80;
    // Hour in bits 11-15, minute in bits 5-10, seconds halved in bits 0-4. For example, time 24623
    // = 12<<11 + 1<<5 + 15 gives 12:01:30.
    tm.tm_hour = (time >> 11) & 31;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_sec = (time & 31) * 2;
    // An all-zero date has day 0 and is refused here, so the file keeps the time it was written
    // with.
    if (tm.tm_mday < 1 || tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59)
        return false;
    tm.tm_isdst = -1; // the stored time is local time, summer time as it was on that day
    const time_t t = mktime(&tm);
    if (t == time_t(-1))
        return false;
    out.tv_sec = t;
    out.tv_nsec = 0;
    return true;
}

// Date, time and attributes of an extracted file; failures are silent.
void restoreFile(const std::string &path, const clsCabreadStruct &info)
{
    // O_NOFOLLOW makes open fail on a symbolic link, so times and mode are never applied through a
    // link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    // A file with a second name is not the one the reader just created: leave it alone.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
        struct timespec when {};
        if (dosToTime(info.fdate, info.ftime, when)) {
            // Access and modification times are both set to the stored time.
            const struct timespec times[2] = {when, when};
            ::futimens(fd, times);
        }
        // Of the bits that mean something (read-only, hidden, system, archive) only
        // read-only has a counterpart here; 0x40 and the rest never reach the file.
        if (info.Attribs & 0x01)
            ::fchmod(fd, st.st_mode & 07555);
    }
    ::close(fd);
}

// launch never passes an empty path here, so front() is safe to read. The child is reaped on a
// detached thread so it does not stay a zombie, and waitpid is retried when a signal interrupts
// it.
void spawnOpener(const std::string &path)
{
    // A leading '-' must not read as an option of the opener.
    const std::string arg = path.front() == '/' ? path : "./" + path;
    char *argv[] = {const_cast<char *>("xdg-open"), const_cast<char *>(arg.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return;
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

namespace basCabUtil {

// Texts for the reader's error codes 1-11 (CabErrorCode); any other code is reported with its
// number.
std::string extractErrorText(int32_t code)
{
    switch (code) {
    case 1: return "Cabinet Not Found";
    case 2: return "Not A Cab";
    case 3: return "Unknow Cab Version";
    case 4: return "Corrupt Cab File";
    case 5: return "Out Of Memory";
    case 6: return "Bad Compression Type";
    case 7: return "Failed Decompressing File";
    case 8: return "Failed Writing Target File";
    case 9: return "Cab In Set Have Different Reserve Size";
    case 10: return "Incorrect Next Cab File";
    case 11: return "User Abort";
    default: return "Unknown Error " + std::to_string(code) + " occured";
    }
}

// Texts for the writer's error codes 1-8, used by clsCreateCab when a CabWriteError has its flag
// set.
std::string createErrorText(int32_t code)
{
    switch (code) {
    case 1: return "Failed Opening File";
    case 2: return "Failed Reading File";
    case 3: return "Out Of Memory";
    case 4: return "Could Not Create Temporary File";
    case 5: return "Unknown Compression Type";
    case 6: return "Could Not Create Cab File";
    case 7: return "User Abort";
    case 8: return "Failed Compressing Data";
    default: return "Unknown Error " + std::to_string(code) + " occured.";
    }
}

// These accessors take no lock; the pass mode set here is read when the next ExtractPass is built.
clsExtractCab *currentExtractor() { return g_extractor; }
void setCurrentExtractor(clsExtractCab *extractor) { g_extractor = extractor; }
int32_t passMode() { return g_passMode; }
void setPassMode(int32_t mode) { g_passMode = mode; }
clsCreateCab *currentCreator() { return g_creator; }
void setCurrentCreator(clsCreateCab *creator) { g_creator = creator; }

void setMessageSink(MessageSink sink)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_sink = std::move(sink);
}

void showCritical(const std::string &message)
{
    showError("Cabinet", message);
}

// The sink is copied under the lock and called after it is released, so a sink that calls
// showError or setMessageSink again cannot deadlock on g_hookLock.
void showError(const std::string &title, const std::string &message)
{
    MessageSink sink;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        sink = g_sink;
    }
    if (sink)
        sink(title, message);
    else
        std::cerr << title << ": " << message << std::endl;
}

void setRunAfterExtractionAllowed(bool allowed)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_runAllowed = allowed;
}

bool runAfterExtractionAllowed()
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    return g_runAllowed;
}

void setLauncher(Launcher launcher)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_launcher = std::move(launcher);
}

// An empty path is ignored; otherwise the host's launcher is used, or xdg-open when none is set.
void launch(const std::string &path)
{
    if (path.empty())
        return;
    Launcher launcher;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        launcher = g_launcher;
    }
    if (launcher)
        launcher(path);
    else
        spawnOpener(path);
}

void setLibraryFolder(const std::string &folder)
{
    detail::setLibraryFolder(folder);
}

} // namespace basCabUtil

namespace detail {

// Must run inside a catch block. Only the first exception is kept, and later ones are dropped
// until rethrowHandlerException clears it.
void keepHandlerException()
{
    if (!g_handlerError)
        g_handlerError = std::current_exception();
}

void rethrowHandlerException()
{
    // Clearing before the throw means the next Compress starts with no kept error.
    if (std::exception_ptr e = std::exchange(g_handlerError, nullptr))
        std::rethrow_exception(e);
}

// Saves the previous pass, extractor and mode so that the destructor can bring them back, then
// makes this pass the innermost one. The mode comes from the caller, not from g_passMode.
ExtractPass::ExtractPass(clsExtractCab *ex, int32_t passMode, std::string dest)
    : extractor(ex), mode(passMode), destination(std::move(dest)), m_outer(g_pass),
      m_outerExtractor(g_extractor), m_outerMode(g_passMode)
{
    g_pass = this;
    g_extractor = ex;
}

ExtractPass::~ExtractPass()
{
    g_pass = m_outer;
    // A pass started from a handler leaves the module as the outer pass had it.
    if (m_outer) {
        g_extractor = m_outerExtractor;
        g_passMode = m_outerMode;
    }
}

void ExtractPass::rethrow()
{
    if (std::exception_ptr e = std::exchange(error, nullptr))
        std::rethrow_exception(e);
}

// For a copy notification, 1 extracts the file and 0 skips it. A listing pass records every file
// through AddFileCabName and skips them all. An extraction pass extracts only files listed earlier
// with ExtractFlag set.
int32_t notifyRoutine(int32_t notifyType, CabNotification *record)
{
    ExtractPass *pass = g_pass;
    if (!record || !pass || !pass->extractor)
        return 0;
    clsExtractCab *extractor = pass->extractor;
    // Nothing may escape into the reader: a handler's exception is kept and raised again
    // once the pass is over; meanwhile no further file is extracted.
    try {
        const clsCabreadStruct info = toStruct(*record);
        const bool extracting = pass->mode == basCabUtil::PassExtraction;
        switch (notifyType) {
        case NotifyCopyFile: {
            if (!extracting) {
                extractor->AddFileCabName(info.psz1, info.fdate, info.ftime, info.cb, info.Attribs);
                return 0;
            }
            // Once a handler has failed during this pass, every later file is skipped.
            if (pass->error)
                return 0;
            std::shared_ptr<clsCompressedFile> match;
            clsCompressedFiles &files = extractor->CompressedFiles();
            // Linear search of the one-based list; the first entry with the same name wins. A name
            // never listed counts as not wanted, but the handler still sees it with Extract false.
            for (int32_t i = 1; i <= files.Count(); ++i) {
                auto item = files.Item(i);
                if (item->FileCabName == info.psz1) {
                    match = item;
                    break;
                }
            }
            const bool wanted = match && match->ExtractFlag;
            bool cancel = false;
            extractor->RaiseExtractStatus(NotifyCopyFile, info, wanted, cancel);
            // The handler's cancel skips only this file; it does not answer -1, so the extraction
            // goes on.
            return wanted && !cancel ? 1 : 0;
        }
        case NotifyPartialFile:
            if (extracting) {
                bool cancel = false;
                extractor->RaiseExtractStatus(notifyType, info, false, cancel);
            }
            return extracting ? 1 : 0;
        case NotifyCloseFileInfo: {
            // Runs in both pass modes. A name that fails safeRelative is neither touched nor
            // launched, but the handler is still told. cb == 1 marks a file to be run after
            // extraction.
            if (safeRelative(info.psz1)) {
                const std::string path = targetPath(pass->destination, info.psz1);
                restoreFile(path, info);
                if (info.cb == 1 && basCabUtil::runAfterExtractionAllowed())
                    basCabUtil::launch(path);
            }
            if (extracting) {
                bool cancel = false;
                extractor->RaiseExtractStatus(NotifyCloseFileInfo, info, false, cancel);
            }
            return 1;
        }
        default:
            if (extracting) {
                bool cancel = false;
                extractor->RaiseExtractStatus(notifyType, info, false, cancel);
            }
            return 0;
        }
    } catch (...) {
        if (!pass->error)
            pass->error = std::current_exception();
        // After a handler failure, a close notification still answers 1 as on the normal path,
        // while a copy answers 0, so the file is skipped.
        return notifyType == NotifyCloseFileInfo ? 1 : 0;
    }
}

int16_t statusRoutine(int32_t statusType, int32_t value1, int32_t value2)
{
    // With no registered creator the writer gets 0 and carries on.
    clsCreateCab *creator = g_creator;
    if (!creator)
        return 0;
    try {
        // A handler that sets cancel makes the writer stop with -1.
        return creator->RaiseCompressStatus(statusType, value1, value2) ? -1 : 0;
    } catch (...) {
        // Stops the writer; Compress raises the handler's own error instead of "User Abort".
        keepHandlerException();
        return -1;
    }
}

} // namespace detail
} // namespace cabinet
