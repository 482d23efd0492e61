// MSZIP: every block is "CK" followed by a complete deflate stream (RFC 1951) whose
// history is the previous block's output within the same folder.
//
// How it is fast:
// - Each Huffman table is one array of 32-bit entries that say everything about a code at once:
//   the bits to drop, and the literal byte, the end of block, or the base and extra-bit count of
//   a length or distance. An 11-bit first level (10 bits for distances) resolves almost every code
//   with one load; longer codes follow a link into a small second level.
// - Input bits sit in a 64-bit buffer refilled eight bytes at a time without a branch per byte:
//   one refill holds a whole length/distance pair (at most 48 bits), or up to three literals.
// - While at least one longest match of output room and some input are left, the fast loop
//   checks nothing else per symbol; matches are copied 16 or 8 bytes at a time (a byte run with
//   memset), overshooting into slack the output buffer keeps. Near either end the careful loop
//   takes over and checks every step. Both loops refuse a distance behind the history.
#include "Decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace cabread {

namespace {

constexpr uint32_t kTag = 0x4349444D; // "MDIC"
constexpr size_t kWindow = 32768;
constexpr size_t kSlack = 512; // writable bytes after a block, for copies that overshoot
// Blocks are decoded one after another into a run of this many block sizes behind the history,
// so the history is moved back only once per run rather than after every block.
constexpr size_t kRun = 8;

// Table entry: bits 0-4 the bits a symbol takes (its code and its extra bits), bits 8-12 the
// code's own length (in a link: the second level's index width), bits 16-31 the value (byte,
// base of a length or distance, or where the second level starts).
constexpr uint32_t kLiteral = 0x80;
constexpr uint32_t kLink = 0x40;
constexpr uint32_t kEnd = 0x20;
// An entry of 0 (no bits to drop, no flag) marks a hole or a symbol the format does not allow.

constexpr unsigned kLitBits = 11;
constexpr unsigned kDistBits = 10;
constexpr unsigned kMaxCodeLen = 15;

constexpr uint32_t entryLen(uint32_t e) { return e & 31; }
constexpr uint32_t entryCode(uint32_t e) { return (e >> 8) & 31; }
constexpr uint32_t entryValue(uint32_t e) { return e >> 16; }

constexpr uint16_t kLenBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                                   35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097,
                                    6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kClOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// What each symbol decodes to, without its code length.
constexpr std::array<uint32_t, 288> litValues()
{
    std::array<uint32_t, 288> v{};
    for (uint32_t s = 0; s < 256; ++s)
        v[s] = kLiteral | (s << 16);
    v[256] = kEnd;
    for (uint32_t s = 0; s < 29; ++s)
        v[257 + s] = kLenExtra[s] | (uint32_t(kLenBase[s]) << 16);
    return v; // 286 and 287 stay invalid
}
constexpr std::array<uint32_t, 32> distValues()
{
    std::array<uint32_t, 32> v{};
    for (uint32_t s = 0; s < 30; ++s)
        v[s] = kDistExtra[s] | (uint32_t(kDistBase[s]) << 16);
    return v; // 30 and 31 stay invalid
}
constexpr auto kLitValues = litValues();
constexpr auto kDistValues = distValues();

// The low len bits of code in reverse order (len at most 16).
unsigned reversed(unsigned code, unsigned len)
{
    code = ((code & 0x5555) << 1) | ((code >> 1) & 0x5555);
    code = ((code & 0x3333) << 2) | ((code >> 2) & 0x3333);
    code = ((code & 0x0F0F) << 4) | ((code >> 4) & 0x0F0F);
    code = ((code & 0x00FF) << 8) | ((code >> 8) & 0x00FF);
    return code >> (16 - len);
}

// A two-level decoding table for least-significant-bit-first codes of at most MaxLen bits.
template <unsigned Primary, unsigned Symbols, unsigned MaxLen = kMaxCodeLen>
class Table {
public:
    // Builds from code lengths (0 = unused). False for an over-subscribed set; an incomplete one
    // is accepted and its holes decode as invalid.
    bool build(const uint8_t *lengths, unsigned count, const uint32_t *values)
    {
        unsigned lenCount[kMaxCodeLen + 1] = {};
        for (unsigned s = 0; s < count; ++s) {
            if (lengths[s] > MaxLen)
                return false;
            ++lenCount[lengths[s]];
        }
        lenCount[0] = 0;
        int left = 1;
        for (unsigned len = 1; len <= kMaxCodeLen; ++len) {
            left = (left << 1) - static_cast<int>(lenCount[len]);
            if (left < 0)
                return false;
        }
        unsigned nextCode[kMaxCodeLen + 1] = {};
        for (unsigned len = 1, code = 0; len <= kMaxCodeLen; ++len) {
            code = (code + lenCount[len - 1]) << 1;
            nextCode[len] = code;
        }
        constexpr unsigned size = 1u << Primary;
        std::fill_n(m_e.begin(), size, 0u);
        m_empty = true;

        // The longest code under each first-level prefix sizes that prefix's second level.
        uint8_t subBits[size] = {};
        uint16_t prefixes[Symbols];
        unsigned linked = 0;
        unsigned codes[kMaxCodeLen + 1];
        std::copy(nextCode, nextCode + kMaxCodeLen + 1, codes);
        for (unsigned s = 0; s < count; ++s) {
            const unsigned len = lengths[s];
            if (len <= Primary)
                continue;
            const unsigned prefix = reversed(codes[len]++, len) & (size - 1);
            if (!subBits[prefix])
                prefixes[linked++] = static_cast<uint16_t>(prefix);
            subBits[prefix] = static_cast<uint8_t>(std::max<unsigned>(subBits[prefix], len - Primary));
        }
        unsigned used = size;
        for (unsigned i = 0; i < linked; ++i) {
            const unsigned p = prefixes[i];
            m_e[p] = kLink | Primary | (uint32_t(subBits[p]) << 8) | (uint32_t(used) << 16);
            std::fill_n(m_e.begin() + used, size_t(1) << subBits[p], 0u);
            used += 1u << subBits[p];
        }

        for (unsigned s = 0; s < count; ++s) {
            const unsigned len = lengths[s];
            if (!len)
                continue;
            m_empty = false;
            const unsigned r = reversed(nextCode[len]++, len);
            // A symbol the format forbids stays a hole.
            const uint32_t entry = values[s] ? values[s] + len + (len << 8) : 0;
            if (len <= Primary) {
                for (unsigned k = r; k < size; k += 1u << len)
                    m_e[k] = entry;
            } else {
                const uint32_t link = m_e[r & (size - 1)];
                const unsigned sub = entryCode(link);
                uint32_t *second = m_e.data() + entryValue(link);
                for (unsigned k = r >> Primary; k < (1u << sub); k += 1u << (len - Primary))
                    second[k] = entry;
            }
        }
        return true;
    }

    const uint32_t *data() const { return m_e.data(); }
    bool empty() const { return m_empty; }

private:
    // Each long code adds at most one second level of 2^(MaxLen - Primary) entries. Only the
    // entries a build fills are ever read.
    static constexpr unsigned kSecond = MaxLen > Primary ? Symbols << (MaxLen - Primary) : 0;
    std::array<uint32_t, (1u << Primary) + kSecond> m_e;
    bool m_empty = true;
};

using LitTable = Table<kLitBits, 288>;
using DistTable = Table<kDistBits, 32>;

// Looks a code up in a two-level table without consuming it.
inline uint32_t lookup(const uint32_t *table, unsigned primary, uint64_t bits)
{
    uint32_t e = table[bits & ((1u << primary) - 1)];
    if (e & kLink)
        e = table[entryValue(e) + ((bits >> primary) & ((1u << entryCode(e)) - 1))];
    return e;
}

// Least-significant-bit-first reader over a padded block.
struct LsbReader {
    const uint8_t *base;
    size_t size;
    size_t pos = 0;
    uint64_t bits = 0;
    unsigned count = 0;

    // Afterwards at least 56 bits are buffered; past the end of the block they are zeros.
    void refill()
    {
        if (pos + 8 <= size + kInputPad) {
            bits |= le64(base + pos) << count;
            pos += (63 - count) >> 3;
            count |= 56;
        } else {
            while (count <= 56) {
                uint64_t b = pos < size ? base[pos] : 0;
                bits |= b << count;
                ++pos;
                count += 8;
            }
        }
    }
    uint32_t take(unsigned n)
    {
        uint32_t v = static_cast<uint32_t>(bits & ((uint64_t(1) << n) - 1));
        bits >>= n;
        count -= n;
        return v;
    }
    size_t consumedBits() const { return pos * 8 - count; }
    bool overrun() const { return consumedBits() > size * 8; }
};

class MszipDecoder final : public Decoder {
public:
    MszipDecoder() : m_buf(kWindow + kRun * kMaxBlockOut + kSlack)
    {
        uint8_t lens[288];
        std::fill(lens, lens + 144, 8);
        std::fill(lens + 144, lens + 256, 9);
        std::fill(lens + 256, lens + 280, 7);
        std::fill(lens + 280, lens + 288, 8);
        m_fixedLit.build(lens, 288, kLitValues.data());
        std::fill(lens, lens + 30, 5);
        m_fixedDist.build(lens, 30, kDistValues.data());
    }

    void reset() override { m_history = 0; }
    size_t inputLimit() const override { return 32768 + 12; }

    bool decode(const uint8_t *in, size_t inLen, size_t outLen, const uint8_t **out) override
    {
        if (m_tag != kTag || outLen > kMaxBlockOut)
            return false;
        if (inLen < 2 || in[0] != 'C' || in[1] != 'K')
            return false;
        LsbReader r{in + 2, inLen - 2};
        if (m_at + outLen > kWindow + kRun * kMaxBlockOut) {
            std::memmove(m_buf.data(), m_buf.data() + m_at - kWindow, kWindow);
            m_at = kWindow;
        }
        uint8_t *const start = m_buf.data() + m_at;
        uint8_t *op = start;
        uint8_t *const end = start + outLen;
        bool final = false;
        while (!final) {
            if (r.overrun())
                return false;
            if (op == end && r.size * 8 - r.consumedBits() < 8)
                break; // stream flushed without a final block
            r.refill();
            final = r.take(1);
            unsigned type = r.take(2);
            bool ok;
            if (type == 0)
                ok = stored(r, op, end);
            else if (type == 1)
                ok = huffman(r, op, end, start, m_fixedLit, m_fixedDist);
            else if (type == 2)
                ok = dynamic(r, op, end, start);
            else
                ok = false;
            if (!ok)
                return false;
        }
        if (r.overrun() || op != end)
            return false;
        *out = start;
        m_at += outLen;
        m_history = std::min(kWindow, m_history + outLen);
        return true;
    }

private:
    bool stored(LsbReader &r, uint8_t *&op, uint8_t *end)
    {
        r.take(r.count & 7);
        size_t pos = r.pos - r.count / 8;
        r.bits = 0;
        r.count = 0;
        if (pos + 4 > r.size)
            return false;
        unsigned len = le16(r.base + pos);
        unsigned nlen = le16(r.base + pos + 2);
        pos += 4;
        if ((len ^ 0xFFFF) != nlen || len > r.size - pos || len > size_t(end - op))
            return false;
        std::memcpy(op, r.base + pos, len);
        op += len;
        r.pos = pos + len;
        return true;
    }

    bool dynamic(LsbReader &r, uint8_t *&op, uint8_t *end, uint8_t *start)
    {
        r.refill();
        unsigned hlit = r.take(5) + 257;
        unsigned hdist = r.take(5) + 1;
        unsigned hclen = r.take(4) + 4;
        if (hlit > 286 || hdist > 30)
            return false;
        uint8_t clLens[19] = {};
        for (unsigned i = 0; i < hclen; ++i) {
            r.refill();
            clLens[kClOrder[i]] = static_cast<uint8_t>(r.take(3));
        }
        // The code-length code: symbols 0-18 stand for themselves, flagged so that 0 is not a hole.
        uint32_t clValues[19];
        for (uint32_t s = 0; s < 19; ++s)
            clValues[s] = kLiteral | (s << 16);
        Table<7, 19, 7> cl;
        if (!cl.build(clLens, 19, clValues) || cl.empty())
            return false;
        uint8_t lens[286 + 30] = {};
        unsigned n = 0;
        const unsigned total = hlit + hdist;
        while (n < total) {
            r.refill();
            const uint32_t e = cl.data()[r.bits & 0x7F];
            if (!entryLen(e))
                return false;
            r.take(entryLen(e));
            unsigned sym = entryValue(e);
            if (sym < 16) {
                lens[n++] = static_cast<uint8_t>(sym);
                continue;
            }
            unsigned repeat;
            uint8_t value = 0;
            if (sym == 16) {
                if (n == 0)
                    return false;
                value = lens[n - 1];
                repeat = 3 + r.take(2);
            } else if (sym == 17) {
                repeat = 3 + r.take(3);
            } else {
                repeat = 11 + r.take(7);
            }
            if (repeat > total - n)
                return false;
            std::memset(lens + n, value, repeat);
            n += repeat;
            if (r.overrun())
                return false;
        }
        if (lens[256] == 0)
            return false;
        if (!m_lit.build(lens, hlit, kLitValues.data()) || !m_dist.build(lens + hlit, hdist, kDistValues.data()))
            return false;
        return huffman(r, op, end, start, m_lit, m_dist);
    }

    // Copies a match of len bytes from d bytes back. Writes may run up to 15 bytes past op + len.
    static void copyMatch(uint8_t *op, unsigned len, unsigned d)
    {
        const uint8_t *from = op - d;
        uint8_t *const stop = op + len;
        if (d >= 16) {
            do {
                std::memcpy(op, from, 16);
                op += 16;
                from += 16;
            } while (op < stop);
        } else if (d >= 8) {
            do {
                std::memcpy(op, from, 8);
                op += 8;
                from += 8;
            } while (op < stop);
        } else if (d == 1) {
            std::memset(op, *from, len);
        } else {
            for (unsigned i = 0; i < len; ++i)
                op[i] = from[i];
        }
    }

    // Decodes one Huffman-coded block. The bit buffer lives in locals: stores through the byte
    // output pointer could otherwise alias it and force a reload after every byte.
    bool huffman(LsbReader &r, uint8_t *&opRef, uint8_t *end, uint8_t *start, const LitTable &lit,
                 const DistTable &dist)
    {
        uint8_t *op = opRef;
        const uint8_t *const lowest = start - m_history;
        const uint32_t *const litTab = lit.data();
        const uint32_t *const distTab = dist.data();
        const uint8_t *const base = r.base;
        const size_t size = r.size;
        size_t pos = r.pos;
        uint64_t bits = r.bits;
        unsigned count = r.count;
        auto drop = [&](unsigned n) {
            bits >>= n;
            count -= n;
        };
        // A length or distance: the base plus the extra bits that follow the code.
        auto value = [&](uint32_t e) {
            const unsigned v = entryValue(e) + (static_cast<unsigned>(bits & ((1u << entryLen(e)) - 1)) >> entryCode(e));
            drop(entryLen(e));
            return v;
        };
        constexpr unsigned kLongest = 258;

        // Fast loop: room for a longest match plus copy overshoot, and input left to refill from
        // without looking at the end (the refill reads at most 8 bytes from pos, inside the padding).
        while (pos <= size && size_t(end - op) >= kLongest + 16) {
            bits |= le64(base + pos) << count;
            pos += (63 - count) >> 3;
            count |= 56;
            uint32_t e = lookup(litTab, kLitBits, bits);
            if (e & kLiteral) {
                drop(entryLen(e));
                *op++ = static_cast<uint8_t>(entryValue(e));
                // Two more literals fit in the bits left (41 after a 15-bit code).
                e = litTab[bits & ((1u << kLitBits) - 1)];
                if (e & kLiteral) {
                    drop(entryLen(e));
                    *op++ = static_cast<uint8_t>(entryValue(e));
                    e = litTab[bits & ((1u << kLitBits) - 1)];
                    if (e & kLiteral) {
                        drop(entryLen(e));
                        *op++ = static_cast<uint8_t>(entryValue(e));
                    }
                }
                continue;
            }
            if (!(e & 31) || (e & kEnd))
                break; // the careful loop says which
            const unsigned len = value(e);
            // Length (at most 20 bits) and distance (at most 28) fit in one refill.
            e = lookup(distTab, kDistBits, bits);
            if (!entryLen(e))
                goto fail;
            const unsigned d = value(e);
            if (d > size_t(op - lowest))
                goto fail;
            copyMatch(op, len, d);
            op += len;
        }

        // Careful loop: every read and write checked.
        for (;;) {
            if (pos * 8 - count > size * 8)
                goto fail; // read past the block
            if (pos + 8 <= size + kInputPad) {
                bits |= le64(base + pos) << count;
                pos += (63 - count) >> 3;
                count |= 56;
            } else {
                while (count <= 56) {
                    const uint64_t b = pos < size ? base[pos] : 0;
                    bits |= b << count;
                    ++pos;
                    count += 8;
                }
            }
            uint32_t e = lookup(litTab, kLitBits, bits);
            if (!entryLen(e))
                goto fail;
            if (e & kLiteral) {
                drop(entryLen(e));
                if (op == end)
                    goto fail;
                *op++ = static_cast<uint8_t>(entryValue(e));
                continue;
            }
            if (e & kEnd) {
                drop(entryLen(e));
                break;
            }
            const unsigned len = value(e);
            e = lookup(distTab, kDistBits, bits);
            if (!entryLen(e))
                goto fail;
            const unsigned d = value(e);
            if (d > size_t(op - lowest) || len > size_t(end - op))
                goto fail;
            copyMatch(op, len, d);
            op += len;
        }
        r.pos = pos;
        r.bits = bits;
        r.count = count;
        opRef = op;
        return true;
    fail:
        return false;
    }

    uint32_t m_tag = kTag;
    std::vector<uint8_t> m_buf;
    size_t m_at = kWindow;  // where the next block is decoded; the history ends here
    size_t m_history = 0;   // bytes of it that belong to the current folder
    LitTable m_fixedLit, m_lit;
    DistTable m_fixedDist, m_dist;
};

} // namespace

std::unique_ptr<Decoder> makeMszipDecoder() { return std::make_unique<MszipDecoder>(); }

} // namespace cabread
