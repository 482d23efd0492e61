// Block decoders for the compression methods of a cabinet folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace cabread {

// Zero bytes the engine keeps after every input block, so decoders may refill wide bit
// buffers without checking the end on each byte.
constexpr size_t kInputPad = 32;
// No method decodes a block to more than this.
constexpr size_t kMaxBlockOut = 32768;

class Decoder {
public:
    virtual ~Decoder() = default;
    // Called at each folder start: forget history and adaptive state.
    virtual void reset() = 0;
    // Decodes one data block of inLen bytes (followed by kInputPad zero bytes) to exactly
    // outLen bytes. On success *out points at the bytes, valid until the next call.
    virtual bool decode(const uint8_t *in, size_t inLen, size_t outLen, const uint8_t **out) = 0;
    // Largest compressed block the method accepts.
    virtual size_t inputLimit() const = 0;
};

enum class DecoderError { None, BadType, OutOfMemory, BadParameters };

// compressionType is the folder's type word: bits 0-3 method, bits 8-12 window size.
std::unique_ptr<Decoder> makeDecoder(unsigned compressionType, DecoderError &error);

std::unique_ptr<Decoder> makeStoredDecoder();
std::unique_ptr<Decoder> makeMszipDecoder();
std::unique_ptr<Decoder> makeQuantumDecoder(unsigned windowBits, DecoderError &error);
std::unique_ptr<Decoder> makeLzxDecoder(unsigned windowBits, DecoderError &error);

// Little-endian loads used by every decoder and the container reader.
inline uint16_t le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t le64(const uint8_t *p)
{
    return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32);
}

} // namespace cabread
