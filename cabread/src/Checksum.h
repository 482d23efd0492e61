#pragma once

#include <cstddef>
#include <cstdint>

namespace cabread {

// The cabinet's data-block checksum: XOR of little-endian 32-bit words, the last one to
// three bytes folded in most significant first.
uint32_t cabChecksum(const uint8_t *data, size_t size, uint32_t seed);

} // namespace cabread
