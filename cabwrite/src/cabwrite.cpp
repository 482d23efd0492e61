// The C entry points: a table of open cabinets behind 32-bit handles. No exception leaves
// this file; failures go into the caller's error record.
#include "../include/cabwrite.h"
#include "CabWriter.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace {

struct Entry {
    std::unique_ptr<cabwrite::CabWriter> writer;
    // The error record given to CreateCabFile; every later failure on the handle is written there.
    CabWriteError *error = nullptr;
    // A failed handle refuses every further step until Commit removes it.
    bool failed = false;
};

std::mutex g_lock;
std::map<CabWriteHandle, Entry> g_open;
CabWriteHandle g_next = 1;

void record(CabWriteError *error, int32_t code, int32_t detail)
{
    if (!error)
        return;
    error->ErrorCode = code;
    error->ErrorDetail = detail;
    error->ErrorFlag = 1;
}

// Runs one step on a live handle; a failure is recorded and spoils the handle.
template <typename Step>
int16_t run(CabWriteHandle handle, Step step, bool release)
{
    // The global lock is held through the whole step, compression waits included, so calls on all
    // handles run one at a time.
    std::lock_guard<std::mutex> guard(g_lock);
    const auto it = g_open.find(handle);
    // An unknown or failed handle returns 0 without touching the error record.
    if (it == g_open.end() || it->second.failed)
        return 0;
    Entry &entry = it->second;
    try {
        step(*entry.writer);
    } catch (const cabwrite::WriteFailure &f) {
        record(entry.error, f.code, f.detail);
        entry.failed = true;
    } catch (const std::bad_alloc &) {
        record(entry.error, CabWriteErrOutOfMemory, 0);
        entry.failed = true;
    } catch (...) {
        // Any other exception is reported as a compression error.
        record(entry.error, CabWriteErrCompress, 0);
        entry.failed = true;
    }
    if (entry.failed) {
        entry.writer.reset(); // removes the temporary files now, not at Commit
        return 0;
    }
    // Only a successful flush releases the handle; erasing it destroys the writer, whose cabinet
    // has already been renamed into place.
    if (release)
        g_open.erase(it);
    // -1 means success, 0 failure.
    return -1;
}

} // namespace

extern "C" {

CABWRITE_API CabWriteHandle CABWRITE_CALL CreateCabFile(const char *cabinetPath, int32_t /*reserved*/,
                                                        CabWriteError *error, int32_t folderThreshold)
{
    try {
        // A null path becomes empty, which open rejects with EINVAL; if open throws, the writer's
        // destructor removes any temporary file it made.
        auto writer = std::make_unique<cabwrite::CabWriter>(cabinetPath ? cabinetPath : "", folderThreshold);
        writer->open();
        std::lock_guard<std::mutex> guard(g_lock);
        // Skips 0, which callers read as failure, and any handle still in use after the counter
        // wraps.
        while (g_next == 0 || g_open.count(g_next))
            ++g_next;
        const CabWriteHandle handle = g_next++;
        g_open[handle] = Entry{std::move(writer), error, false};
        return handle;
    } catch (const cabwrite::WriteFailure &f) {
        record(error, f.code, f.detail);
    } catch (const std::bad_alloc &) {
        record(error, CabWriteErrOutOfMemory, 0);
    } catch (...) {
        record(error, CabWriteErrCreateCab, 0);
    }
    return 0;
}

CABWRITE_API int16_t CABWRITE_CALL AddFileToCab(CabWriteHandle handle, const char *sourcePath,
                                                const char *nameInCab, int16_t executeFlag,
                                                int16_t compressionType, CabWriteStatusRoutine status)
{
    return run(handle, [&](cabwrite::CabWriter &w) {
        w.addFile(sourcePath, nameInCab, executeFlag != 0, compressionType, status);
    }, false);
}

CABWRITE_API int16_t CABWRITE_CALL FlushCabinet(CabWriteHandle handle)
{
    return run(handle, [](cabwrite::CabWriter &w) { w.flush(); }, true);
}

CABWRITE_API int16_t CABWRITE_CALL Commit(CabWriteHandle handle)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Erasing a handle that was never flushed destroys its writer, which deletes its temporary
    // files and leaves the target untouched; a handle already released by FlushCabinet is gone
    // from the table, so Commit then returns 0.
    return g_open.erase(handle) ? -1 : 0;
}

} // extern "C"
