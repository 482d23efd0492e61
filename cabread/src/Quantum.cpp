// Quantum: an adaptive arithmetic coder over literal, length and position models with a
// window of 2^10..2^21 bytes. Each data block is one frame: the coder restarts on it,
// while models and window carry on through the folder.
#include "Decoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace cabread {

namespace {

constexpr uint32_t kTag = 0x43494451; // "QDIC"

// Offset = base + extra bits + 1, and each base is the previous base plus 2 to the power of its
// extra bits: slot 6 (base 8, 2 extra bits) gives offsets 9..12.
constexpr uint32_t kPosBase[42] = {
    0, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024,
    1536, 2048, 3072, 4096, 6144, 8192, 12288, 16384, 24576, 32768, 49152, 65536, 98304,
    131072, 196608, 262144, 393216, 524288, 786432, 1048576, 1572864};
constexpr uint8_t kPosExtra[42] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9,
                                   9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16,
                                   17, 17, 18, 18, 19, 19};
// Lengths for selector 6 are base + extra bits + 5, from 5 up to a fixed 254 + 5 = 259 for the
// last entry.
constexpr uint16_t kLenBase[27] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 18, 22, 26,
                                   30, 38, 46, 54, 62, 78, 94, 110, 126, 158, 190, 222, 254};
constexpr uint8_t kLenExtra[27] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                   3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// syms[i].cumfreq is the summed frequency of entries i..entries-1, so syms[0] holds the total and
// syms[entries] is a zero sentinel; entries are kept ordered by frequency after a rebuild.
struct Model {
    struct Sym {
        uint16_t sym;
        uint16_t cumfreq;
    };
    unsigned entries = 0;
    // Halvings left before the next rebuild; the first rebuild comes on the 4th rescale, after
    // that every 50th.
    int shiftsLeft = 4;
    Sym syms[65];

    void init(unsigned start, unsigned n)
    {
        entries = n;
        shiftsLeft = 4;
        for (unsigned i = 0; i <= n; ++i) {
            syms[i].sym = static_cast<uint16_t>(start + i);
            // Every symbol starts with frequency 1: for n = 7 the cumulative values run 7, 6, ...,
            // 1, 0.
            syms[i].cumfreq = static_cast<uint16_t>(n - i);
        }
    }

    // Halves the frequencies; every 50th time rebuilds them sorted by frequency.
    void rescale()
    {
        if (--shiftsLeft) {
            for (int i = static_cast<int>(entries) - 1; i >= 0; --i) {
                syms[i].cumfreq >>= 1;
                // Halving can make neighbours equal; lifting each entry above the next keeps every
                // frequency at least 1.
                if (syms[i].cumfreq <= syms[i + 1].cumfreq)
                    syms[i].cumfreq = static_cast<uint16_t>(syms[i + 1].cumfreq + 1);
            }
            return;
        }
        shiftsLeft = 50;
        for (unsigned i = 0; i < entries; ++i) {
            // Turns cumulative values into single frequencies and halves them, rounding up so none
            // falls to 0.
            syms[i].cumfreq = static_cast<uint16_t>(syms[i].cumfreq - syms[i + 1].cumfreq);
            syms[i].cumfreq = static_cast<uint16_t>((syms[i].cumfreq + 1) >> 1);
        }
        // Each swap moves the symbol along with its frequency, so decoding still maps a slot to
        // the right symbol.
        for (unsigned i = 0; i + 1 < entries; ++i)
            for (unsigned j = i + 1; j < entries; ++j)
                if (syms[i].cumfreq < syms[j].cumfreq)
                    std::swap(syms[i], syms[j]);
        for (int i = static_cast<int>(entries) - 1; i >= 0; --i)
            syms[i].cumfreq = static_cast<uint16_t>(syms[i].cumfreq + syms[i + 1].cumfreq);
    }
};

struct BitSource {
    const uint8_t *base;
    size_t size;
    size_t bitPos = 0;

    unsigned bit()
    {
        size_t byte = bitPos >> 3;
        // Bits are read from the top of each byte down; past the end zeros are returned.
        unsigned b = byte < size ? (base[byte] >> (7 - (bitPos & 7))) & 1 : 0;
        ++bitPos;
        return b;
    }
    uint32_t take(unsigned n)
    {
        uint32_t v = 0;
        while (n--)
            v = (v << 1) | bit();
        return v;
    }
    // Allows 64 bits of zeros past the input before reporting an overrun.
    bool overrun() const { return bitPos > size * 8 + 64; }
};

class QuantumDecoder final : public Decoder {
public:
    explicit QuantumDecoder(unsigned windowBits) : m_windowBits(windowBits)
    {
        m_windowSize = size_t(1) << windowBits;
        m_ringSize = std::max<size_t>(m_windowSize, 65536);
        // Left uninitialised: no match may reach bytes not yet decoded.
        m_ring.reset(new uint8_t[m_ringSize]);
        m_out.resize(kMaxBlockOut);
        reset();
    }

    void reset() override
    {
        // The full position model has two slots per window bit, 42 for a 2^21 window, matching the
        // table size; the models for selectors 4 and 5 are capped at 24 and 36 slots.
        const unsigned slots = m_windowBits * 2;
        for (unsigned i = 0; i < 4; ++i)
            m_lit[i].init(i * 64, 64);
        m_pos4.init(0, std::min(slots, 24u));
        m_pos5.init(0, std::min(slots, 36u));
        m_pos6.init(0, slots);
        m_len6.init(0, 27);
        m_sel.init(0, 7);
        m_total = 0;
        m_framePos = 0;
    }

    size_t inputLimit() const override { return 32768 + 10240; }

    bool decode(const uint8_t *in, size_t inLen, size_t outLen, const uint8_t **out) override
    {
        if (m_tag != kTag || outLen > kMaxBlockOut)
            return false;
        BitSource bits{in, inLen};
        // The arithmetic coder restarts on each frame with the full range and its first 16 code
        // bits, while models and ring carry over.
        m_h = 0xFFFF;
        m_l = 0;
        m_c = bits.take(16);
        const size_t mask = m_ringSize - 1;
        uint8_t *ring = m_ring.get();
        const uint64_t frameEnd = m_framePos + outLen;
        while (m_total < frameEnd) {
            if (bits.overrun())
                return false;
            unsigned sel = symbol(m_sel, bits);
            // Selectors 0..3 choose which of the four 64-symbol literal models codes the byte,
            // together covering 0..255.
            if (sel < 4) {
                ring[m_total & mask] = static_cast<uint8_t>(symbol(m_lit[sel], bits));
                ++m_total;
                continue;
            }
            unsigned len, slot;
            if (sel == 4) {
                // Selectors 4 and 5 code fixed lengths of 3 and 4; selector 6 takes its length
                // from the length model.
                len = 3;
                slot = symbol(m_pos4, bits);
            } else if (sel == 5) {
                len = 4;
                slot = symbol(m_pos5, bits);
            } else if (sel == 6) {
                unsigned ls = symbol(m_len6, bits);
                len = kLenBase[ls] + bits.take(kLenExtra[ls]) + 5;
                slot = symbol(m_pos6, bits);
            } else {
                return false;
            }
            if (slot >= 42)
                return false;
            uint32_t off = kPosBase[slot] + bits.take(kPosExtra[slot]) + 1;
            // Refuses offsets reaching before the folder start or beyond the window.
            if (off > m_total || off > m_windowSize)
                return false;
            // Copied one byte at a time so an offset shorter than the length repeats bytes written
            // earlier in the same match.
            for (unsigned i = 0; i < len; ++i) {
                ring[m_total & mask] = ring[(m_total - off) & mask];
                ++m_total;
            }
        }
        // A match may run past the frame into the next one, but more than 1024 bytes beyond is
        // refused; those bytes stay in the ring for the next call.
        if (m_total - frameEnd > 1024)
            return false;
        size_t at = m_framePos & mask;
        size_t first = std::min(outLen, m_ringSize - at);
        std::memcpy(m_out.data(), ring + at, first);
        std::memcpy(m_out.data() + first, ring, outLen - first);
        // Advances by the frame length, not to m_total, since the next frame starts with the
        // overshoot bytes already decoded.
        m_framePos = frameEnd;
        *out = m_out.data();
        return true;
    }

private:
    unsigned symbol(Model &m, BitSource &bits)
    {
        uint32_t range = ((m_h - m_l) & 0xFFFF) + 1;
        uint32_t total = m.syms[0].cumfreq;
        // Scales the code's place in the range to the model's cumulative scale: with a fresh
        // 7-entry model, full range and c - l = 0x8000, target = (0x8001 * 7 - 1) / 0x10000 = 3,
        // so the loop stops at i = 4 and gives syms[3].sym.
        uint32_t target = ((((m_c - m_l) & 0xFFFF) + 1) * total - 1) / range & 0xFFFF;
        unsigned i = 1;
        for (; i < m.entries; ++i)
            if (m.syms[i].cumfreq <= target)
                break;
        unsigned sym = m.syms[i - 1].sym;
        // The new interval runs from the symbol's lower cumulative bound to just below its upper
        // one, scaled to the old range.
        m_h = (m_l + (m.syms[i - 1].cumfreq * range) / total - 1) & 0xFFFF;
        m_l = (m_l + (m.syms[i].cumfreq * range) / total) & 0xFFFF;
        // Adding 8 to entries 0..i-1 raises the chosen symbol's frequency by 8 while keeping every
        // cumulative sum above it consistent.
        while (i > 0) {
            --i;
            m.syms[i].cumfreq = static_cast<uint16_t>(m.syms[i].cumfreq + 8);
        }
        // Rescaling once the total passes 3800 keeps the scaled products within 16 bits of range.
        if (m.syms[0].cumfreq > 3800)
            m.rescale();
        for (;;) {
            // Shifts out bits while the top bits of low and high agree; when they differ, only the
            // underflow case (low 01..., high 10...) keeps shifting.
            if ((m_l & 0x8000) != (m_h & 0x8000)) {
                if ((m_l & 0x4000) && !(m_h & 0x4000)) {
                    // Underflow: both ends straddle the middle, drop the second bit.
                    m_c ^= 0x4000;
                    m_l &= 0x3FFF;
                    m_h |= 0x4000;
                } else {
                    break;
                }
            }
            m_l = (m_l << 1) & 0xFFFF;
            m_h = ((m_h << 1) | 1) & 0xFFFF;
            m_c = ((m_c << 1) | bits.bit()) & 0xFFFF;
        }
        return sym;
    }

    uint32_t m_tag = kTag;
    unsigned m_windowBits;
    size_t m_windowSize;
    size_t m_ringSize;
    std::unique_ptr<uint8_t[]> m_ring;
    std::vector<uint8_t> m_out;
    Model m_lit[4], m_pos4, m_pos5, m_pos6, m_len6, m_sel;
    // High, low and code registers of the arithmetic decoder, all held to 16 bits.
    uint32_t m_h = 0, m_l = 0, m_c = 0;
    uint64_t m_total = 0;
    uint64_t m_framePos = 0;
};

} // namespace

std::unique_ptr<Decoder> makeQuantumDecoder(unsigned windowBits, DecoderError &error)
{
    // Accepts window bits 10..21; allocation failure becomes OutOfMemory and error is written only
    // on failure.
    if (windowBits < 10 || windowBits > 21) {
        error = DecoderError::BadParameters;
        return nullptr;
    }
    try {
        return std::make_unique<QuantumDecoder>(windowBits);
    } catch (const std::bad_alloc &) {
        error = DecoderError::OutOfMemory;
        return nullptr;
    }
}

} // namespace cabread
