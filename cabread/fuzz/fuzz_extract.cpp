// libFuzzer target: the whole extraction path, from IsCabFile to the files on disk.
#include "cabread.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string g_root;

int32_t answer(int32_t type, CabNotification *rec)
{
    // Every file is extracted, but huge declared sizes would only measure the disk.
    if (type == NotifyCopyFile)
        return rec->cb <= (4 << 20) ? 1 : 0;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (g_root.empty()) {
        char tmpl[] = "/tmp/cabread-fuzz-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        g_root = tmpl;
    }
    const std::string cab = g_root + "/input.cab";
    const std::string dest = g_root + "/out";
    if (FILE *f = std::fopen(cab.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }
    CabError err{};
    CabContext ctx = OpenCabFile(&err);
    if (IsCabFile(ctx, cab.c_str()) == 1)
        ExtractCab(ctx, cab.c_str(), answer, dest.c_str());
    Release(ctx);
    // Nothing may land outside the destination folder.
    for (const auto &e : std::filesystem::directory_iterator(g_root))
        if (e.path().filename() != "input.cab" && e.path().filename() != "out")
            std::abort();
    std::error_code ec;
    std::filesystem::remove_all(dest, ec);
    return 0;
}
