// Extracts every file of a cabinet (and its set) with cabread, like `cabextract -q -d DIR`.
// With --rss it prints the peak resident set size in KiB afterwards.
#include "cabread.h"

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {
int32_t extractAll(int32_t type, CabNotification *) { return type == NotifyCopyFile ? 1 : 0; }
}

int main(int argc, char **argv)
{
    bool rss = argc > 1 && std::strcmp(argv[1], "--rss") == 0;
    if (argc != 3 + (rss ? 1 : 0)) {
        std::fprintf(stderr, "usage: %s [--rss] CABINET DESTINATION\n", argv[0]);
        return 2;
    }
    const char *cab = argv[1 + rss];
    const char *dest = argv[2 + rss];
    CabError err{};
    CabContext ctx = OpenCabFile(&err);
    int rc = 0;
    if (IsCabFile(ctx, cab) != 1 || ExtractCab(ctx, cab, extractAll, dest) != 1) {
        std::fprintf(stderr, "%s: error %d (detail %d)\n", cab, err.ErrorCode, err.ErrorDetail);
        rc = 1;
    }
    Release(ctx);
    if (rss) {
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("peak_rss_kib %ld\n", ru.ru_maxrss);
    }
    return rc;
}
