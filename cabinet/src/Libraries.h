// The reader and writer libraries, loaded by name at their first use.
#pragma once

#include "cabread.h"
#include "cabwrite.h"

#include <cstdint>
#include <exception>
#include <string>

namespace cabinet {
class clsExtractCab;
}

namespace cabinet::detail {

struct CabreadApi {
    PfnOpenCabFile OpenCabFile;
    PfnIsCabFile IsCabFile;
    PfnExtractCab ExtractCab;
    PfnRelease Release;
};

struct CabwriteApi {
    PfnCreateCabFile CreateCabFile;
    PfnAddFileToCab AddFileToCab;
    PfnFlushCabinet FlushCabinet;
    PfnCommit Commit;
};

// Each raises CabinetError (53 or 453) when the library or an entry point is missing.
const CabreadApi &cabread();
const CabwriteApi &cabwrite();
void setLibraryFolder(const std::string &folder);

// Routines handed to the reader and the writer.
int32_t notifyRoutine(int32_t notifyType, CabNotification *record);
int16_t statusRoutine(int32_t statusType, int32_t value1, int32_t value2);

// A handler's exception caught inside the status routine, raised again once the call is over.
void keepHandlerException();
void rethrowHandlerException();

// One extraction pass as the notification routine sees it. A handler may start another pass
// (on the same extractor or another): passes nest, and the innermost one receives the
// reader's notifications until it ends, so the outer one carries on with its own state.
class ExtractPass {
public:
    ExtractPass(clsExtractCab *extractor, int32_t mode, std::string destination);
    ~ExtractPass();
    ExtractPass(const ExtractPass &) = delete;
    ExtractPass &operator=(const ExtractPass &) = delete;
    // Raises a handler's exception kept during the pass.
    void rethrow();

    clsExtractCab *const extractor;
    const int32_t mode;
    const std::string destination;
    std::exception_ptr error;

private:
    ExtractPass *m_outer;
    clsExtractCab *m_outerExtractor;
    int32_t m_outerMode;
};

} // namespace cabinet::detail
