// The exported wrapper: argument checks, the notification relay between the engine and the
// caller's routine, target paths and folder creation.
#include "../include/cabread.h"
#include "Engine.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

using cabread::Engine;
using cabread::Note;

namespace {

// Everything one extraction needs lives in its context, so that contexts opened side by side,
// or one opened from inside another's notification, never see each other's state.
struct Context {
    explicit Context(CabError *error) : engine(error) {}
    Engine engine;
    std::string destination;
    CabNotifyRoutine routine = nullptr;
    bool dead = false;     // a failed test or extraction: only Release may follow
    bool running = false;  // inside ExtractCab
    bool released = false; // Release came from inside its own extraction: freed when it ends
};

// Handles the library gave out and has not taken back: a stale or foreign handle is refused
// instead of being used.
std::mutex g_liveLock;
std::unordered_set<Context *> g_live;

std::atomic<CabMessageRoutine> g_messageRoutine{nullptr};

Context *live(CabContext handle)
{
    std::lock_guard<std::mutex> guard(g_liveLock);
    auto *ctx = static_cast<Context *>(handle);
    return g_live.count(ctx) ? ctx : nullptr;
}

void destroy(Context *ctx)
{
    {
        std::lock_guard<std::mutex> guard(g_liveLock);
        g_live.erase(ctx);
    }
    delete ctx;
}

void showError(const std::string &text)
{
    if (CabMessageRoutine routine = g_messageRoutine.load())
        routine("Error!", text.c_str());
    else
        std::fprintf(stderr, "Error!: %s\n", text.c_str());
}

void reportFolderFailure(const std::string &folder)
{
    showError("Failed to create directory " + folder);
}

int32_t callRoutine(const Context &ctx, int type, const Note &note)
{
    CabNotification rec{};
    rec.cb = note.cb;
    rec.psz1 = note.psz1.c_str();
    rec.psz2 = note.psz2.c_str();
    rec.psz3 = note.psz3.c_str();
    rec.fdate = note.fdate;
    rec.ftime = note.ftime;
    rec.Attribs = note.attribs;
    rec.SetID = note.setId;
    rec.iCabinet = note.iCabinet;
    rec.NotifyError = note.error;
    return ctx.routine(type, &rec);
}

int openDir(int parent, const char *name)
{
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Enters (creating it when missing) the folder level name below dir. A symbolic link in its
// place is never followed: the file below it is refused.
int enterLevel(int dir, const std::string &level, const std::string &shown)
{
    if (::mkdirat(dir, level.c_str(), 0777) != 0 && errno != EEXIST)
        reportFolderFailure(shown);
    return openDir(dir, level.c_str());
}

// Opens destination + relative (already confined) path for writing, creating the folders
// below the destination level by level. An existing name is removed first and the file is
// created afresh, so a link planted in the destination (symbolic or hard) is never written
// through.
int openTarget(const std::string &destination, const std::string &relative)
{
    if (relative.empty())
        return -1;
    // The destination itself may be several levels deep and may not exist yet.
    for (size_t i = 1; i < destination.size(); ++i) {
        if (destination[i] == '/') {
            std::string level = destination.substr(0, i);
            if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
                reportFolderFailure(level + "/");
                break;
            }
        }
    }
    int dir = ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return -1;
    size_t start = 0;
    std::string made = destination;
    for (;;) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos)
            break;
        std::string level = relative.substr(start, slash - start);
        made += level + "/";
        int sub = enterLevel(dir, level, made);
        ::close(dir);
        if (sub < 0)
            return -1;
        dir = sub;
        start = slash + 1;
    }
    const char *leaf = relative.c_str() + start;
    // Read and write: the engine copies bytes shared with a later file back out of it.
    const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    if (::unlinkat(dir, leaf, 0) != 0 && errno != ENOENT) {
        ::close(dir);
        return -1;
    }
    int fd = ::openat(dir, leaf, flags, 0666);
    ::close(dir);
    return fd;
}

intptr_t relay(Context &ctx, int type, const Note &note, intptr_t handle)
{
    // After Release from inside a notification the caller wants nothing more of this pass.
    if (ctx.released) {
        if (type == NotifyCloseFileInfo)
            ::close(static_cast<int>(handle));
        return type == NotifyCopyFile || type == NotifyCloseFileInfo ? -1 : 0;
    }
    switch (type) {
    case NotifyCabinetInfo:
    case NotifyPartialFile:
    case NotifyNextCabinet:
        callRoutine(ctx, type, note);
        return 0;
    case NotifyCopyFile: {
        const int32_t wanted = callRoutine(ctx, type, note);
        if (ctx.released)
            return -1;
        if (wanted == 0)
            return 0;
        if (wanted == -1)
            return -1; // the routine asks to stop: the engine records a user abort
        int fd = openTarget(ctx.destination, note.psz1);
        return fd < 0 ? -1 : fd;
    }
    case NotifyCloseFileInfo:
        ::close(static_cast<int>(handle));
        callRoutine(ctx, type, note);
        return 1;
    default:
        return 0;
    }
}

} // namespace

extern "C" {

CABREAD_API CabContext CABREAD_CALL OpenCabFile(CabError *error)
{
    if (!error)
        return nullptr;
    Context *ctx = new (std::nothrow) Context(error);
    if (ctx) {
        try {
            std::lock_guard<std::mutex> guard(g_liveLock);
            g_live.insert(ctx);
        } catch (const std::bad_alloc &) {
            delete ctx;
            ctx = nullptr;
        }
    }
    if (!ctx) {
        error->ErrorCode = CabErrOutOfMemory;
        error->ErrorDetail = 0;
        error->ErrorFlag = 1;
    }
    return ctx;
}

CABREAD_API int32_t CABREAD_CALL IsCabFile(CabContext context, const char *path)
{
    Context *ctx = live(context);
    if (!ctx || !path || ctx->dead || ctx->running)
        return 0;
    // Non-blocking so that a named pipe given as the path cannot hang the test.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    bool yes = false;
    if (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            yes = ctx->engine.isCabinet(fd);
        ::close(fd);
    }
    if (!yes) {
        ctx->dead = true;
        return 0;
    }
    return 1;
}

CABREAD_API int32_t CABREAD_CALL ExtractCab(CabContext context, const char *cabinetPath,
                                            CabNotifyRoutine notify, const char *destinationDir)
{
    Context *ctx = live(context);
    // A second extraction on a context that is extracting (from inside its own notification)
    // is refused; the running one goes on untouched.
    if (!ctx || !cabinetPath || !notify || !destinationDir || ctx->dead || ctx->running)
        return 0;
    ctx->destination = destinationDir;
    if (ctx->destination.empty())
        ctx->destination = "./"; // the current folder, never the root
    else if (ctx->destination.back() != '/')
        ctx->destination += '/';
    ctx->routine = notify;
    std::string path = cabinetPath;
    size_t cut = path.rfind('/');
    std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    ctx->running = true;
    bool ok = false;
    try {
        ok = ctx->engine.copy(folder, name, [ctx](int type, const Note &note, intptr_t handle) {
            return relay(*ctx, type, note, handle);
        });
    } catch (...) {
        ok = false; // nothing crosses the C boundary
    }
    ctx->running = false;
    ctx->routine = nullptr;
    if (ctx->released) {
        destroy(ctx);
        return 0;
    }
    if (!ok) {
        ctx->dead = true;
        return 0;
    }
    return 1;
}

CABREAD_API int32_t CABREAD_CALL Release(CabContext context)
{
    if (!context)
        return 0;
    Context *ctx = live(context);
    if (!ctx)
        return 1; // already given back
    if (ctx->running) {
        ctx->released = true;
        return 1;
    }
    destroy(ctx);
    return 1;
}

CABREAD_API void CABREAD_CALL SetCabMessageRoutine(CabMessageRoutine routine)
{
    g_messageRoutine.store(routine);
}

} // extern "C"
