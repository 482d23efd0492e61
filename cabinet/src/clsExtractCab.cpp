#include "cabinet/clsExtractCab.h"
#include "cabinet/CabinetError.h"
#include "cabinet/basCabUtil.h"
#include "Libraries.h"

namespace cabinet {
namespace {

void raiseIfError(const CabError &error)
{
    if (error.ErrorFlag)
        throw CabinetError(error.ErrorCode, basCabUtil::extractErrorText(error.ErrorCode));
}

} // namespace

clsExtractCab::clsExtractCab()
{
    basCabUtil::setCurrentExtractor(this);
}

clsExtractCab::~clsExtractCab()
{
    // The notification routine must never reach an extractor that is gone.
    if (basCabUtil::currentExtractor() == this)
        basCabUtil::setCurrentExtractor(nullptr);
}

int16_t clsExtractCab::GetFileCount() const
{
    const int32_t count = m_files.Count();
    return count > 0x7FFF ? 0 : int16_t(count);
}

void clsExtractCab::GetFilesInfo()
{
    basCabUtil::setPassMode(basCabUtil::PassListing);
    Extract("", "");
}

void clsExtractCab::ExtractFiles(const std::string &psDestinationDir)
{
    basCabUtil::setPassMode(basCabUtil::PassExtraction);
    m_destinationDir = psDestinationDir;
    Extract(psDestinationDir, "");
}

void clsExtractCab::AddFileCabName(const std::string &psFileName, int32_t plFileDate, int32_t plFileTime,
                                   int32_t plFileSize, int32_t plFileAttr)
{
    auto file = std::make_shared<clsCompressedFile>();
    file->FileCabName = psFileName;
    file->FileDate = plFileDate;
    file->FileTime = plFileTime;
    file->FileSize = plFileSize;
    file->Attribs = plFileAttr;
    m_files.Add(std::move(file));
}

void clsExtractCab::RaiseExtractStatus(int32_t StatusType, const clsCabreadStruct &StatusInfo, bool Extract,
                                       bool &Cancel)
{
    if (ExtractStatus)
        ExtractStatus(StatusType, StatusInfo, Extract, Cancel);
}

void clsExtractCab::Extract(const std::string &DestinationDir, const std::string & /*File*/)
{
    // An empty destination is the current folder, never the root.
    const std::string destination = DestinationDir.empty() ? std::string(".") : DestinationDir;
    // Notifications belong to this pass, whichever extractor was created last and whatever
    // a handler starts meanwhile.
    detail::ExtractPass pass(this, basCabUtil::passMode(), destination);
    try {
        // A reader that cannot be loaded is an extraction error like any other: shown, not thrown.
        const detail::CabreadApi &reader = detail::cabread();
        CabError error{};
        CabContext context = reader.OpenCabFile(&error);
        try {
            const int32_t isCab = reader.IsCabFile(context, CabFileName.c_str());
            raiseIfError(error);
            if (isCab == 1) {
                reader.ExtractCab(context, CabFileName.c_str(), &detail::notifyRoutine, destination.c_str());
                raiseIfError(error);
            }
        } catch (const CabinetError &e) {
            basCabUtil::showCritical(e.description());
        }
        reader.Release(context);
    } catch (const CabinetError &e) {
        basCabUtil::showCritical(e.description());
    }
    pass.rethrow();
}

} // namespace cabinet
