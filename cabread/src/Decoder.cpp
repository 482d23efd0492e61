/*
 * Builds the decoder for a folder's compression type word. The stored method is implemented here
 * as a pass-through that hands back the input block itself; the other methods come from their own
 * factories, and the window-size field is passed only to the Quantum and LZX ones.
 */
#include "Decoder.h"

namespace cabread {

namespace {

constexpr uint32_t kTag = 0x43494453; // "SDIC"

// Method 0: blocks are the data itself.
class StoredDecoder final : public Decoder {
public:
    void reset() override {}
    size_t inputLimit() const override { return kMaxBlockOut; }
    bool decode(const uint8_t *in, size_t inLen, size_t outLen, const uint8_t **out) override
    {
        // A stored block must be exactly as long as its decoded size and no longer than
        // kMaxBlockOut.
        if (m_tag != kTag || inLen != outLen || outLen > kMaxBlockOut)
            return false;
        *out = in;
        return true;
    }

private:
    uint32_t m_tag = kTag;
};

} // namespace

std::unique_ptr<Decoder> makeStoredDecoder() { return std::make_unique<StoredDecoder>(); }

std::unique_ptr<Decoder> makeDecoder(unsigned compressionType, DecoderError &error)
{
    // Cleared first, so the caller sees an error only from a failing factory or an unknown method.
    error = DecoderError::None;
    // A type word 0x1503 gives method 3 and windowBits 0x15.
    const unsigned windowBits = (compressionType >> 8) & 0x1F;
    switch (compressionType & 0x0F) {
    case 0:
        return makeStoredDecoder();
    case 1:
        return makeMszipDecoder();
    case 2:
        return makeQuantumDecoder(windowBits, error);
    case 3:
        return makeLzxDecoder(windowBits, error);
    default:
        error = DecoderError::BadType;
        return nullptr;
    }
}

} // namespace cabread
