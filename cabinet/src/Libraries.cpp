/*
 * Loads the cabinet reader and writer shared libraries on first request and binds their entry
 * points into function tables. The handles and tables live in module state that one mutex guards.
 * cabread() and cabwrite() load from the folder given to setLibraryFolder, or else from the folder
 * holding the binary that contains this code. A folder change unloads both libraries, so the next
 * request loads them again. When the reader loads, its own messages are routed to the host's
 * message sink.
 */
#include "Libraries.h"

#include "cabinet/CabinetError.h"
#include "cabinet/basCabUtil.h"

#include <dlfcn.h>
#include <memory>
#include <mutex>

namespace cabinet::detail {
namespace {

// Deleter for LibHandle: the library is unloaded when its handle is reset or destroyed.
struct Closer {
    void operator()(void *handle) const { dlclose(handle); }
};
using LibHandle = std::unique_ptr<void, Closer>;

// Guards every global below; cabread, cabwrite and setLibraryFolder each hold it for their whole
// body.
std::mutex g_lock;
std::string g_folder;
LibHandle g_cabread;
LibHandle g_cabwrite;
CabreadApi g_cabreadApi{};
CabwriteApi g_cabwriteApi{};

// Asks dladdr for the file containing this function and cuts it at the last '/', e.g.
// "/opt/app/lib/libcabinet.so" gives "/opt/app/lib"; empty when dladdr fails or the name has no
// '/'.
std::string ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ownFolder), &info) && info.dli_fname) {
        const std::string self = info.dli_fname;
        const auto slash = self.find_last_of('/');
        if (slash != std::string::npos)
            return self.substr(0, slash);
    }
    return {};
}

LibHandle load(const std::string &name)
{
    std::string folder = g_folder.empty() ? ownFolder() : g_folder;
    // With no folder the bare name goes to dlopen, which then uses its own search path.
    const std::string path = folder.empty() ? name : folder + "/" + name;
    // Clears any earlier error, so the dlerror after a failed dlopen describes this call.
    dlerror();
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than at the
    // first call.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        throw CabinetError(ErrLibraryNotFound,
                           "Cannot load " + path + (why ? std::string(": ") + why : std::string()));
    }
    return LibHandle(handle);
}

template <typename Fn>
void bind(void *handle, const char *symbol, const char *library, Fn &out)
{
    // A missing symbol throws before out is written.
    void *address = dlsym(handle, symbol);
    if (!address)
        throw CabinetError(ErrEntryPointNotFound,
                           std::string("Can't find DLL entry point ") + symbol + " in " + library);
    out = reinterpret_cast<Fn>(address);
}

void CABREAD_CALL readerMessage(const char *title, const char *text)
{
    basCabUtil::showError(title ? title : "", text ? text : "");
}

} // namespace

const CabreadApi &cabread()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_cabread) {
        // Binding goes into a local table, and the handle is stored only after all four succeed. A
        // throw leaves g_cabread empty, so the next call tries again, while the local handle
        // unloads the library.
        LibHandle handle = load("libcabread.so");
        CabreadApi api{};
        bind(handle.get(), "OpenCabFile", "libcabread.so", api.OpenCabFile);
        bind(handle.get(), "IsCabFile", "libcabread.so", api.IsCabFile);
        bind(handle.get(), "ExtractCab", "libcabread.so", api.ExtractCab);
        bind(handle.get(), "Release", "libcabread.so", api.Release);
        // The reader's own message reaches the host's message sink; a reader without this
        // entry point keeps writing it to standard error.
        if (auto setRoutine = reinterpret_cast<PfnSetCabMessageRoutine>(dlsym(handle.get(), "SetCabMessageRoutine")))
            setRoutine(&readerMessage);
        g_cabreadApi = api;
        g_cabread = std::move(handle);
    }
    return g_cabreadApi;
}

const CabwriteApi &cabwrite()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_cabwrite) {
        LibHandle handle = load("libcabwrite.so");
        CabwriteApi api{};
        bind(handle.get(), "CreateCabFile", "libcabwrite.so", api.CreateCabFile);
        bind(handle.get(), "AddFileToCab", "libcabwrite.so", api.AddFileToCab);
        bind(handle.get(), "FlushCabinet", "libcabwrite.so", api.FlushCabinet);
        bind(handle.get(), "Commit", "libcabwrite.so", api.Commit);
        g_cabwriteApi = api;
        g_cabwrite = std::move(handle);
    }
    return g_cabwriteApi;
}

// Unloads both libraries and zeroes their tables; an empty folder brings back the lookup next to
// this module.
void setLibraryFolder(const std::string &folder)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_folder = folder;
    g_cabread.reset();
    g_cabwrite.reset();
    g_cabreadApi = {};
    g_cabwriteApi = {};
}

} // namespace cabinet::detail
