/*
 * One-based list of the files read from a cabinet. Item throws ErrSubscriptOutOfRange for any
 * index outside 1..Count.
 */
#include "cabinet/clsCompressedFiles.h"
#include "cabinet/CabinetError.h"

namespace cabinet {

void clsCompressedFiles::Add(std::shared_ptr<clsCompressedFile> pCompressedFile)
{
    m_items.push_back(std::move(pCompressedFile));
}

std::shared_ptr<clsCompressedFile> clsCompressedFiles::Item(int32_t Index) const
{
    if (Index < 1 || Index > Count())
        throw CabinetError(ErrSubscriptOutOfRange, "Subscript out of range");
    return m_items[size_t(Index - 1)];
}

} // namespace cabinet
