/*
 * Maps a program name to a new object of one of the six Cabinet classes. The name is lower-cased
 * byte by byte and then compared with each known name in turn. The matching object is returned to
 * the caller, who owns it. CreateObjectAs relies on this function and then checks the type.
 */
#include "cabinet/CabinetObject.h"
#include "cabinet/clsCompressedFiles.h"
#include "cabinet/clsCreateCab.h"
#include "cabinet/clsExtractCab.h"
#include "cabinet/clsToCompressFiles.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace cabinet {

std::unique_ptr<CabinetObject> CreateObject(std::string_view progId)
{
    std::string id(progId);
    // Each char is passed to std::tolower as unsigned char, which avoids undefined behaviour for
    // bytes above 127. In the default C locale only ASCII letters change.
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (id == "cabinet.clsextractcab")
        return std::make_unique<clsExtractCab>();
    if (id == "cabinet.clscreatecab")
        return std::make_unique<clsCreateCab>();
    if (id == "cabinet.clscompressedfile")
        return std::make_unique<clsCompressedFile>();
    if (id == "cabinet.clscompressedfiles")
        return std::make_unique<clsCompressedFiles>();
    if (id == "cabinet.clstocompressfile")
        return std::make_unique<clsToCompressFile>();
    if (id == "cabinet.clstocompressfiles")
        return std::make_unique<clsToCompressFiles>();
    // Any other name, the empty one included, ends here with error 429.
    throw CabinetError(ErrCannotCreateObject, "ActiveX component can't create object");
}

} // namespace cabinet
