// Common base of the objects the factory creates by name.
#pragma once

#include <memory>
#include <string_view>

namespace cabinet {

class CabinetObject {
public:
    virtual ~CabinetObject() = default;
};

// Creates "cabinet.clsExtractCab", "cabinet.clsCreateCab", "cabinet.clsCompressedFile",
// "cabinet.clsCompressedFiles", "cabinet.clsToCompressFile" or "cabinet.clsToCompressFiles"
// (the name compared without regard to case). Unknown names raise CabinetError 429.
std::unique_ptr<CabinetObject> CreateObject(std::string_view progId);

// CreateObject with the type the caller expects; raises CabinetError 429 on a mismatch.
template <typename T>
std::unique_ptr<T> CreateObjectAs(std::string_view progId);

} // namespace cabinet

#include "CabinetError.h"

template <typename T>
std::unique_ptr<T> cabinet::CreateObjectAs(std::string_view progId)
{
    std::unique_ptr<CabinetObject> object = CreateObject(progId);
    if (T *typed = dynamic_cast<T *>(object.get())) {
        object.release();
        return std::unique_ptr<T>(typed);
    }
    throw CabinetError(ErrCannotCreateObject, "ActiveX component can't create object");
}
