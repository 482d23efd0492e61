/*
 * Builds a two-level canonical Huffman lookup table from code lengths, for either bit order. It
 * counts codes per length and rejects an over-subscribed set. It then assigns canonical first
 * codes and sizes each second-level table by the longest code under its primary prefix. Last, it
 * fills the entries, copying a short code into every slot whose index starts with it.
 */
#include "Huffman.h"

namespace cabread {

namespace {
// Reverses the low len bits, for example code 011 with len 3 gives 110, so
// least-significant-bit-first streams can index by the bits read first.
unsigned reverseBits(unsigned code, unsigned len)
{
    unsigned r = 0;
    for (unsigned i = 0; i < len; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}
} // namespace

bool HuffTable::build(const uint8_t *lengths, unsigned count, unsigned primaryBits, BitOrder order)
{
    constexpr unsigned kMaxLen = 16;
    constexpr unsigned kMaxPrimary = 12;
    if (primaryBits > kMaxPrimary)
        return false;
    m_primary = primaryBits;
    unsigned lenCount[kMaxLen + 1] = {};
    for (unsigned i = 0; i < count; ++i) {
        if (lengths[i] > kMaxLen)
            return false;
        ++lenCount[lengths[i]];
    }
    // Unused symbols must not count toward the Kraft sum or shift the first code of length 1.
    lenCount[0] = 0;

    // Kraft check: more codes of a length than the tree has room for is corrupt input.
    int left = 1;
    for (unsigned len = 1; len <= kMaxLen; ++len) {
        left <<= 1;
        left -= static_cast<int>(lenCount[len]);
        if (left < 0)
            return false;
    }

    unsigned nextCode[kMaxLen + 2] = {};
    unsigned code = 0;
    for (unsigned len = 1; len <= kMaxLen; ++len) {
        // Lengths {1,2,2} give first codes 0 for length 1 and (0+1)<<1 = 2 for length 2, so the
        // codes are 0, 10 and 11.
        code = (code + lenCount[len - 1]) << 1;
        nextCode[len] = code;
    }

    const unsigned primarySize = 1u << primaryBits;
    // Second-level tables are appended after these primary slots, so a link's sym is an index into
    // m_entries.
    m_entries.assign(primarySize, HuffEntry{0, 0, 0});
    m_empty = true;

    // First pass: longest code under each primary prefix decides the size of its subtable.
    uint8_t subBits[1u << kMaxPrimary] = {};
    unsigned codes[kMaxLen + 2];
    // A copy, because the fill pass must hand out the same codes from nextCode in the same symbol
    // order.
    for (unsigned len = 0; len <= kMaxLen; ++len)
        codes[len] = nextCode[len];
    for (unsigned s = 0; s < count; ++s) {
        unsigned len = lengths[s];
        if (len <= primaryBits)
            continue;
        unsigned c = codes[len]++;
        unsigned prefix = order == BitOrder::Msb ? (c >> (len - primaryBits))
                                                 : (reverseBits(c, len) & (primarySize - 1));
        if (len - primaryBits > subBits[prefix])
            subBits[prefix] = static_cast<uint8_t>(len - primaryBits);
    }
    for (unsigned p = 0; p < primarySize; ++p) {
        if (!subBits[p])
            continue;
        HuffEntry &e = m_entries[p];
        e.sym = static_cast<uint16_t>(m_entries.size());
        e.sub = subBits[p];
        e.len = static_cast<uint8_t>(primaryBits);
        m_entries.resize(m_entries.size() + (size_t(1) << subBits[p]), HuffEntry{0, 0, 0});
    }

    for (unsigned s = 0; s < count; ++s) {
        unsigned len = lengths[s];
        if (!len)
            continue;
        m_empty = false;
        unsigned c = nextCode[len]++;
        HuffEntry entry{static_cast<uint16_t>(s), static_cast<uint8_t>(len), 0};
        if (len <= primaryBits) {
            if (order == BitOrder::Msb) {
                // With primaryBits 3, code 01 of length 2 fills slots 010 and 011.
                unsigned base = c << (primaryBits - len);
                for (unsigned k = 0; k < (1u << (primaryBits - len)); ++k)
                    m_entries[base + k] = entry;
            } else {
                unsigned r = reverseBits(c, len);
                // With primaryBits 3, reversed code 01 of length 2 fills slots 1 and 5, since the
                // high bit is free.
                for (unsigned k = r; k < primarySize; k += 1u << len)
                    m_entries[k] = entry;
            }
        } else {
            unsigned extra = len - primaryBits;
            if (order == BitOrder::Msb) {
                const HuffEntry &link = m_entries[c >> extra];
                unsigned sub = link.sub;
                unsigned rest = c & ((1u << extra) - 1);
                // A code shorter than the longest under its prefix repeats over the spare sub -
                // extra low index bits.
                unsigned base = link.sym + (rest << (sub - extra));
                for (unsigned k = 0; k < (1u << (sub - extra)); ++k)
                    m_entries[base + k] = entry;
            } else {
                unsigned r = reverseBits(c, len);
                const HuffEntry &link = m_entries[r & (primarySize - 1)];
                unsigned sub = link.sub;
                unsigned base = link.sym;
                for (unsigned k = r >> primaryBits; k < (1u << sub); k += 1u << extra)
                    m_entries[base + k] = entry;
            }
        }
    }
    return true;
}

} // namespace cabread
