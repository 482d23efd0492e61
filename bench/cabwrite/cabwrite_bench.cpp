// Packs the same deterministic 100 MiB of order-like text and database-like pages with our
// cabinet writer (MSZIP) and with gcab -c -z, and prints the time and size ratios.
#include "cabwrite.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

double packOurs(const std::vector<std::string> &files, const std::string &dir, const std::string &cab)
{
    const auto start = Clock::now();
    CabWriteError error{};
    const CabWriteHandle h = CreateCabFile(cab.c_str(), 0, &error, 500000);
    for (const std::string &f : files)
        AddFileToCab(h, (dir + "/" + f).c_str(), f.c_str(), 0, CabWriteMsZip, nullptr);
    FlushCabinet(h);
    const double t = seconds(start);
    if (error.ErrorFlag) {
        std::fprintf(stderr, "cabwrite failed: code %d detail %d\n", error.ErrorCode, error.ErrorDetail);
        std::exit(1);
    }
    return t;
}

double packGcab(const std::vector<std::string> &files, const std::string &dir, const std::string &cab)
{
    std::string cmd = "cd '" + dir + "' && gcab -c -z '" + cab + "'";
    for (const std::string &f : files)
        cmd += " '" + f + "'";
    const auto start = Clock::now();
    const int st = std::system(cmd.c_str());
    const double t = seconds(start);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
        std::fprintf(stderr, "gcab failed\n");
        std::exit(1);
    }
    return t;
}

} // namespace

int main(int argc, char **argv)
{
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

    double ours = 1e9, theirs = 1e9;
    for (int r = 0; r < runs; ++r) {
        ours = std::min(ours, packOurs(files, dir, dir + "/ours.cab"));
        theirs = std::min(theirs, packGcab(files, dir, dir + "/gcab.cab"));
    }
    const double ourSize = double(fs::file_size(dir + "/ours.cab"));
    const double gcabSize = double(fs::file_size(dir + "/gcab.cab"));
    std::printf("cabwrite MSZIP, %zu MiB in %zu files, best of %d\n", mib, files.size(), runs);
    std::printf("  ours: %.3f s, %.0f bytes\n", ours, ourSize);
    std::printf("  gcab: %.3f s, %.0f bytes\n", theirs, gcabSize);
    std::printf("  time ratio ours/gcab: %.3f\n", ours / theirs);
    std::printf("  size ratio ours/gcab: %.4f\n", ourSize / gcabSize);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
