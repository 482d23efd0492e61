// The reader and writer libraries, loaded by name at their first use.
#pragma once

#include "cabread.h"
#include "cabwrite.h"

#include <string>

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

// A handler's exception caught inside a routine, raised again once the call is over.
void keepHandlerException();
void rethrowHandlerException();
bool handlerFailed();

} // namespace cabinet::detail
