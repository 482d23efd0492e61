// The data-block checksum of the cabinet format: the XOR of the data read as little-endian
// 32-bit words, with a tail of 1-3 bytes folded in most-significant byte first.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace cabwrite {

inline uint32_t cabChecksum(const uint8_t *p, size_t n, uint32_t seed)
{
    const size_t words = n / 4;
    size_t i = 0;
    uint32_t sum = seed;
    if constexpr (std::endian::native == std::endian::little) {
        // Two words at a time: the halves of a 64-bit XOR are the XORs of the two lanes.
        uint64_t wide = 0;
        for (; i + 2 <= words; i += 2) {
            uint64_t v;
            std::memcpy(&v, p + i * 4, 8);
            wide ^= v;
        }
        sum ^= static_cast<uint32_t>(wide) ^ static_cast<uint32_t>(wide >> 32);
    }
    for (; i < words; ++i) {
        const uint8_t *w = p + i * 4;
        sum ^= uint32_t(w[0]) | uint32_t(w[1]) << 8 | uint32_t(w[2]) << 16 | uint32_t(w[3]) << 24;
    }
    const uint8_t *t = p + words * 4;
    uint32_t tail = 0;
    switch (n % 4) {
    case 3: tail |= uint32_t(*t++) << 16; [[fallthrough]];
    case 2: tail |= uint32_t(*t++) << 8; [[fallthrough]];
    case 1: tail |= uint32_t(*t); break;
    default: break;
    }
    return sum ^ tail;
}

// Checksum of one data block: the data first, then its two size fields.
inline uint32_t blockChecksum(const uint8_t *data, uint16_t compressedSize, uint16_t uncompressedSize)
{
    const uint8_t sizes[4] = {uint8_t(compressedSize), uint8_t(compressedSize >> 8),
                              uint8_t(uncompressedSize), uint8_t(uncompressedSize >> 8)};
    return cabChecksum(sizes, 4, cabChecksum(data, compressedSize, 0));
}

} // namespace cabwrite
