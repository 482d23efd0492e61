// One file found in a cabinet.
#pragma once

#include "CabinetObject.h"

#include <cstdint>
#include <string>

namespace cabinet {

class clsCompressedFile : public CabinetObject {
public:
    std::string FileCabName;  // name stored in the cabinet, '/'-separated
    std::string RelativePath; // free for the caller; never filled here
    int32_t FileDate = 0;     // DOS date
    int32_t FileTime = 0;     // DOS time
    int32_t Attribs = 0;      // attribute bits as stored
    int32_t FileSize = 0;     // uncompressed size in bytes
    bool ExtractFlag = false; // to be extracted by clsExtractCab::ExtractFiles

    // Extraction goes through clsExtractCab; this one does nothing.
    bool Extract() { return false; }
};

} // namespace cabinet
