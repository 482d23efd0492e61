// MSZIP: each data block is "CK" followed by a complete raw deflate stream of at most
// 32768 input bytes. The decoder keeps its window from block to block within a folder,
// so each block is compressed with the folder's previous block as preset dictionary.
#pragma once

#include <cstddef>
#include <cstdint>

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
    // Encodes n (1..kMaxInput) bytes into out (kMaxOutput bytes), primed with the dictLen
    // (0..kMaxInput) bytes that precede them in the folder; returns the size written, 0 when
    // zlib failed. The result depends on the arguments only, never on earlier calls.
    size_t encode(const uint8_t *dict, size_t dictLen, const uint8_t *in, size_t n, uint8_t *out);

private:
    size_t storeBlock(const uint8_t *in, size_t n, uint8_t *out);

    z_stream m_zs{};
    bool m_ready = false;
};

} // namespace cabwrite
