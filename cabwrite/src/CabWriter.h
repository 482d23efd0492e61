// One cabinet being written. Data blocks go to an unlinked spool file while the files are
// added, because the header and the file table in front of them are only known at the end;
// the cabinet is then assembled in a temporary file beside the target and renamed over it.
#pragma once

#include "../include/cabwrite.h"
#include "MsZipPipeline.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cabwrite {

// A failure with the code and detail that go into the caller's error record.
struct WriteFailure {
    int32_t code;
    int32_t detail;
};

class CabWriter {
public:
    // Limits of the format: 16-bit counts of files, folders and blocks per folder, a name
    // of at most 255 bytes, offsets that stay below 2 GiB.
    static constexpr uint32_t kMaxFiles = 0xFFFF;
    static constexpr uint32_t kMaxFolders = 0xFFFC; // 0xFFFD..0xFFFF are continuation markers
    static constexpr uint64_t kBlockSize = 32768;
    static constexpr uint64_t kMaxFolderBytes = 0xFFFF * kBlockSize;
    static constexpr uint64_t kMaxCabinetSize = 0x7FFFFFFF;
    static constexpr size_t kMaxNameBytes = 255;

    CabWriter(std::string target, int32_t folderThreshold);
    ~CabWriter();
    CabWriter(const CabWriter &) = delete;
    CabWriter &operator=(const CabWriter &) = delete;

    // Each throws WriteFailure; after a failure the writer only cleans up.
    void open();
    void addFile(const char *sourcePath, const char *nameInCab, bool execute, int16_t compressionType,
                 CabWriteStatusRoutine status);
    void flush();

private:
    struct Folder {
        uint64_t spoolOffset = 0;
        uint32_t blocks = 0;
        uint16_t type = 0;
        uint64_t bytes = 0; // uncompressed
    };
    struct File {
        uint32_t size = 0;
        uint32_t folderOffset = 0;
        uint16_t folder = 0;
        uint16_t date = 0;
        uint16_t time = 0;
        uint16_t attribs = 0;
        std::string name;
    };

    void startFolder(uint16_t type);
    void closeFolder();
    void feed(const uint8_t *data, size_t n);
    void emitBlock();
    void writeBlock(const uint8_t *data, size_t size, size_t uncompressed, uint32_t checksum);
    void drain();
    void writeNext();
    void spoolWrite(const uint8_t *data, size_t n);
    void spoolFlush();
    uint64_t headerSize() const;
    void report(int32_t type, int64_t v1, int64_t v2);
    void discard();

    std::string m_target;
    std::string m_tempPath;
    int32_t m_threshold;
    int m_tempFd = -1;
    int m_spoolFd = -1;
    uint64_t m_spoolSize = 0; // bytes written to the spool, buffered ones included
    std::vector<uint8_t> m_spoolBuf;
    std::vector<uint8_t> m_block;
    size_t m_blockLen = 0;
    std::vector<uint8_t> m_chunk; // read buffer
    std::unique_ptr<MsZipPipeline> m_mszip;
    std::vector<Folder> m_folders;
    bool m_folderOpen = false;
    std::vector<File> m_files;
    size_t m_nameBytes = 0;
    CabWriteStatusRoutine m_status = nullptr;
    bool m_done = false;
};

} // namespace cabwrite
