// Helpers shared by the cabinet tests: a temporary folder, file contents, deterministic
// data, running the outside tools that serve as oracles.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace cabtest {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir()
    {
        const char *base = std::getenv("TMPDIR");
        // Falls back to /tmp when TMPDIR is unset or empty; mkdtemp fills in the six X characters
        // in place, which is why the pattern is a writable std::string.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ordivo-cab-XXXXXX";
        // Throwing on failure means a constructed TempDir always refers to a folder that exists.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDir()
    {
        // The error_code overloads keep the destructor from throwing; an iteration error only ends
        // the chmod pass, and remove_all still runs.
        std::error_code ec;
        // Read-only files and folders made by a test must not stop the clean-up.
        for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::end(it); it.increment(ec))
            ::chmod(it->path().c_str(), 0700);
        fs::remove_all(m_path, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return m_path; }
    // Joins with a plain '/' and returns a string, so results go straight to the C entry points
    // through c_str().
    std::string operator/(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void writeFile(const std::string &path, const std::string &bytes)
{
    // Missing parent folders are created first, so nested paths such as src/3 or sub/deeper can be
    // written directly.
    fs::create_directories(fs::path(path).parent_path());
    // trunc replaces any earlier contents; a failed open or write is not reported.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string randomBytes(size_t n, uint32_t seed)
{
    // A seeded mt19937 produces the same sequence on every run and platform, so expected contents
    // can be regenerated from the seed alone.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = char(rng() & 0xFF);
    return s;
}

// Text with repetition, like order data exported as lines.
inline std::string textBytes(size_t n, uint32_t seed)
{
    static const char *words[] = {"ORDNETT", "articolo", "colore", "000123", "Da Inviare", "taglia",
                                  "consegna", "listino", "12,50", "cliente", "\r\n", "; "};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n)
        s += words[rng() % (sizeof words / sizeof *words)];
    s.resize(n);
    return s;
}

struct Result {
    // Stays -1 when popen fails or the command does not exit normally, for example when a signal
    // kills it.
    int status = -1;
    std::string output;
};

// Runs a shell command, standard error folded into the output.
inline Result run(const std::string &command)
{
    Result r;
    // 2>&1 is appended so a tool's error messages end up in output and are printed by failed
    // assertions.
    FILE *p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

inline std::string quote(const std::string &s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline bool haveTool(const std::string &name)
{
    // command -v exits 0 only when the shell finds the tool, which lets tests skip rather than
    // fail.
    return run("command -v " + name).status == 0;
}

// Names of the entries of a folder, sorted.
inline std::vector<std::string> entries(const std::string &dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    // A missing or unreadable folder yields an empty list instead of an exception.
    for (const auto &e : fs::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    // Sorting makes before-and-after comparisons independent of directory order.
    std::sort(names.begin(), names.end());
    return names;
}

inline uint16_t le16(const std::string &b, size_t at)
{
    // Little-endian: the byte at at+1 is the high byte; at+1 must lie inside b.
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

inline uint32_t le32(const std::string &b, size_t at)
{
    return uint32_t(le16(b, at)) | uint32_t(le16(b, at + 2)) << 16;
}

// The file table of a cabinet without reserve or set links, read straight from the bytes.
struct CabEntry {
    std::string name;
    uint32_t size;
    uint16_t folder, date, time, attribs;
};
// version, folders and files are the header counts as written; folderTypes and entries hold what
// was actually parsed, and entries can be shorter than files.
struct CabLayout {
    uint16_t version = 0, folders = 0, files = 0;
    std::vector<uint16_t> folderTypes;
    std::vector<CabEntry> entries;
};

inline CabLayout parseCab(const std::string &b)
{
    CabLayout c;
    // Input shorter than the 36-byte fixed header or lacking the MSCF signature yields an all-zero
    // layout.
    if (b.size() < 36 || b.compare(0, 4, "MSCF") != 0)
        return c;
    c.version = le16(b, 24);
    c.folders = le16(b, 26);
    c.files = le16(b, 28);
    // Folder records follow the header at 36, 8 bytes each, with the type 6 bytes in; folder 1's
    // type is read at 36 + 8 + 6 = 50.
    for (size_t i = 0; i < c.folders; ++i)
        c.folderTypes.push_back(le16(b, 36 + 8 * i + 6));
    // The 32-bit value at offset 16 is taken as the position of the first file entry.
    size_t at = le32(b, 16);
    // Parsing stops early if the bytes run out before the declared count.
    for (size_t i = 0; i < c.files && at + 16 < b.size(); ++i) {
        CabEntry e{};
        e.size = le32(b, at);
        e.folder = le16(b, at + 8);
        e.date = le16(b, at + 10);
        e.time = le16(b, at + 12);
        e.attribs = le16(b, at + 14);
        // Each entry is 16 fixed bytes followed by a NUL-terminated name; the next entry starts
        // just past that NUL.
        const size_t end = b.find('\0', at + 16);
        e.name = b.substr(at + 16, end - at - 16);
        at = end + 1;
        c.entries.push_back(e);
    }
    return c;
}

} // namespace cabtest
