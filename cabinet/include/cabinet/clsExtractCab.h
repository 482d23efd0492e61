// Lists and extracts the files of a cabinet through the cabinet reader. Reader errors are
// shown through the message sink of basCabUtil and end the pass; they are not raised.
#pragma once

#include "CabinetObject.h"
#include "clsCabreadStruct.h"
#include "clsCompressedFiles.h"

#include <cstdint>
#include <functional>
#include <string>

namespace cabinet {

class clsExtractCab : public CabinetObject {
public:
    // Raised for every notification of an extraction pass: the notification type, the
    // notification, the listed file's ExtractFlag (false when the notification is not about
    // a listed file) and a Cancel flag; Cancel on a copy notification skips the file.
    using ExtractStatusHandler =
        std::function<void(int32_t StatusType, const clsCabreadStruct &StatusInfo, bool Extract, bool &Cancel)>;

    clsExtractCab();
    ~clsExtractCab() override;
    clsExtractCab(const clsExtractCab &) = delete;
    clsExtractCab &operator=(const clsExtractCab &) = delete;

    std::string CabFileName;
    ExtractStatusHandler ExtractStatus;

    const std::string &DestinationDir() const { return m_destinationDir; }
    clsCompressedFiles &CompressedFiles() { return m_files; }
    const clsCompressedFiles &CompressedFiles() const { return m_files; }

    int16_t GetFileCount() const;
    // Appends the cabinet's files to CompressedFiles; nothing is written to disk.
    void GetFilesInfo();
    // Extracts every listed file whose ExtractFlag is set into psDestinationDir.
    void ExtractFiles(const std::string &psDestinationDir);
    void AddFileCabName(const std::string &psFileName, int32_t plFileDate, int32_t plFileTime,
                        int32_t plFileSize, int32_t plFileAttr);
    void RaiseExtractStatus(int32_t StatusType, const clsCabreadStruct &StatusInfo, bool Extract, bool &Cancel);
    // One pass over the cabinet in the current pass mode; File is not used.
    void Extract(const std::string &DestinationDir, const std::string &File);

private:
    std::string m_destinationDir;
    clsCompressedFiles m_files;
};

} // namespace cabinet
