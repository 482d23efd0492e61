/*
 * Assembles a cabinet from files added one by one. addFile reads each source and feeds its bytes
 * into 32 KiB blocks of the current folder. Each full block is either stored as is or handed to
 * the MSZIP pipeline, and is then written with its 8-byte header to a buffered spool. A folder is
 * closed, and its pending blocks written, before a new one starts, because writeBlock always
 * charges the last folder. flush then builds the header and the folder and file tables, whose
 * offsets are only known once the spool is complete, writes them to the temporary file, copies the
 * spool behind them and renames the result over the target.
 */
#include "CabWriter.h"
#include "CabChecksum.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cabwrite {
namespace {

// zlib level 5 still writes smaller cabinets than the usual cabinet writers (each block is
// primed with the previous one) and costs a third less time than level 6.
constexpr int kMsZipLevel = 5;
// The spool buffer collects block headers and block data in memory and reaches the spool file in
// writes of up to 1 MiB.
constexpr size_t kSpoolBuffer = 1 << 20;
// Sources are read 256 KiB at a time, eight full blocks per read.
constexpr size_t kReadChunk = 256 * 1024;

// Every error in this file leaves through this throw; the C entry points turn it into the caller's
// error record.
[[noreturn]] void fail(int32_t code, int32_t detail = 0)
{
    throw WriteFailure{code, detail};
}

void put16(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Numbers in the cabinet are little-endian, low half first, so 0x12345678 is appended as 78 56 34
// 12.
void put32(std::vector<uint8_t> &out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Writes everything or fails with errno set.
bool writeAll(int fd, const uint8_t *p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write that takes no bytes is treated as a full disk, so the loop cannot spin forever.
        if (w == 0) {
            errno = ENOSPC;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// The date packs the year since 1980 into bits 9-15, the month into 5-8 and the day into 0-4; the
// time packs hours, minutes and halved seconds, so a tm_sec of 45 is stored as 22.
void dosDateTime(time_t t, uint16_t &date, uint16_t &time)
{
    struct tm tm {};
    // tm_year counts from 1900, so values below 80 cannot be held; a time that localtime_r cannot
    // convert gets the same floor.
    if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
        date = (1 << 5) | 1; // 1 Jan 1980, the first day DOS dates can hold
        time = 0;
        return;
    }
    // The year field is seven bits, so 127 is its largest value; later times are clamped to the
    // last day and the last two-second step (29 means 58 seconds).
    if (tm.tm_year > 207) {
        date = uint16_t((127 << 9) | (12 << 5) | 31);
        time = uint16_t((23 << 11) | (59 << 5) | 29);
        return;
    }
    date = uint16_t(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    time = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

mode_t processUmask()
{
    // umask() cannot be read without being changed, which would race with other threads.
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned mask = 022;
        // Looks for the first line holding "Umask:" and reads it as octal; if no line matches, or
        // the file cannot be opened, 022 is assumed.
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "Umask: %o", &mask) == 1)
                break;
        std::fclose(f);
        return mode_t(mask);
    }
    return 022;
}

// Compression threads: one per processor (at most four) unless CABWRITE_THREADS names a
// number; the cabinet's bytes are the same either way.
unsigned threadsWanted()
{
    // An unset variable, text that does not parse (strtol then gives 0), or a value outside 1..64
    // all return 0, which the pipeline takes as one thread per processor, at most four.
    if (const char *v = std::getenv("CABWRITE_THREADS")) {
        const long n = std::strtol(v, nullptr, 10);
        if (n >= 1 && n <= 64)
            return unsigned(n);
    }
    return 0;
}

// "a/b.cab" gives "a", "/b.cab" gives "/" and "b.cab" gives ".", so the result can always be used
// as a directory.
std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

CabWriter::CabWriter(std::string target, int32_t folderThreshold)
    : m_target(std::move(target)), m_threshold(folderThreshold)
{
}

CabWriter::~CabWriter()
{
    discard();
}

void CabWriter::discard()
{
    if (m_spoolFd >= 0)
        ::close(m_spoolFd);
    m_spoolFd = -1;
    // Both descriptors end as -1, so a second call does nothing; after a successful flush the
    // temporary file was already closed and renamed, so nothing is unlinked.
    if (m_tempFd >= 0) {
        ::close(m_tempFd);
        ::unlink(m_tempPath.c_str());
    }
    m_tempFd = -1;
}

void CabWriter::open()
{
    // A target ending in '/' names no file.
    if (m_target.empty() || m_target.back() == '/')
        fail(CabWriteErrCreateCab, EINVAL);
    const std::string dir = folderOf(m_target);
    // The temporary file is hidden beside the target so that the final rename stays on one
    // file system and an interrupted run leaves nothing under the target's name.
    std::string pattern = dir + "/." + baseOf(m_target) + ".XXXXXX";
    // mkostemp replaces the XXXXXX in place, so pattern then holds the real name that flush and
    // discard use.
    m_tempFd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_tempFd < 0)
        fail(CabWriteErrCreateCab, errno);
    m_tempPath = pattern;

    std::string spool = dir + "/." + baseOf(m_target) + ".data.XXXXXX";
    m_spoolFd = ::mkostemp(spool.data(), O_CLOEXEC);
    // The temporary file already exists at this point; discard, run from the destructor, removes
    // it.
    if (m_spoolFd < 0)
        fail(CabWriteErrTempFile, errno);
    ::unlink(spool.c_str()); // gone with the descriptor, whatever happens
    // The buffers are allocated once here and reused for every file.
    try {
        m_spoolBuf.reserve(kSpoolBuffer);
        m_block.resize(kBlockSize);
        m_chunk.resize(kReadChunk);
    } catch (const std::bad_alloc &) {
        fail(CabWriteErrOutOfMemory);
    }
}

uint64_t CabWriter::headerSize() const
{
    // The 36 fixed header bytes, 8 per folder entry, 16 per file entry, and the names with their
    // terminating zeros. For 2 folders and 3 files named with 5, 6 and 7 bytes: 36 + 16 + 48 + 21
    // = 121.
    return 36 + 8 * uint64_t(m_folders.size()) + 16 * uint64_t(m_files.size()) + m_nameBytes;
}

void CabWriter::report(int32_t type, int64_t v1, int64_t v2)
{
    // A status routine that returns -1 aborts the write; both values are narrowed to 32 bits for
    // the callback.
    if (m_status && m_status(type, int32_t(v1), int32_t(v2)) == -1)
        fail(CabWriteErrUserAbort);
}

void CabWriter::spoolFlush()
{
    if (m_spoolBuf.empty())
        return;
    if (!writeAll(m_spoolFd, m_spoolBuf.data(), m_spoolBuf.size()))
        fail(CabWriteErrTempFile, errno);
    m_spoolBuf.clear();
}

void CabWriter::spoolWrite(const uint8_t *data, size_t n)
{
    // Flushing first keeps the buffer within its reserved 1 MiB; each call passes at most a block
    // header or one block.
    if (m_spoolBuf.size() + n > kSpoolBuffer)
        spoolFlush();
    m_spoolBuf.insert(m_spoolBuf.end(), data, data + n);
    // Bytes are counted as they enter the buffer, so spool offsets taken for folders are right
    // before anything reaches the file.
    m_spoolSize += n;
}

void CabWriter::emitBlock()
{
    if (m_blockLen == 0)
        return;
    const size_t n = m_blockLen;
    // The length is cleared before the block is handed on, so feed refills m_block from its start;
    // submit copies the bytes.
    m_blockLen = 0;
    if (m_folders.back().type == CabWriteMsZip) {
        // Compressed on the workers; written in order as they come back.
        m_mszip->submit(m_block.data(), n);
        // Once the pipeline holds its limit, the oldest blocks are written until there is room,
        // which bounds memory and keeps the spool in submission order.
        while (m_mszip->full())
            writeNext();
        return;
    }
    // A stored block's data are its raw bytes, so its stored and original sizes are both n.
    writeBlock(m_block.data(), n, n, blockChecksum(m_block.data(), uint16_t(n), uint16_t(n)));
}

// Writes the oldest block the workers have compressed.
void CabWriter::writeNext()
{
    const MsZipPipeline::Block block = m_mszip->next();
    // Empty data means zlib failed on that block, or nothing was queued.
    if (block.data.empty())
        fail(CabWriteErrCompress);
    writeBlock(block.data.data(), block.data.size(), block.inputSize, block.checksum);
}

// Writes every block still being compressed.
void CabWriter::drain()
{
    while (m_mszip && !m_mszip->empty())
        writeNext();
}

void CabWriter::writeBlock(const uint8_t *data, size_t size, size_t uncompressed, uint32_t sum)
{
    Folder &folder = m_folders.back();
    // Checked before anything is written, so the cabinet, header included, stays within
    // kMaxCabinetSize; the 8 counts this block's own header.
    if (headerSize() + m_spoolSize + 8 + size > kMaxCabinetSize)
        fail(CabWriteErrCreateCab, EFBIG);
    // The block header holds the checksum, then the stored size and the original size; an MSZIP
    // block can be up to 32775 bytes, which still fits 16 bits.
    uint8_t head[8];
    for (int i = 0; i < 4; ++i)
        head[i] = uint8_t(sum >> (8 * i));
    head[4] = uint8_t(size);
    head[5] = uint8_t(size >> 8);
    head[6] = uint8_t(uncompressed);
    head[7] = uint8_t(uncompressed >> 8);
    spoolWrite(head, sizeof head);
    spoolWrite(data, size);
    ++folder.blocks;
    report(CabWriteStatusBlock, int64_t(size), int64_t(uncompressed));
}

void CabWriter::feed(const uint8_t *data, size_t n)
{
    // Blocks run across file boundaries: a file's tail stays in m_block and the next file in the
    // same folder continues it. 40000 bytes fed into an empty block emit one 32768-byte block and
    // leave 7232 waiting.
    while (n > 0) {
        const size_t take = std::min(n, size_t(kBlockSize) - m_blockLen);
        std::memcpy(m_block.data() + m_blockLen, data, take);
        m_blockLen += take;
        // Folder sizes count uncompressed bytes, which is what file offsets and the folder-size
        // limit use.
        m_folders.back().bytes += take;
        data += take;
        n -= take;
        if (m_blockLen == kBlockSize)
            emitBlock();
    }
}

void CabWriter::startFolder(uint16_t type)
{
    // Closing first writes the old folder's last block and its pending compressed blocks while
    // that folder is still last in m_folders, where writeBlock charges them.
    closeFolder();
    if (m_folders.size() >= kMaxFolders)
        fail(CabWriteErrCreateCab, EFBIG);
    Folder folder;
    // Taken after that drain, so the new folder's data start where the spool ends now.
    folder.spoolOffset = m_spoolSize;
    folder.type = type;
    m_folders.push_back(folder);
    m_folderOpen = true;
    if (type == CabWriteMsZip) {
        // The pool is made once and kept for later MSZIP folders; zero workers means no thread
        // could be started.
        if (!m_mszip) {
            m_mszip = std::make_unique<MsZipPipeline>(kMsZipLevel, threadsWanted());
            if (m_mszip->threads() == 0)
                fail(CabWriteErrOutOfMemory);
        }
        // A folder's first block is compressed without a dictionary.
        m_mszip->startFolder();
    }
}

void CabWriter::closeFolder()
{
    if (!m_folderOpen)
        return;
    emitBlock();
    drain();
    m_folderOpen = false;
}

void CabWriter::addFile(const char *sourcePath, const char *nameInCab, bool execute,
                        int16_t compressionType, CabWriteStatusRoutine status)
{
    if (compressionType != CabWriteStore && compressionType != CabWriteMsZip)
        fail(CabWriteErrCompressionType, compressionType);
    if (!sourcePath || !*sourcePath)
        fail(CabWriteErrOpenFile, ENOENT);
    std::string name = nameInCab ? nameInCab : "";
    if (name.empty() || name.size() > kMaxNameBytes)
        fail(CabWriteErrCreateCab, name.empty() ? EINVAL : ENAMETOOLONG);
    bool wide = false;
    // Cabinet names use backslashes as separators; any byte of 0x80 or above marks the name as
    // UTF-8 through the attribute set below.
    for (char &c : name) {
        if (c == '/')
            c = '\\';
        if (static_cast<unsigned char>(c) >= 0x80)
            wide = true;
    }
    if (m_files.size() >= kMaxFiles)
        fail(CabWriteErrCreateCab, EFBIG);

    const int fd = ::open(sourcePath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(CabWriteErrOpenFile, errno);
    // Closes the source on every exit, the throws below included.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(CabWriteErrOpenFile, errno);
    if (!S_ISREG(st.st_mode))
        fail(CabWriteErrOpenFile, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    const uint64_t size = uint64_t(st.st_size);
    // A file larger than a whole folder can hold could never be placed.
    if (size > kMaxFolderBytes)
        fail(CabWriteErrCreateCab, EFBIG);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    const uint16_t type = uint16_t(compressionType);
    // A new folder starts when none is open, when the type changes, when the folder has reached a
    // positive threshold, or when this file would push it past kMaxFolderBytes. With a threshold
    // of 1000000 and 1200000 bytes already in the folder, this file opens a new one; the threshold
    // is checked before adding, so a folder can overshoot it.
    const bool newFolder = !m_folderOpen || m_folders.back().type != type
        || (m_threshold > 0 && m_folders.back().bytes >= uint64_t(m_threshold))
        || m_folders.back().bytes + size > kMaxFolderBytes;
    // Set before startFolder, so blocks written while the previous folder closes are reported
    // through this call's routine too; StatusReset clears it on return and on throw.
    m_status = status;
    struct StatusReset {
        CabWriteStatusRoutine &s;
        ~StatusReset() { s = nullptr; }
    } statusReset{m_status};
    if (newFolder)
        startFolder(type);

    File file;
    file.size = uint32_t(size);
    // Counted in uncompressed bytes from the folder's start, taken before this file's bytes are
    // fed.
    file.folderOffset = uint32_t(m_folders.back().bytes);
    file.folder = uint16_t(m_folders.size() - 1);
    dosDateTime(st.st_mtime, file.date, file.time);
    file.attribs = 0x20; // archive, as a freshly written file carries
    // A file its owner cannot write gets the read-only bit.
    if (!(st.st_mode & S_IWUSR))
        file.attribs |= 0x01;
    if (execute)
        file.attribs |= 0x40;
    if (wide)
        file.attribs |= 0x80; // name is UTF-8
    file.name = std::move(name);

    std::vector<uint8_t> &chunk = m_chunk;
    uint64_t left = size;
    while (left > 0) {
        const ssize_t r = ::read(fd, chunk.data(), size_t(std::min<uint64_t>(left, kReadChunk)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            fail(CabWriteErrReadFile, errno);
        }
        // A source that shrinks while it is read would leave the file entry lying.
        if (r == 0)
            fail(CabWriteErrReadFile, EIO);
        feed(chunk.data(), size_t(r));
        left -= uint64_t(r);
    }
    // The file's full blocks are reported while its own status routine is in place.
    drain();
    // The +1 is the terminating zero that flush writes after each name.
    m_nameBytes += file.name.size() + 1;
    m_files.push_back(std::move(file));
    // The new file entry grows the header, so the size limit is checked again.
    if (headerSize() + m_spoolSize > kMaxCabinetSize)
        fail(CabWriteErrCreateCab, EFBIG);
    report(CabWriteStatusFile, int64_t(size), int64_t(m_files.size()));
}

void CabWriter::flush()
{
    // Closing the folder and flushing the buffer come first: the header needs every block count
    // and the final spool size, and the copy below reads only the spool file.
    closeFolder();
    spoolFlush();
    const uint64_t head = headerSize();
    const uint64_t total = head + m_spoolSize;
    if (total > kMaxCabinetSize)
        fail(CabWriteErrCreateCab, EFBIG);

    std::vector<uint8_t> out;
    out.reserve(size_t(head));
    out.insert(out.end(), {'M', 'S', 'C', 'F'});
    // Reserved word, total cabinet size, reserved word, offset of the first file entry, reserved
    // word; the version bytes follow with the minor number first.
    put32(out, 0);
    put32(out, uint32_t(total));
    put32(out, 0);
    put32(out, uint32_t(36 + 8 * m_folders.size())); // first file entry
    put32(out, 0);
    out.push_back(3); // version 1.3
    out.push_back(1);
    put16(out, uint32_t(m_folders.size()));
    put16(out, uint32_t(m_files.size()));
    put16(out, 0); // no reserve, no previous or next cabinet
    // A set identifier derived from the name keeps the output reproducible.
    uint32_t setId = 2166136261u;
    // Each byte of the base name is XORed in and then multiplied, and only the low 16 bits are
    // stored, so the same target name always gives the same identifier.
    for (unsigned char c : baseOf(m_target))
        setId = (setId ^ c) * 16777619u;
    put16(out, setId & 0xFFFF);
    put16(out, 0);
    for (const Folder &f : m_folders) {
        // The data follow the header directly, so a folder's first block lies at the header size
        // plus the folder's spool offset.
        put32(out, uint32_t(head + f.spoolOffset));
        put16(out, f.blocks);
        put16(out, f.type);
    }
    for (const File &f : m_files) {
        put32(out, f.size);
        put32(out, f.folderOffset);
        put16(out, f.folder);
        put16(out, f.date);
        put16(out, f.time);
        put16(out, f.attribs);
        out.insert(out.end(), f.name.begin(), f.name.end());
        out.push_back(0);
    }
    if (!writeAll(m_tempFd, out.data(), out.size()))
        fail(CabWriteErrCreateCab, errno);

    // The spool holds the data blocks; the kernel copies them without a trip through us.
    off_t from = 0;
    uint64_t left = m_spoolSize;
    bool inKernel = true;
    while (left > 0 && inKernel) {
        // The kernel advances from itself; a zero return, or an error not listed below, leaves the
        // rest to the read-and-write loop, which resumes at from.
        const ssize_t n = ::copy_file_range(m_spoolFd, &from, m_tempFd, nullptr, size_t(left), 0);
        if (n > 0) {
            left -= uint64_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // These errors are reported at once instead of trying the copy again by hand.
        if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EIO || errno == EDQUOT))
            fail(CabWriteErrCreateCab, errno);
        inKernel = false;
    }
    if (left > 0) {
        std::vector<uint8_t> buf(kSpoolBuffer);
        while (left > 0) {
            const ssize_t r = ::pread(m_spoolFd, buf.data(), size_t(std::min<uint64_t>(left, buf.size())), from);
            if (r < 0 && errno == EINTR)
                continue;
            // A zero read before left reaches zero means the spool is shorter than counted.
            if (r <= 0)
                fail(CabWriteErrTempFile, r < 0 ? errno : EIO);
            if (!writeAll(m_tempFd, buf.data(), size_t(r)))
                fail(CabWriteErrCreateCab, errno);
            from += r;
            left -= uint64_t(r);
        }
    }

    struct stat old {};
    // An existing target keeps its permission bits; a new one gets what a freshly created file
    // would: 0666 less the umask, so 0644 under umask 022.
    const mode_t mode = ::stat(m_target.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~processUmask());
    ::fchmod(m_tempFd, mode);
    // Synced before the rename, so the target name never points at data not yet on disk.
    if (::fsync(m_tempFd) != 0)
        fail(CabWriteErrCreateCab, errno);
    if (::close(m_tempFd) != 0) {
        // The descriptor is released even when close fails, so it is marked closed before the file
        // is removed.
        m_tempFd = -1;
        ::unlink(m_tempPath.c_str());
        fail(CabWriteErrCreateCab, errno);
    }
    m_tempFd = -1;
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        // errno is saved first because unlink may change it.
        const int err = errno;
        ::unlink(m_tempPath.c_str());
        fail(CabWriteErrCreateCab, err);
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    m_done = true;
    discard();
}

} // namespace cabwrite
