// Packs the same deterministic 100 MiB of order-like text and database-like pages with our
// cabinet writer (MSZIP) and with gcab -c -z, and prints the time and size ratios with their
// targets, and the writer's peak memory. Each packing runs in a process of its own, and each of our
// cabinets is extracted with cabextract and compared with the input before its time counts. The
// exit status is 1 when a figure misses its target.
#include "cabwrite.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
extern char **environ;

namespace {

// Lines as an order export writes them: codes, descriptions, quantities, prices.
std::string textData(size_t n, uint32_t seed)
{
    static const char *articles[] = {"GIACCA LANA", "PANTALONE COTONE", "CAMICIA LINO", "MAGLIA CASHMERE",
                                     "GONNA PLISSE", "CAPPOTTO DOPPIOPETTO", "T-SHIRT JERSEY", "ABITO SETA"};
    static const char *colours[] = {"NERO", "BLU NOTTE", "GRIGIO MELANGE", "BIANCO OTTICO", "ROSSO", "CAMMELLO"};
    std::mt19937 engine(seed);
    auto rng = [&engine] { return uint32_t(engine()); };
    std::string s;
    s.reserve(n + 256);
    char line[256];
    unsigned order = 1000;
    while (s.size() < n) {
        if (rng() % 8 == 0)
            ++order;
        int len = std::snprintf(line, sizeof line, "%06u;%04u;A%05u;%s;C%03u;%s;", order, 17 + rng() % 40,
                                rng() % 3000, articles[rng() % 8], rng() % 120, colours[rng() % 6]);
        for (int size = 0; size < 8; ++size)
            len += std::snprintf(line + len, sizeof line - size_t(len), "%u;", rng() % 5 == 0 ? rng() % 12 : 0);
        len += std::snprintf(line + len, sizeof line - size_t(len), "%u,%02u\r\n", 20 + rng() % 400, rng() % 100);
        s.append(line, size_t(len));
    }
    s.resize(n);
    return s;
}

// 4 KiB pages of fixed-size records: ids, small counters, dates, padded codes, prices,
// then free space, as a database file holds them.
std::string binaryData(size_t n, uint32_t seed)
{
    std::mt19937 engine(seed);
    auto rng = [&engine] { return uint32_t(engine()); };
    std::string s(n, '\0');
    uint32_t id = 1;
    for (size_t page = 0; page + 4096 <= n; page += 4096) {
        char *p = &s[page];
        std::memcpy(p, "PG\x01\x00", 4);
        const unsigned records = 20 + rng() % 40;
        size_t at = 16;
        for (unsigned r = 0; r < records && at + 64 <= 4096; ++r, at += 64) {
            const uint32_t fields[4] = {id++, rng() % 50, 80000 + rng() % 400, rng() % 100000};
            std::memcpy(p + at, fields, sizeof fields);
            char codes[32];
            std::snprintf(codes, sizeof codes, "C%-9uA%-9u", rng() % 900, rng() % 3000);
            std::memcpy(p + at + 16, codes, 20);
            const double price = (rng() % 40000) / 100.0;
            std::memcpy(p + at + 40, &price, sizeof price);
            if (rng() % 4 == 0) { // a note field with noise in it
                for (int k = 48; k < 64; ++k)
                    p[at + k] = char(rng());
            }
        }
    }
    return s;
}

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The packing itself, in the child started by packOurs.
int packHere(int argc, char **argv)
{
    // argv: --pack <dir> <cab> <file>...
    const std::string dir = argv[2], cab = argv[3];
    CabWriteError error{};
    const CabWriteHandle h = CreateCabFile(cab.c_str(), 0, &error, 500000);
    for (int i = 4; i < argc; ++i)
        AddFileToCab(h, (dir + "/" + argv[i]).c_str(), argv[i], 0, CabWriteMsZip, nullptr);
    FlushCabinet(h);
    if (error.ErrorFlag) {
        std::fprintf(stderr, "cabwrite failed: code %d detail %d\n", error.ErrorCode, error.ErrorDetail);
        return 1;
    }
    return 0;
}

struct Run {
    double seconds;
    long peakKiB;
    double cpu;
};

double cpuSeconds(const struct rusage &u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

Run packOurs(const std::vector<std::string> &files, const std::string &dir, const std::string &cab)
{
    std::vector<std::string> args = {"/proc/self/exe", "--pack", dir, cab};
    args.insert(args.end(), files.begin(), files.end());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start the packing process\n");
        std::exit(1);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const double t = seconds(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::exit(1);
    return {t, usage.ru_maxrss, cpuSeconds(usage)};
}

Run packGcab(const std::vector<std::string> &files, const std::string &dir, const std::string &cab)
{
    std::string cmd = "cd '" + dir + "' && gcab -c -z '" + cab + "'";
    for (const std::string &f : files)
        cmd += " '" + f + "'";
    struct rusage before {}, after {};
    getrusage(RUSAGE_CHILDREN, &before);
    const auto start = Clock::now();
    const int st = std::system(cmd.c_str());
    const double t = seconds(start);
    getrusage(RUSAGE_CHILDREN, &after);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
        std::fprintf(stderr, "gcab failed\n");
        std::exit(1);
    }
    return {t, after.ru_maxrss, cpuSeconds(after) - cpuSeconds(before)};
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A time only counts for a cabinet that an independent reader (cabextract) extracts to exactly the
// files packed, byte for byte: a writer that drops or garbles data must not win on speed.
bool extractsTheSame(const std::string &cab, const std::string &dir, const std::vector<std::string> &files)
{
    const std::string out = dir + "/check";
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out);
    const std::string cmd = "cabextract -q -d '" + out + "' '" + cab + "' >/dev/null 2>&1";
    const int st = std::system(cmd.c_str());
    bool same = WIFEXITED(st) && WEXITSTATUS(st) == 0;
    size_t found = 0;
    for (const auto &e : fs::directory_iterator(out, ec)) {
        (void)e;
        ++found;
    }
    same = same && found == files.size();
    for (size_t i = 0; same && i < files.size(); ++i)
        same = readFile(out + "/" + files[i]) == readFile(dir + "/" + files[i]);
    fs::remove_all(out, ec);
    if (!same)
        std::printf("cabwrite: %s does not extract to the packed files with cabextract  ** failed\n", cab.c_str());
    return same;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && !std::strcmp(argv[1], "--pack"))
        return packHere(argc, argv);
    size_t mib = 100;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--mib"))
            mib = size_t(std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    const char *tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/cabwrite-bench-XXXXXX";
    if (!mkdtemp(dir.data()))
        return 1;

    // Half text, half pages, in files of a few MiB like an agent's data folder.
    std::vector<std::string> files;
    const size_t total = mib << 20, piece = 5 << 20;
    uint32_t seed = 1;
    for (size_t done = 0; done < total; done += piece, ++seed) {
        const size_t n = std::min(piece, total - done);
        const bool text = seed % 2 == 1;
        const std::string name = (text ? "ordini" : "archivio") + std::to_string(seed) + (text ? ".txt" : ".mdb");
        writeFile(dir + "/" + name, text ? textData(n, seed) : binaryData(n, seed));
        files.push_back(name);
    }

    double ours = 1e9, theirs = 1e9, ourCpu = 1e9, theirCpu = 1e9;
    long peakKiB = 0;
    for (int r = 0; r < runs; ++r) {
        const Run run = packOurs(files, dir, dir + "/ours.cab");
        if (!extractsTheSame(dir + "/ours.cab", dir, files)) {
            std::error_code ec;
            fs::remove_all(dir, ec);
            return 1;
        }
        ours = std::min(ours, run.seconds);
        ourCpu = std::min(ourCpu, run.cpu);
        peakKiB = std::max(peakKiB, run.peakKiB);
        const Run gcab = packGcab(files, dir, dir + "/gcab.cab");
        theirs = std::min(theirs, gcab.seconds);
        theirCpu = std::min(theirCpu, gcab.cpu);
    }
    const double ourSize = double(fs::file_size(dir + "/ours.cab"));
    const double gcabSize = double(fs::file_size(dir + "/gcab.cab"));
    const double timeRatio = ours / theirs, sizeRatio = ourSize / gcabSize;
    const double peakMiB = double(peakKiB) / 1024.0;
    // Memory must not grow with the input: a few MiB of blocks in flight, whatever the size.
    constexpr double kTimeTarget = 0.7, kSizeTarget = 1.0, kMemoryTargetMiB = 64.0;
    const char *threads = std::getenv("CABWRITE_THREADS");
    std::printf("cabwrite MSZIP, %zu MiB in %zu files, best of %d, %s compression threads on %u processors\n", mib,
                files.size(), runs, threads ? threads : "default", std::thread::hardware_concurrency());
    std::printf("cabwrite time: %.3f s\n", ours);
    std::printf("gcab time: %.3f s\n", theirs);
    // Processor time of all threads: on a busy machine the wall-clock ratio depends on the load.
    std::printf("cabwrite cpu time: %.3f s\n", ourCpu);
    std::printf("gcab cpu time: %.3f s\n", theirCpu);
    std::printf("cabwrite size: %.0f bytes\n", ourSize);
    std::printf("gcab size: %.0f bytes\n", gcabSize);
    std::printf("cabwrite/gcab time ratio: %.3f (target <= %.2f)%s\n", timeRatio, kTimeTarget,
                timeRatio <= kTimeTarget ? "" : "  ** over target");
    std::printf("cabwrite/gcab size ratio: %.4f (target <= %.2f)%s\n", sizeRatio, kSizeTarget,
                sizeRatio <= kSizeTarget ? "" : "  ** over target");
    std::printf("cabwrite peak memory: %.1f MiB (target <= %.0f MiB for %zu MiB of input)%s\n", peakMiB,
                kMemoryTargetMiB, mib, peakMiB <= kMemoryTargetMiB ? "" : "  ** over target");
    std::error_code ec;
    fs::remove_all(dir, ec);
    return timeRatio <= kTimeTarget && sizeRatio <= kSizeTarget && peakMiB <= kMemoryTargetMiB ? 0 : 1;
}
