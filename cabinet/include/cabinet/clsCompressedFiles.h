// The files of a cabinet, in the order the cabinet lists them.
#pragma once

#include "CabinetObject.h"
#include "clsCompressedFile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace cabinet {

class clsCompressedFiles : public CabinetObject {
public:
    void Add(std::shared_ptr<clsCompressedFile> pCompressedFile);
    int32_t Count() const { return int32_t(m_items.size()); }
    // Index from 1; out of range raises CabinetError 9.
    std::shared_ptr<clsCompressedFile> Item(int32_t Index) const;

private:
    std::vector<std::shared_ptr<clsCompressedFile>> m_items;
};

} // namespace cabinet
