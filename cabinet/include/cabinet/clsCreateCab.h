// Writes one cabinet from the list in ToCompressFiles through the cabinet writer. Its
// errors are raised as CabinetError with the writer's texts; it shows nothing itself.
#pragma once

#include "CabinetObject.h"
#include "clsToCompressFiles.h"

#include <cstdint>
#include <functional>
#include <string>

namespace cabinet {

class clsCreateCab : public CabinetObject {
public:
    // Progress from the writer: type 1 after each data block (compressed size, uncompressed
    // size), type 2 after each file (file size, files so far). Cancel stops with "User Abort".
    using CompressStatusHandler =
        std::function<void(int32_t StatusType, int32_t StatusInfo1, int32_t StatusInfo2, bool &Cancel)>;
    // Before each file: its position from 1 and its SourcePath. Cancel stops adding; the
    // files added so far are still written.
    using BeforeFileAddHandler = std::function<void(int16_t FileCount, const std::string &filename, bool &Cancel)>;

    clsCreateCab() = default;
    ~clsCreateCab() override;
    clsCreateCab(const clsCreateCab &) = delete;
    clsCreateCab &operator=(const clsCreateCab &) = delete;

    std::string CabinetFile;
    CompressStatusHandler CompressStatus;
    BeforeFileAddHandler BeforeFileAdd;

    clsToCompressFiles &ToCompressFiles() { return m_files; }
    const clsToCompressFiles &ToCompressFiles() const { return m_files; }

    // Writes the cabinet anew from the current list; a blank CabinetFile or an empty list
    // does nothing. Raises CabinetError.
    void Compress();
    bool RaiseCompressStatus(int32_t StatusType, int32_t StatusInfo1, int32_t StatusInfo2);

private:
    clsToCompressFiles m_files;
};

} // namespace cabinet
