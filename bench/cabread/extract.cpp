// Extracts every file of each cabinet given (and its set) with cabread, like
// `cabextract -q -d DIR CABINET...`. With --rss it prints the peak resident set size in KiB afterwards.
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
    if (argc < 3 + (rss ? 1 : 0)) {
        std::fprintf(stderr, "usage: %s [--rss] CABINET... DESTINATION\n", argv[0]);
        return 2;
    }
    const char *dest = argv[argc - 1];
    int rc = 0;
    for (int i = 1 + rss; i < argc - 1 && rc == 0; ++i) {
        const char *cab = argv[i];
        CabError err{};
        CabContext ctx = OpenCabFile(&err);
        if (IsCabFile(ctx, cab) != 1 || ExtractCab(ctx, cab, extractAll, dest) != 1) {
            std::fprintf(stderr, "%s: error %d (detail %d)\n", cab, err.ErrorCode, err.ErrorDetail);
            rc = 1;
        }
        Release(ctx);
    }
    if (rss) {
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("peak_rss_kib %ld\n", ru.ru_maxrss);
    }
    return rc;
}
