// One notification of the cabinet reader, as properties.
#pragma once

#include <cstdint>
#include <string>

namespace cabinet {

class clsCabreadStruct {
public:
    int32_t cb = 0;
    std::string psz1;
    std::string psz2;
    std::string psz3;
    int32_t fdate = 0;
    int32_t ftime = 0;
    int32_t Attribs = 0;
    int32_t SetID = 0;
    int16_t iCabinet = 0;
    int32_t NotifyError = 0;
};

} // namespace cabinet
