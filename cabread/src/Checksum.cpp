/*
 * Computes a block checksum as an XOR of little-endian 32-bit words over the bytes, started from
 * the caller's seed.
 */
#include "Checksum.h"
#include "Decoder.h"

namespace cabread {

uint32_t cabChecksum(const uint8_t *data, size_t size, uint32_t seed)
{
    uint64_t wide = 0;
    size_t i = 0;
    for (; i + 8 <= size; i += 8)
        wide ^= le64(data + i);
    // XORing 64-bit words and then folding their halves together equals XORing each 32-bit word in
    // turn.
    uint32_t sum = seed ^ static_cast<uint32_t>(wide) ^ static_cast<uint32_t>(wide >> 32);
    if (i + 4 <= size) {
        sum ^= le32(data + i);
        i += 4;
    }
    uint32_t tail = 0;
    // Bytes 01 02 03 left over make the word 0x010203.
    switch (size - i) {
    case 3:
        tail |= uint32_t(data[i++]) << 16;
        [[fallthrough]];
    case 2:
        tail |= uint32_t(data[i++]) << 8;
        [[fallthrough]];
    case 1:
        tail |= data[i++];
        break;
    default:
        break;
    }
    return sum ^ tail;
}

} // namespace cabread
