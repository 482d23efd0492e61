// MSZIP: each data block is "CK" followed by a complete raw deflate stream of at most
// 32768 input bytes. The decoder keeps its window from block to block within a folder,
// so each block is compressed with the folder's previous 32 KiB as preset dictionary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

namespace cabwrite {

class MsZipEncoder {
public:
    static constexpr size_t kMaxInput = 32768;
    // Room for the prefix, the input and the header of a stored block: the worst case.
    static constexpr size_t kMaxOutput = 2 + kMaxInput + 5;

    explicit MsZipEncoder(int level);
    ~MsZipEncoder();
    MsZipEncoder(const MsZipEncoder &) = delete;
    MsZipEncoder &operator=(const MsZipEncoder &) = delete;

    bool ok() const { return m_ready; }
    // Forgets the window: the next block starts a folder.
    void startFolder() { m_windowLen = 0; }
    // Encodes n (1..kMaxInput) bytes into out (kMaxOutput bytes); returns the size written,
    // 0 when zlib failed.
    size_t encode(const uint8_t *in, size_t n, uint8_t *out);

private:
    size_t storeBlock(const uint8_t *in, size_t n, uint8_t *out);
    void remember(const uint8_t *in, size_t n);

    z_stream m_zs{};
    bool m_ready = false;
    std::vector<uint8_t> m_window;
    size_t m_windowLen = 0;
};

} // namespace cabwrite
