// The exported wrapper: argument checks, the notification relay between the engine and the
// caller's routine, target paths and folder creation.
#include "../include/cabread.h"
#include "Engine.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using cabread::Engine;
using cabread::Note;

namespace {

// One extraction at a time per process: these belong to the running one.
std::string g_destination;
CabNotifyRoutine g_routine = nullptr;
bool g_contextGone = true;

void destroy(CabContext context)
{
    delete static_cast<Engine *>(context);
    g_contextGone = true;
}

int32_t callRoutine(int type, const Note &note)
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
    return g_routine(type, &rec);
}

int openDir(int parent, const char *name)
{
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Opens destination + relative (already confined) path for writing, creating the folders
// below the destination level by level. Folders are entered without following symbolic
// links, so nothing escapes the destination through one. An existing file is replaced.
int openTarget(const std::string &relative)
{
    if (relative.empty())
        return -1;
    // The destination itself may be several levels deep and may not exist yet.
    std::string dest = g_destination;
    for (size_t i = 1; i < dest.size(); ++i) {
        if (dest[i] == '/') {
            std::string level = dest.substr(0, i);
            if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
                std::fprintf(stderr, "Error!: Failed to create directory %s/\n", level.c_str());
                break;
            }
        }
    }
    int dir = ::open(dest.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return -1;
    size_t start = 0;
    std::string made = dest;
    for (;;) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos)
            break;
        std::string level = relative.substr(start, slash - start);
        made += level + "/";
        if (::mkdirat(dir, level.c_str(), 0777) != 0 && errno != EEXIST)
            std::fprintf(stderr, "Error!: Failed to create directory %s\n", made.c_str());
        int sub = openDir(dir, level.c_str());
        ::close(dir);
        if (sub < 0)
            return -1;
        dir = sub;
        start = slash + 1;
    }
    const char *leaf = relative.c_str() + start;
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(dir, leaf, flags, 0666);
    if (fd < 0 && (errno == EACCES || errno == ELOOP || errno == EPERM)) {
        // A read-only file left by an earlier extraction, or a link: replace it.
        if (::unlinkat(dir, leaf, 0) == 0)
            fd = ::openat(dir, leaf, flags | O_EXCL, 0666);
    }
    ::close(dir);
    return fd;
}

intptr_t relay(int type, const Note &note, intptr_t handle)
{
    switch (type) {
    case NotifyCabinetInfo:
    case NotifyPartialFile:
    case NotifyNextCabinet:
        callRoutine(type, note);
        return 0;
    case NotifyCopyFile: {
        const int32_t wanted = callRoutine(type, note);
        if (wanted == 0)
            return 0;
        if (wanted == -1)
            return -1; // the routine asks to stop: the engine records a user abort
        int fd = openTarget(note.psz1);
        return fd < 0 ? -1 : fd;
    }
    case NotifyCloseFileInfo:
        ::close(static_cast<int>(handle));
        callRoutine(type, note);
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
    Engine *engine = new (std::nothrow) Engine(error);
    g_contextGone = engine == nullptr;
    if (!engine) {
        error->ErrorCode = CabErrOutOfMemory;
        error->ErrorDetail = 0;
        error->ErrorFlag = 1;
    }
    return engine;
}

CABREAD_API int32_t CABREAD_CALL IsCabFile(CabContext context, const char *path)
{
    if (!context || !path || g_contextGone)
        return 0;
    // Non-blocking so that a named pipe given as the path cannot hang the test.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    bool yes = false;
    if (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            yes = static_cast<Engine *>(context)->isCabinet(fd);
        ::close(fd);
    }
    if (!yes) {
        destroy(context);
        return 0;
    }
    return 1;
}

CABREAD_API int32_t CABREAD_CALL ExtractCab(CabContext context, const char *cabinetPath,
                                            CabNotifyRoutine notify, const char *destinationDir)
{
    if (!context || !cabinetPath || !notify || !destinationDir || g_contextGone)
        return 0;
    g_destination = destinationDir;
    if (g_destination.empty())
        g_destination = "./"; // the current folder, never the root
    else if (g_destination.back() != '/')
        g_destination += '/';
    g_routine = notify;
    std::string path = cabinetPath;
    size_t cut = path.rfind('/');
    std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    bool ok = static_cast<Engine *>(context)->copy(folder, name, relay);
    g_routine = nullptr;
    if (!ok) {
        destroy(context);
        return 0;
    }
    return 1;
}

CABREAD_API int32_t CABREAD_CALL Release(CabContext context)
{
    if (!context)
        return 0;
    if (g_contextGone)
        return 1;
    destroy(context);
    return 1;
}

} // extern "C"
