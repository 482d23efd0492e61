// Helpers shared by the cabread tests: temporary folders, a recording notification routine,
// and a writer for small stored cabinets with whatever header the test needs.
#pragma once

#include "cabread.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

namespace cabtest {

namespace fs = std::filesystem;

// Gives the cabread tests a self-removing temporary folder; a notification routine that records
// every call in a shared list and answers copy requests as the test chose; an extract helper that
// runs OpenCabFile, IsCabFile, ExtractCab and Release in that order; file helpers; and StoredCab,
// which builds a one-folder stored cabinet byte by byte so a test can set any header field. seen()
// and answer() are process-wide statics; extract() resets both before each run, so a test reads
// seen() only after the call.
inline std::string testdata() { return ORDIVO_TESTDATA "/cab"; }

class TempDir {
public:
    TempDir()
    {
        // Memory-backed when the system has it: the round trips move tens of megabytes.
        std::error_code ec;
        // /dev/shm is used only when it is a directory the process can write; otherwise the system
        // temp folder is used.
        const fs::path base = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                                  ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string tmpl = (base / "cabread-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the template is a mutable string;
        // failure aborts, as no test can run without the folder.
        if (!mkdtemp(tmpl.data()))
            std::abort();
        m_path = tmpl;
    }
    ~TempDir()
    {
        std::error_code ec;
        // Owner permissions are added to the folder and every entry below it first, so read-only
        // files or folders left by a test don't stop remove_all; errors go to ec and are ignored.
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto &e : fs::recursive_directory_iterator(m_path, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }
    // Copying is deleted so two objects never remove the same folder.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const fs::path &path() const { return m_path; }
    // With no argument str() returns the folder itself; otherwise it returns the joined path.
    std::string str(const std::string &rel = {}) const { return rel.empty() ? m_path.string() : (m_path / rel).string(); }

private:
    fs::path m_path;
};

// One recorded notification, with each null string stored as empty.
struct Seen {
    int32_t type;
    int32_t cb;
    std::string psz1, psz2, psz3;
    uint16_t fdate, ftime, attribs, setId, iCabinet;
    int32_t notifyError;
};

// What the recording routine answers to copy notifications.
enum class Answer { ExtractAll, SkipAll, Abort };

inline std::vector<Seen> &seen()
{
    static std::vector<Seen> list;
    return list;
}
inline Answer &answer()
{
    static Answer a = Answer::ExtractAll;
    return a;
}

// Records every call; only NotifyCopyFile gets a real answer, chosen by answer(): 1 extracts, 0
// skips and -1 aborts. Every other type gets 0.
inline int32_t recordingRoutine(int32_t type, CabNotification *r)
{
    seen().push_back({type, r->cb, r->psz1 ? r->psz1 : "", r->psz2 ? r->psz2 : "", r->psz3 ? r->psz3 : "",
                      r->fdate, r->ftime, r->Attribs, r->SetID, r->iCabinet, r->NotifyError});
    if (type != NotifyCopyFile)
        return 0;
    switch (answer()) {
    case Answer::ExtractAll: return 1;
    case Answer::SkipAll: return 0;
    case Answer::Abort: return -1;
    }
    return 0;
}

// -1 marks a step that did not run; for example, extracted stays -1 when IsCabFile does not return
// 1.
struct Outcome {
    int32_t isCab = -1;
    int32_t extracted = -1;
    int32_t released = -1;
    CabError error{};
};

// The caller's whole sequence: open, test, extract when it is a cabinet, release.
inline Outcome extract(const std::string &cab, const std::string &dest, Answer a = Answer::ExtractAll)
{
    seen().clear();
    answer() = a;
    Outcome o;
    CabContext ctx = OpenCabFile(&o.error);
    o.isCab = IsCabFile(ctx, cab.c_str());
    if (o.isCab == 1)
        o.extracted = ExtractCab(ctx, cab.c_str(), recordingRoutine, dest.c_str());
    o.released = Release(ctx);
    return o;
}

// Relative '/'-separated path of every regular file below dir.
inline std::map<std::string, fs::path> filesBelow(const fs::path &dir)
{
    std::map<std::string, fs::path> out;
    std::error_code ec;
    if (!fs::exists(dir, ec))
        return out;
    // Only regular files are kept, and keys use '/' through generic_string, for example
    // "sub/a.txt".
    for (auto &e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            out[fs::relative(e.path(), dir).generic_string()] = e.path();
    return out;
}

inline std::string readFile(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const fs::path &p, const std::string &bytes)
{
    // Parent folders are created first, and trunc replaces any existing file.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes a one-folder stored cabinet.
struct StoredCab {
    struct File {
        std::string name; // bytes as stored
        std::string data;
        uint16_t attribs = 0x20;
        uint16_t date = 0x5A21, time = 0x6000;
    };
    std::vector<File> files;
    uint16_t version = 0x0103;
    uint16_t setId = 0x1234, index = 0;
    std::string prevName, nextName; // set the matching flag when not empty
    bool checksums = true;
    bool reserve = false; // write the reserve sizes (and reserve areas of these sizes)
    uint16_t headerReserve = 0;
    uint8_t folderReserve = 0, dataReserve = 0;

    std::string bytes() const;
};

// Low byte first: 0x1234 is written as 0x34 then 0x12.
inline void put16(std::string &s, uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string &s, uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// XORs the data into the seed as little-endian 32-bit words, then folds the one to three leftover
// bytes with the first of them highest: for 6 bytes one word is XORed, and the tail is (b4 << 8) |
// b5.
inline uint32_t checksum(const std::string &d, uint32_t seed)
{
    uint32_t sum = seed;
    size_t i = 0;
    for (; i + 4 <= d.size(); i += 4)
        sum ^= uint32_t(uint8_t(d[i])) | (uint32_t(uint8_t(d[i + 1])) << 8) |
               (uint32_t(uint8_t(d[i + 2])) << 16) | (uint32_t(uint8_t(d[i + 3])) << 24);
    uint32_t tail = 0;
    for (; i < d.size(); ++i)
        tail = (tail << 8) | uint8_t(d[i]);
    return sum ^ tail;
}

// Lays out, in order: the 36-byte fixed header, the optional reserve sizes and header reserve, the
// previous and next cabinet names each followed by the disk name "disk", one 8-byte folder entry
// plus its reserve, the file table, then the data blocks. All offsets are worked out front to back
// before the header is written, because the header holds the file table's offset and the total
// size.
inline std::string StoredCab::bytes() const
{
    std::string all;
    for (const auto &f : files)
        all += f.data;
    std::string names;
    if (reserve) {
        put16(names, headerReserve);
        names += static_cast<char>(folderReserve);
        names += static_cast<char>(dataReserve);
        names += std::string(headerReserve, 'H');
    }
    if (!prevName.empty())
        names += prevName + '\0' + "disk" + '\0';
    if (!nextName.empty())
        names += nextName + '\0' + "disk" + '\0';
    const uint32_t folderPos = 36 + static_cast<uint32_t>(names.size());
    uint32_t filesPos = folderPos + 8 + folderReserve;
    std::string table;
    uint32_t offset = 0;
    // Each entry holds size, offset within the folder's data, folder 0, date, time and attributes,
    // then the name with its closing zero; so the attributes sit 14 bytes in.
    for (const auto &f : files) {
        put32(table, static_cast<uint32_t>(f.data.size()));
        put32(table, offset);
        put16(table, 0);
        put16(table, f.date);
        put16(table, f.time);
        put16(table, f.attribs);
        table += f.name + '\0';
        offset += static_cast<uint32_t>(f.data.size());
    }
    const uint32_t dataPos = filesPos + static_cast<uint32_t>(table.size());
    std::string blocks;
    uint32_t blockCount = 0;
    // Cuts the data into blocks of at most 32768 bytes; 70000 bytes give 32768, 32768 and 4464.
    // Empty data still yields one zero-length block, through the blockCount == 0 test and the
    // break.
    for (size_t at = 0; at < all.size() || blockCount == 0; at += 32768) {
        std::string chunk = all.substr(at, 32768);
        std::string sizes;
        put16(sizes, static_cast<uint32_t>(chunk.size()));
        put16(sizes, static_cast<uint32_t>(chunk.size()));
        sizes += std::string(dataReserve, 'D');
        // The size is written twice, since a stored block is the same length either way; the
        // checksum covers the chunk first, and that sum then seeds the sum over the size fields
        // and data reserve.
        put32(blocks, checksums ? checksum(sizes, checksum(chunk, 0)) : 0);
        blocks += sizes + chunk;
        ++blockCount;
        if (all.empty())
            break;
    }
    std::string out = "MSCF";
    put32(out, 0);
    put32(out, dataPos + static_cast<uint32_t>(blocks.size()));
    put32(out, 0);
    put32(out, filesPos);
    put32(out, 0);
    put16(out, version);
    put16(out, 1);
    put16(out, static_cast<uint32_t>(files.size()));
    // Flag bits: 1 for a previous cabinet, 2 for a next one, 4 for reserve fields.
    put16(out, (prevName.empty() ? 0 : 1) | (nextName.empty() ? 0 : 2) | (reserve ? 4 : 0));
    put16(out, setId);
    put16(out, index);
    out += names;
    // The folder entry: offset of the first data block, block count, then 0 in its compression
    // field.
    put32(out, dataPos);
    put16(out, blockCount);
    put16(out, 0);
    out += std::string(folderReserve, 'F');
    return out + table + blocks;
}

} // namespace cabtest
