/*
 * Builds a cabinet from the queued files through the writer library, raising BeforeFileAdd for
 * each file and CompressStatus from the writer's progress reports. Compress registers this creator
 * so the status routine can reach it. Errors from the writer's record and kept handler exceptions
 * are thrown, and Commit is called on the handle before any error propagates.
 */
#include "cabinet/clsCreateCab.h"
#include "cabinet/CabinetError.h"
#include "cabinet/basCabUtil.h"
#include "Libraries.h"

namespace cabinet {
namespace {

// Size of uncompressed data after which the writer begins a new folder at the next file.
constexpr int32_t kFolderThreshold = 500000;

void raiseIfError(const CabWriteError &error)
{
    if (error.ErrorFlag)
        throw CabinetError(error.ErrorCode, basCabUtil::createErrorText(error.ErrorCode));
}

// True for an empty string or one of only spaces and tabs.
bool blank(const std::string &s)
{
    return s.find_first_not_of(" \t") == std::string::npos;
}

} // namespace

// Unregisters this creator so the status routine never calls an object that is gone.
clsCreateCab::~clsCreateCab()
{
    if (basCabUtil::currentCreator() == this)
        basCabUtil::setCurrentCreator(nullptr);
}

bool clsCreateCab::RaiseCompressStatus(int32_t StatusType, int32_t StatusInfo1, int32_t StatusInfo2)
{
    bool cancel = false;
    if (CompressStatus)
        CompressStatus(StatusType, StatusInfo1, StatusInfo2, cancel);
    return cancel;
}

void clsCreateCab::Compress()
{
    // A blank cabinet name or an empty list returns silently, without loading the writer.
    if (blank(CabinetFile) || m_files.Count() == 0)
        return;
    const detail::CabwriteApi &writer = detail::cabwrite();
    // Registered before the first writer call so that statusRoutine finds this creator during
    // AddFileToCab.
    basCabUtil::setCurrentCreator(this);
    CabWriteError error{};
    CabWriteHandle handle = 0;
    try {
        handle = writer.CreateCabFile(CabinetFile.c_str(), 0, &error, kFolderThreshold);
        raiseIfError(error);
        for (int32_t i = 1; i <= m_files.Count(); ++i) {
            const std::shared_ptr<clsToCompressFile> item = m_files.Item(i);
            bool cancel = false;
            if (BeforeFileAdd)
                BeforeFileAdd(int16_t(i), item->SourcePath, cancel);
            // Cancel stops adding further files; those already added are still flushed.
            if (cancel)
                break;
            writer.AddFileToCab(handle, item->SourcePath.c_str(), item->NameInCab.c_str(),
                                item->ExecuteFlag ? -1 : 0, item->CompressionType, &detail::statusRoutine);
            // A handler's exception caught in the status routine is raised before the writer's own
            // error, so the caller sees it instead of "User Abort".
            detail::rethrowHandlerException();
            raiseIfError(error);
        }
        writer.FlushCabinet(handle);
        raiseIfError(error);
    } catch (...) {
        writer.Commit(handle); // gives the handle back; the error raised is the first one
        throw;
    }
}

} // namespace cabinet
