// The source files of a cabinet to be written. Its members never raise: a failed Item gives
// nothing, a failed Count gives 0, a source that is missing or excluded is skipped.
#pragma once

#include "CabinetObject.h"
#include "clsToCompressFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cabinet {

class clsToCompressFiles : public CabinetObject {
public:
    // Every file below psPath, named relative to psPath.
    void AddDirectory(const std::string &psPath);
    // Every file below psPath, named relative to psOriginalPath.
    void AddDirectory2(const std::string &psOriginalPath, const std::string &psPath);
    // Adds an existing plain file that is not hidden; a blank NameInCab becomes the file's
    // own name.
    void AddFile(const std::string &SourcePath, const std::string &NameInCab, int16_t CompressionType);
    int32_t Count() const { return int32_t(m_items.size()); }
    // Index from 1; nothing when out of range.
    std::shared_ptr<clsToCompressFile> Item(int32_t Index) const;
    void Remove(int32_t Index);

private:
    std::vector<std::shared_ptr<clsToCompressFile>> m_items;
};

} // namespace cabinet
