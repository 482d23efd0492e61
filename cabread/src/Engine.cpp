/*
 * Extracts the files of a cabinet set. EngineRun opens the first cabinet, walks its file table and
 * follows the next-cabinet links, opening a successor when a walk finishes or when a folder's data
 * runs on past a cabinet's end. Each file the handler accepts is written by decoding its folder's
 * data blocks through ReadAhead and a Decoder. The decoder's position is kept, so a later file of
 * the same folder continues from it instead of decoding from the start. The first failure is kept
 * in EngineRun::err, and Engine::copy passes it to Engine::fail, which fills the caller's
 * CabError.
 */
#include "Engine.h"
#include "Checksum.h"
#include "Names.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <numeric>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cabread {

namespace {

// The fixed header: signature at offset 0, fields up to the set index at offset 34.
constexpr size_t kHeaderSize = 36;
constexpr size_t kMaxName = 256; // including the NUL
// Header flag bits: a previous cabinet exists, a next cabinet exists, reserve sizes follow the
// header.
constexpr uint16_t kFlagPrev = 1, kFlagNext = 2, kFlagReserve = 4;
// Folder values in a file entry meaning the file continues from the previous cabinet, into the
// next one, or both; any real folder index must be below kFolderContPrev.
constexpr uint16_t kFolderContPrev = 0xFFFD, kFolderContNext = 0xFFFE, kFolderContBoth = 0xFFFF;
// 0x40 is passed to the handler as an executable flag; 0x80 marks a name stored as UTF-8.
constexpr uint16_t kAttrExec = 0x40, kAttrUtf8 = 0x80;
// Size of the buffer that collects one block's compressed bytes, including parts joined from later
// cabinets, followed by the zero pad.
constexpr size_t kInputBuffer = 65536;

// The first failure of a run: a CabErr code and a detail, such as the unknown version number.
struct EngineError {
    int code;
    int detail;
};

// Sequential reads through a small buffer, positioned reads underneath.
class Reader {
public:
    // m_pos is the file offset of m_buf[0]; m_used counts the buffered bytes already consumed.
    Reader(int fd, uint64_t pos) : m_fd(fd), m_pos(pos) {}

    uint64_t pos() const { return m_pos + m_used; }
    void seek(uint64_t pos)
    {
        // A target inside the buffered range, its end included, only moves the cursor; any other
        // target drops the buffer, so the next read refills from there.
        if (pos >= m_pos && pos <= m_pos + m_len) {
            m_used = static_cast<size_t>(pos - m_pos);
        } else {
            m_pos = pos;
            m_len = m_used = 0;
        }
    }
    bool read(void *dst, size_t n)
    {
        auto *out = static_cast<uint8_t *>(dst);
        while (n) {
            // A short file gives false with dst partly filled.
            if (m_used == m_len && !fill())
                return false;
            size_t k = std::min(n, m_len - m_used);
            std::memcpy(out, m_buf + m_used, k);
            out += k;
            m_used += k;
            n -= k;
        }
        return true;
    }
    // A NUL-terminated string of at most kMaxName bytes including the NUL.
    bool readString(std::string &s)
    {
        // Fails at end of file or when 256 bytes arrive without a NUL; the NUL is consumed but not
        // stored.
        s.clear();
        for (;;) {
            if (m_used == m_len && !fill())
                return false;
            char c = static_cast<char>(m_buf[m_used++]);
            if (!c)
                return true;
            s += c;
            if (s.size() >= kMaxName)
                return false;
        }
    }

private:
    bool fill()
    {
        // Called only when the buffer is used up, so m_pos moves to the byte after it and the next
        // 8192 bytes are read there; end of file or an error other than EINTR gives false.
        m_pos += m_len;
        m_len = m_used = 0;
        ssize_t got;
        do
            got = ::pread(m_fd, m_buf, sizeof m_buf, static_cast<off_t>(m_pos));
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            return false;
        m_len = static_cast<size_t>(got);
        return true;
    }

    int m_fd;
    uint64_t m_pos;
    uint8_t m_buf[8192];
    size_t m_len = 0;
    size_t m_used = 0;
};

class Fd {
public:
    // Owns one descriptor and closes it on destruction or reset; a negative value means none.
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

bool preadAll(int fd, void *dst, size_t n, uint64_t pos)
{
    // Reads exactly n bytes at pos, retrying on EINTR; a short file or an error gives false.
    auto *out = static_cast<uint8_t *>(dst);
    while (n) {
        ssize_t got = ::pread(fd, out, n, static_cast<off_t>(pos));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        pos += static_cast<uint64_t>(got);
        n -= static_cast<size_t>(got);
    }
    return true;
}

// Data blocks come through one read-ahead buffer: two system calls per block cost more than the
// copy. The amount read at once grows only while reads run on where the last one ended, so a
// cabinet of many small folders is not read many times over.
class ReadAhead {
public:
    // Bytes [pos, pos + n) of the file open as fd, which stands for cabinet number `cab` of the run.
    bool read(size_t cab, int fd, uint8_t *dst, size_t n, uint64_t pos)
    {
        // A hit needs the same cabinet and the whole range inside the buffer; anything else
        // refills.
        if (cab != m_cab || pos < m_start || pos + n > m_start + m_len) {
            // A read starting inside or at the end of the buffer doubles the chunk, 4096 to 8192
            // and on up to 262144; any jump starts again at 4096.
            const bool onward = cab == m_cab && pos >= m_start && pos <= m_start + m_len;
            m_chunk = onward ? std::min(m_chunk * 2, kMaxChunk) : kMinChunk;
            // At least n bytes are requested, so the asked range is read whole whenever the file
            // has it.
            const size_t want = std::max(n, m_chunk);
            if (m_buf.size() < want)
                m_buf.resize(want);
            size_t got = 0;
            // End of file stops the loop with got below want; a buffer shorter than the chunk is
            // still usable.
            while (got < want) {
                ssize_t k = ::pread(fd, m_buf.data() + got, want - got, static_cast<off_t>(pos + got));
                if (k < 0 && errno == EINTR)
                    continue;
                if (k <= 0)
                    break;
                got += static_cast<size_t>(k);
            }
            m_cab = cab;
            m_start = pos;
            m_len = got;
            if (got < n) {
                // Marks the buffer empty, so the next call reads again.
                m_cab = kNone;
                return false;
            }
        }
        std::memcpy(dst, m_buf.data() + (pos - m_start), n);
        return true;
    }

private:
    // A cabinet number no cabinet of a run uses.
    static constexpr size_t kNone = SIZE_MAX;
    static constexpr size_t kMinChunk = 4096;
    static constexpr size_t kMaxChunk = 256 * 1024;
    std::vector<uint8_t> m_buf;
    size_t m_cab = kNone;
    uint64_t m_start = 0;
    size_t m_len = 0;
    size_t m_chunk = kMinChunk;
};

bool writeAll(int fd, const uint8_t *data, size_t n)
{
    // Writes all n bytes, retrying on EINTR; a write of zero bytes counts as failure.
    while (n) {
        ssize_t put = ::write(fd, data, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

struct FolderRec {
    // Offset of the folder's first data block in this cabinet, its block count in this cabinet,
    // and the type word for makeDecoder.
    uint32_t dataOffset;
    uint16_t blocks;
    uint16_t type;
};

struct FileRec {
    // size and offset are in decoded bytes within the folder; folder is a folder index or one of
    // the continuation markers.
    uint32_t size;
    uint32_t offset;
    uint16_t folder;
    uint16_t date, time, attribs;
    std::string name; // UTF-8, confined
};

} // namespace

// One cabinet's header and tables, parsed by openCabinet.
struct Cabinet {
    std::string path;
    Fd fd; // closed once the run has moved past this cabinet; reopened when needed
    // Set when any file entry carries the matching continuation marker.
    bool fromPrev = false, toNext = false; // file entries continued across the boundaries
    uint16_t version = 0, folderCount = 0, fileCount = 0, flags = 0, setId = 0, index = 0;
    uint32_t filesOffset = 0;
    uint16_t headerReserve = 0;
    uint8_t folderReserve = 0, dataReserve = 0;
    std::string prevName, prevDisk, nextName, nextDisk; // as stored
    std::vector<FolderRec> folders;
    std::vector<FileRec> files;

    bool hasNext() const { return flags & kFlagNext; }
};

// One copy operation over a cabinet set.
struct EngineRun {
    Engine &engine;
    const NoteHandler &handler;
    std::string folder;
    std::vector<std::unique_ptr<Cabinet>> cabs; // in set order from the first one opened
    // code 0 means no failure so far.
    EngineError err{0, 0};

    // Decoder position: the folder being decoded, named by the cabinet where it starts.
    std::unique_ptr<Decoder> decoder;
    // -1 means no decoder exists yet, so the next startFolder creates one.
    int decoderType = -1;
    bool folderOpen = false;
    size_t folderCab = 0;
    unsigned folderIndex = 0;
    // Where the next data block comes from (a later cabinet once the folder ran on).
    size_t dataCab = 0;
    unsigned dataFolder = 0;
    unsigned blocksLeft = 0;
    uint64_t blockPos = 0;
    uint64_t outPos = 0; // folder offset of pending[pendingUsed]
    // Points into the decoder's output, valid until the next decode; pendingUsed bytes of it are
    // consumed.
    const uint8_t *pending = nullptr;
    size_t pendingLen = 0, pendingUsed = 0;
    std::vector<uint8_t> input;
    ReadAhead blocks;
    // The last target that took bytes from the decoder: it holds the folder's bytes from
    // sourceStart up to outPos, so a file that starts behind the decoder is copied from it
    // instead of decoding the folder again.
    Fd source;
    uint64_t sourceStart = 0;

    EngineRun(Engine &e, const NoteHandler &h, std::string f) : engine(e), handler(h), folder(std::move(f)) {}

    bool fail(int code, int detail = 0)
    {
        if (!err.code)
            err = {code, detail};
        return false;
    }

    Note baseNote(const Cabinet &cab) const
    {
        Note n;
        n.setId = cab.setId;
        n.iCabinet = cab.index;
        // A run's own error takes precedence over the engine's last one.
        n.error = err.code ? err.code : engine.m_lastError;
        return n;
    }

    std::unique_ptr<Cabinet> openCabinet(const std::string &name, const Cabinet *first)
    {
        // Parses the header, the optional reserve sizes, the previous and next names, then the
        // folder and file tables of folder + name. Any failure records an error and returns null.
        // When first is given, the reserve sizes must match those of first.
        auto cab = std::make_unique<Cabinet>();
        // Non-blocking open: a named pipe must not hang us; it fails the regular-file check.
        cab->path = folder + name;
        // An empty path opens the current directory, which the regular-file check then rejects.
        cab->fd.reset(::open(cab->path.empty() ? "." : cab->path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (cab->fd.get() < 0) {
            fail(CabErrCabinetNotFound);
            return nullptr;
        }
        struct stat st;
        if (::fstat(cab->fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            fail(CabErrCabinetNotFound);
            return nullptr;
        }
        Reader r(cab->fd.get(), 0);
        uint8_t h[kHeaderSize];
        if (!r.read(h, sizeof h) || std::memcmp(h, "MSCF", 4) != 0) {
            fail(CabErrNotACab);
            return nullptr;
        }
        cab->version = le16(h + 24);
        // Only version 0x0103 is accepted; the detail carries the version found.
        if (cab->version != 0x0103) {
            fail(CabErrUnknownVersion, cab->version);
            return nullptr;
        }
        cab->filesOffset = le32(h + 16);
        cab->folderCount = le16(h + 26);
        cab->fileCount = le16(h + 28);
        cab->flags = le16(h + 30);
        cab->setId = le16(h + 32);
        cab->index = le16(h + 34);
        // A 16-bit header reserve size, then one byte each for the folder and the data-block
        // reserve; the header's reserved bytes are skipped.
        if (cab->flags & kFlagReserve) {
            uint8_t rs[4];
            if (!r.read(rs, 4)) {
                fail(CabErrCorruptCab);
                return nullptr;
            }
            cab->headerReserve = le16(rs);
            cab->folderReserve = rs[2];
            cab->dataReserve = rs[3];
            r.seek(r.pos() + cab->headerReserve);
        }
        if (first && (cab->headerReserve != first->headerReserve ||
                      cab->folderReserve != first->folderReserve || cab->dataReserve != first->dataReserve)) {
            fail(CabErrReserveMismatch);
            return nullptr;
        }
        // Previous-cabinet strings come before next-cabinet strings, each as a cabinet name
        // followed by a disk name.
        if (cab->flags & kFlagPrev) {
            if (!r.readString(cab->prevName) || !r.readString(cab->prevDisk)) {
                fail(CabErrCorruptCab);
                return nullptr;
            }
        }
        if (cab->flags & kFlagNext) {
            if (!r.readString(cab->nextName) || !r.readString(cab->nextDisk)) {
                fail(CabErrCorruptCab);
                return nullptr;
            }
        }
        // A cabinet without folders or without files is rejected.
        if (cab->folderCount == 0 || cab->fileCount == 0) {
            fail(CabErrCorruptCab);
            return nullptr;
        }
        cab->folders.resize(cab->folderCount);
        for (auto &f : cab->folders) {
            uint8_t rec[8];
            if (!r.read(rec, 8)) {
                fail(CabErrCorruptCab);
                return nullptr;
            }
            f.dataOffset = le32(rec);
            f.blocks = le16(rec + 4);
            f.type = le16(rec + 6);
            // Each 8-byte folder record is followed by folderReserve bytes, skipped.
            r.seek(r.pos() + cab->folderReserve);
        }
        // The file table starts at the header's filesOffset, not necessarily right after the
        // folders.
        r.seek(cab->filesOffset);
        cab->files.resize(cab->fileCount);
        std::string raw;
        for (auto &f : cab->files) {
            uint8_t rec[16];
            if (!r.read(rec, 16) || !r.readString(raw)) {
                fail(CabErrCorruptCab);
                return nullptr;
            }
            f.size = le32(rec);
            f.offset = le32(rec + 4);
            f.folder = le16(rec + 8);
            f.date = le16(rec + 10);
            f.time = le16(rec + 12);
            f.attribs = le16(rec + 14);
            // Values from kFolderContPrev up are markers; anything else must name a folder of this
            // cabinet.
            if (f.folder < kFolderContPrev && f.folder >= cab->folderCount) {
                fail(CabErrCorruptCab);
                return nullptr;
            }
            // Keeps offset + size within 32 bits, so a file's end never passes 0xFFFFFFFF.
            if (uint64_t(f.offset) + f.size > 0xFFFFFFFFull) {
                fail(CabErrCorruptCab);
                return nullptr;
            }
            f.name = confinedPath(storedNameToUtf8(raw, f.attribs & kAttrUtf8));
            cab->fromPrev |= f.folder == kFolderContPrev || f.folder == kFolderContBoth;
            cab->toNext |= f.folder == kFolderContNext || f.folder == kFolderContBoth;
            if (f.name.empty()) {
                // Nothing left to write to: an empty name, or only separators and dots.
                fail(CabErrCorruptCab);
                return nullptr;
            }
        }
        return cab;
    }

    // The next cabinet of the set, by its stored name in the cabinet's folder; when that
    // exact name is missing, the one entry of the folder that matches it without regard to case.
    bool openNext(size_t seq)
    {
        // A successor already loaded, for example while decoding a folder that ran on, is used as
        // is.
        if (seq + 1 < cabs.size())
            return true;
        const Cabinet &cur = *cabs[seq];
        if (!cur.hasNext())
            return fail(CabErrCorruptCab);
        std::string name = cur.nextName;
        // Only the last path component is used: a stored next name disk2\b.cab is looked up as
        // b.cab in the run's folder.
        size_t cut = name.find_last_of("\\/");
        if (cut != std::string::npos)
            name.erase(0, cut + 1);

        // The handler hears of the next cabinet before the lookup, with the stored names converted
        // from code page 1252.
        Note n = baseNote(cur);
        n.psz1 = cp1252ToUtf8(cur.nextName);
        n.psz2 = cp1252ToUtf8(cur.nextDisk);
        n.psz3 = folder;
        handler(NotifyNextCabinet, n, 0);

        if (name.empty())
            return fail(CabErrCabinetNotFound);
        std::string chosen = name;
        // The exact name wins; the folder is scanned for case-insensitive matches only when it
        // does not exist.
        if (::access((folder + name).c_str(), F_OK) != 0) {
            chosen.clear();
            if (DIR *d = ::opendir(folder.empty() ? "." : folder.c_str())) {
                std::vector<std::string> matches;
                while (dirent *e = ::readdir(d))
                    if (::strcasecmp(e->d_name, name.c_str()) == 0)
                        matches.emplace_back(e->d_name);
                ::closedir(d);
                // With several entries that differ only by case, the lowest in byte order is
                // taken.
                std::sort(matches.begin(), matches.end());
                if (!matches.empty())
                    chosen = matches.front();
            }
            if (chosen.empty())
                return fail(CabErrCabinetNotFound);
        }
        auto next = openCabinet(chosen, cabs.front().get());
        if (!next) {
            // A file that is not a cabinet, or has another version, is reported as the wrong next
            // cabinet instead.
            if (err.code == CabErrNotACab || err.code == CabErrUnknownVersion)
                err.code = CabErrWrongNextCabinet;
            return false;
        }
        // The successor must share the set id and carry the next index, wrapping at 16 bits: after
        // index 0xFFFF it must be 0.
        if (next->setId != cur.setId || next->index != static_cast<uint16_t>(cur.index + 1))
            return fail(CabErrWrongNextCabinet);
        cabs.push_back(std::move(next));
        return true;
    }

    unsigned resolveFolder(const Cabinet &cab, uint16_t idx) const
    {
        // Continued-into-next markers mean the cabinet's last folder; other values pass through
        // unchanged, the previous-only marker included, which callers handle apart.
        if (idx == kFolderContNext || idx == kFolderContBoth)
            return static_cast<unsigned>(cab.folders.size() - 1);
        return idx;
    }

    // A folder named by the cabinet where it starts: the first folder of a cabinet that
    // continues its predecessor's last folder belongs to the predecessor.
    void canonical(size_t &seq, unsigned &idx) const
    {
        // Steps back while folder 0 continues the predecessor: folder 0 of cabinet 2, where
        // cabinet 1 has three folders, becomes folder 2 of cabinet 1; if cabinet 1 has a single
        // folder, idx becomes 0 there and the loop goes on to cabinet 0.
        while (idx == 0 && seq > 0 &&
               (cabs[seq - 1]->toNext || cabs[seq]->fromPrev)) {
            --seq;
            idx = static_cast<unsigned>(cabs[seq]->folders.size() - 1);
        }
    }

    bool startFolder(size_t seq, unsigned idx)
    {
        // Positions the decoder at the start of folder idx of cabinet seq. A decoder is built only
        // when none exists or the type word differs, otherwise it is reset; pending output and the
        // reuse source are cleared as well.
        const FolderRec &f = cabs[seq]->folders[idx];
        if (!decoder || decoderType != f.type) {
            decoder.reset();
            decoderType = -1;
            DecoderError de = DecoderError::None;
            // An allocation failure becomes CabErrOutOfMemory; a null decoder with any other
            // reason becomes CabErrDecompressFailed unless the type was unknown.
            try {
                decoder = makeDecoder(f.type, de);
            } catch (const std::bad_alloc &) {
                de = DecoderError::OutOfMemory;
            }
            if (!decoder) {
                // Cleared so that no later file tries to continue a folder that never started.
                folderOpen = false;
                if (de == DecoderError::BadType)
                    return fail(CabErrBadCompressionType);
                if (de == DecoderError::OutOfMemory)
                    return fail(CabErrOutOfMemory);
                return fail(CabErrDecompressFailed);
            }
            decoderType = f.type;
        } else {
            decoder->reset();
        }
        folderOpen = true;
        folderCab = seq;
        folderIndex = idx;
        dataCab = seq;
        dataFolder = idx;
        blocksLeft = f.blocks;
        blockPos = f.dataOffset;
        outPos = 0;
        pending = nullptr;
        pendingLen = pendingUsed = 0;
        source.reset();
        return true;
    }

    // Moves the data source to the first folder of the next cabinet, which continues the
    // last folder of this one.
    bool continueInNextCabinet()
    {
        const Cabinet &cab = *cabs[dataCab];
        // Valid only when the data source is the last folder of a cabinet that has a successor.
        if (!cab.hasNext() || dataFolder + 1 != cab.folders.size())
            return fail(CabErrCorruptCab);
        // cabs holds unique_ptr, so the cab reference stays valid while openNext appends.
        if (!openNext(dataCab))
            return false;
        ++dataCab;
        const Cabinet &next = *cabs[dataCab];
        const FolderRec &f = next.folders[0];
        // The continuing folder must carry the same type word as the folder being decoded.
        if (f.type != cabs[folderCab]->folders[folderIndex].type)
            return fail(CabErrCorruptCab);
        dataFolder = 0;
        blocksLeft = f.blocks;
        blockPos = f.dataOffset;
        return true;
    }

    // Reads one data block (checksum verified) and appends its data to input[have...].
    bool readBlock(size_t &have, uint16_t &outSize)
    {
        Cabinet &cab = *cabs[dataCab];
        // run() may have closed this descriptor; it is reopened here without O_NONBLOCK.
        if (cab.fd.get() < 0) {
            cab.fd.reset(::open(cab.path.c_str(), O_RDONLY | O_CLOEXEC));
            if (cab.fd.get() < 0)
                return fail(CabErrCabinetNotFound);
        }
        // Room for the block header plus the largest data reserve of 255 bytes.
        uint8_t hdr[8 + 255];
        const size_t hdrLen = 8 + cab.dataReserve;
        if (!blocks.read(dataCab, cab.fd.get(), hdr, hdrLen, blockPos))
            return fail(CabErrCorruptCab);
        const uint32_t sum = le32(hdr);
        const uint16_t inSize = le16(hdr + 4);
        outSize = le16(hdr + 6);
        // have counts bytes already collected from earlier parts of a split block, so the limit
        // applies to all the parts together.
        if (have + inSize > decoder->inputLimit())
            return fail(CabErrCorruptCab);
        uint8_t *data = input.data() + have;
        if (!blocks.read(dataCab, cab.fd.get(), data, inSize, blockPos + hdrLen))
            return fail(CabErrCorruptCab);
        // A stored sum of 0 means none. Otherwise the data is summed first, and that result seeds
        // the sum over the header's size fields and reserve bytes; the sum field itself is left
        // out.
        if (sum != 0 && cabChecksum(hdr + 4, hdrLen - 4, cabChecksum(data, inSize, 0)) != sum)
            return fail(CabErrCorruptCab);
        // Moves past the header, the reserve bytes and the data.
        blockPos += hdrLen + inSize;
        --blocksLeft;
        have += inSize;
        return true;
    }

    bool nextBlock()
    {
        // Makes the next decoded block pending, moving to the next cabinet when this cabinet's
        // part of the folder has no blocks left.
        if (blocksLeft == 0 && !continueInNextCabinet())
            return false;
        // A continuing folder with no blocks is corrupt.
        if (blocksLeft == 0)
            return fail(CabErrCorruptCab);
        size_t have = 0;
        uint16_t outSize = 0;
        if (!readBlock(have, outSize))
            return false;
        while (outSize == 0) {
            // A block split at the cabinet's end: joined with the next cabinet's first block
            // (which may itself run on into the one after).
            if (blocksLeft != 0)
                return fail(CabErrDecompressFailed);
            if (!continueInNextCabinet() || blocksLeft == 0)
                return err.code ? false : fail(CabErrCorruptCab);
            if (!readBlock(have, outSize))
                return false;
        }
        if (outSize > kMaxBlockOut)
            return fail(CabErrDecompressFailed);
        // Zeroes the pad right after the collected bytes, as Decoder::decode expects.
        std::memset(input.data() + have, 0, kInputPad);
        const uint8_t *out = nullptr;
        if (!decoder->decode(input.data(), have, outSize, &out))
            return fail(CabErrDecompressFailed);
        pending = out;
        pendingLen = outSize;
        pendingUsed = 0;
        return true;
    }

    // Copies bytes the decoder has passed already out of the target that received them.
    bool copyFromSource(int fd, uint64_t from, uint64_t n)
    {
        uint8_t buf[16384];
        // Folder byte x is read at offset x - sourceStart of the source descriptor; pread leaves
        // that descriptor's file position alone. A failing read is reported as a target write
        // failure.
        uint64_t at = from - sourceStart;
        while (n) {
            const size_t k = static_cast<size_t>(std::min<uint64_t>(n, sizeof buf));
            if (!preadAll(source.get(), buf, k, at))
                return fail(CabErrTargetWriteFailed);
            if (!writeAll(fd, buf, k))
                return fail(CabErrTargetWriteFailed);
            at += k;
            n -= k;
        }
        return true;
    }

    bool copyFile(size_t seq, const FileRec &file, int fd)
    {
        // Writes folder bytes [offset, offset + size) to fd: it continues the open folder when the
        // decoder has not yet passed the offset, copies from the previous target what the decoder
        // has passed, and otherwise decodes the folder again from its start.
        size_t fseq = seq;
        unsigned fidx = resolveFolder(*cabs[seq], file.folder);
        canonical(fseq, fidx);
        // Returns before touching the decoder or the source, so the previous target stays the
        // source.
        if (file.size == 0)
            return true; // nothing to decode for an empty file
        const uint64_t end = uint64_t(file.offset) + file.size;
        bool reuse = folderOpen && folderCab == fseq && folderIndex == fidx;
        if (reuse && file.offset < outPos) {
            // Files of a cabinet come in offset order, so only one that overlaps its
            // predecessor lands here; a set can also step back at a cabinet boundary.
            if (source.get() >= 0 && sourceStart <= file.offset) {
                if (!copyFromSource(fd, file.offset, std::min(end, outPos) - file.offset))
                    return false;
                if (end <= outPos)
                    return true;
            } else {
                // The source cannot supply the start of this file, so the folder is decoded again
                // from offset 0.
                reuse = false;
            }
        }
        if (!reuse && !startFolder(fseq, fidx))
            return false;
        // After a restart outPos is 0, so a file at offset 3000 first discards 3000 decoded bytes.
        const uint64_t from = std::max<uint64_t>(file.offset, outPos);
        uint64_t skip = from - outPos;
        uint64_t left = end - from;
        while (skip || left) {
            if (pendingUsed == pendingLen && !nextBlock())
                return false;
            size_t avail = pendingLen - pendingUsed;
            if (skip) {
                // Bytes before the file are consumed without being written.
                size_t k = static_cast<size_t>(std::min<uint64_t>(skip, avail));
                pendingUsed += k;
                outPos += k;
                skip -= k;
                continue;
            }
            size_t k = static_cast<size_t>(std::min<uint64_t>(left, avail));
            if (!writeAll(fd, pending + pendingUsed, k))
                return fail(CabErrTargetWriteFailed);
            pendingUsed += k;
            outPos += k;
            left -= k;
        }
        // This target now holds the folder's bytes from its offset up to the decoder.
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        source.reset(copy);
        sourceStart = file.offset;
        return true;
    }

    // The files of cabinet seq folder by folder, each folder's in offset order (stable, so a
    // cabinet written in order keeps its order); continued files first. The cost of the
    // copies is then one decoding per folder whatever order the file table has.
    std::vector<uint32_t> fileOrder(size_t seq) const
    {
        const Cabinet &cab = *cabs[seq];
        // Key 0 for continued files, else (cabinet << 16 | folder) + 1: folder 2 of cabinet 1
        // gives 0x10003; the + 1 keeps real groups after the continued files.
        std::vector<uint64_t> group(cab.files.size());
        for (size_t i = 0; i < cab.files.size(); ++i) {
            const FileRec &f = cab.files[i];
            if (f.folder == kFolderContPrev || f.folder == kFolderContBoth) {
                group[i] = 0;
                continue;
            }
            size_t fseq = seq;
            unsigned fidx = resolveFolder(cab, f.folder);
            canonical(fseq, fidx);
            group[i] = ((uint64_t(fseq) << 16) | fidx) + 1;
        }
        std::vector<uint32_t> order(cab.files.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            if (group[a] != group[b])
                return group[a] < group[b];
            return cab.files[a].offset < cab.files[b].offset;
        });
        return order;
    }

    bool walk(size_t seq, bool reachedDirectly)
    {
        // reachedDirectly is true only for the first cabinet of the run: only there do entries
        // continued from a previous cabinet get a partial-file note, elsewhere they are skipped
        // silently.
        Cabinet &cab = *cabs[seq];
        {
            Note n = baseNote(cab);
            n.psz1 = cp1252ToUtf8(cab.nextName);
            n.psz2 = cp1252ToUtf8(cab.nextDisk);
            n.psz3 = folder;
            handler(NotifyCabinetInfo, n, 0);
        }
        // An enumerate note goes out before and after the file loop.
        handler(NotifyEnumerate, baseNote(cab), 0);
        const std::vector<uint32_t> order = fileOrder(seq);
        for (const uint32_t i : order) {
            // The cabinet list may grow while decoding: refer to it by index.
            const FileRec &file = cabs[seq]->files[i];
            Note n = baseNote(*cabs[seq]);
            n.psz1 = file.name;
            n.fdate = file.date;
            n.ftime = file.time;
            n.attribs = file.attribs;
            if (file.folder == kFolderContPrev || file.folder == kFolderContBoth) {
                if (reachedDirectly) {
                    n.psz2 = cp1252ToUtf8(cabs[seq]->prevName);
                    n.psz3 = cp1252ToUtf8(cabs[seq]->prevDisk);
                    handler(NotifyPartialFile, n, 0);
                }
                continue;
            }
            n.cb = static_cast<int32_t>(file.size);
            intptr_t h = handler(NotifyCopyFile, n, 0);
            // The handler answers -1 to abort, 0 to skip the file, anything else as the target
            // descriptor.
            if (h == -1)
                return fail(CabErrUserAbort);
            if (h == 0)
                continue;
            const int fd = static_cast<int>(h);
            if (!copyFile(seq, file, fd)) {
                ::close(fd);
                return false;
            }
            Note c = baseNote(*cabs[seq]);
            c.psz1 = file.name;
            c.fdate = file.date;
            c.ftime = file.time;
            // The executable bit is moved out of attribs and passed as cb, 1 or 0.
            c.attribs = static_cast<uint16_t>(file.attribs & ~kAttrExec);
            c.cb = (file.attribs & kAttrExec) ? 1 : 0;
            intptr_t r = handler(NotifyCloseFileInfo, c, h);
            // The close note gets the descriptor; -1 aborts, 0 counts as a failed write.
            if (r == -1)
                return fail(CabErrUserAbort);
            if (r == 0)
                return fail(CabErrTargetWriteFailed);
        }
        handler(NotifyEnumerate, baseNote(*cabs[seq]), 0);
        return true;
    }

    bool run(const std::string &name)
    {
        try {
            // Any allocation failure in the run ends up in the bad_alloc handler below as
            // CabErrOutOfMemory.
            input.resize(kInputBuffer);
            auto first = openCabinet(name, nullptr);
            if (!first)
                return false;
            cabs.push_back(std::move(first));
            for (size_t seq = 0;; ++seq) {
                // Each cabinet is walked in set order; a successor already loaded while decoding
                // is reused by openNext.
                if (!walk(seq, seq == 0))
                    return false;
                // A long set must not pile up file tables and open handles.
                cabs[seq]->files = {};
                // The cabinet the open folder reads from keeps its descriptor so decoding can
                // continue; the others are reopened on demand by readBlock.
                for (size_t k = 0; k <= seq; ++k)
                    if (k != dataCab)
                        cabs[k]->fd.reset();
                if (!cabs[seq]->hasNext())
                    return true;
                if (!openNext(seq))
                    return false;
            }
        } catch (const std::bad_alloc &) {
            return fail(CabErrOutOfMemory);
        }
    }
};

// error may be null; failures are then kept only in m_lastError.
Engine::Engine(CabError *error) : m_error(error) {}
Engine::~Engine() = default;

void Engine::fail(int code, int detail)
{
    // m_lastError is always set; the caller's CabError is filled only when one was given.
    m_lastError = code;
    if (m_error) {
        m_error->ErrorCode = code;
        m_error->ErrorDetail = detail;
        m_error->ErrorFlag = 1;
    }
}

bool Engine::isCabinet(int fd)
{
    // A file that is not a cabinet gives false without an error; a cabinet of another version
    // records CabErrUnknownVersion with the version as detail.
    uint8_t h[kHeaderSize];
    if (!preadAll(fd, h, sizeof h, 0) || std::memcmp(h, "MSCF", 4) != 0)
        return false;
    const uint16_t version = le16(h + 24);
    if (version != 0x0103) {
        fail(CabErrUnknownVersion, version);
        return false;
    }
    return true;
}

bool Engine::copy(const std::string &folder, const std::string &name, const NoteHandler &handler)
{
    // folder is joined to names by plain concatenation, so a non-empty folder needs its trailing
    // separator.
    EngineRun run(*this, handler, folder);
    if (run.run(name))
        return true;
    // A run that failed without recording a code is reported as a corrupt cabinet.
    fail(run.err.code ? run.err.code : CabErrCorruptCab, run.err.detail);
    return false;
}

} // namespace cabread
