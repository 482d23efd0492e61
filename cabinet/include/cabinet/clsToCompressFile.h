// One source file to be put into a cabinet.
#pragma once

#include "CabinetObject.h"

#include <cstdint>
#include <string>

namespace cabinet {

class clsToCompressFile : public CabinetObject {
public:
    std::string SourcePath;      // full path of the file on disk
    std::string NameInCab;       // name in the cabinet; a '/' becomes the cabinet's '\'
    bool ExecuteFlag = false;    // mark the file to run after extraction
    int16_t CompressionType = 0; // 0 stores, 1 compresses with MSZIP
};

} // namespace cabinet
