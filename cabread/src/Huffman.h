// Canonical Huffman decoding tables shared by the deflate and LZX decoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cabread {

// One table entry. In the primary table an entry either holds a symbol and its code length,
// or (sub != 0) points at a second-level table of 2^sub entries starting at index `sym`.
struct HuffEntry {
    uint16_t sym;
    uint8_t len; // 0: no code maps here
    uint8_t sub;
};

// Bit order of the stream: deflate packs codes starting at the least significant bit,
// LZX and Quantum read from the most significant bit down.
enum class BitOrder { Lsb, Msb };

class HuffTable {
public:
    // Builds the table from code lengths (0 = unused, at most 16). Returns false for an
    // over-subscribed set of lengths. An incomplete set is accepted; its holes decode as
    // invalid (len 0). An empty set yields a table where every lookup is invalid.
    bool build(const uint8_t *lengths, unsigned count, unsigned primaryBits, BitOrder order);

    unsigned primaryBits() const { return m_primary; }
    const HuffEntry *data() const { return m_entries.data(); }
    bool empty() const { return m_empty; }

private:
    std::vector<HuffEntry> m_entries;
    unsigned m_primary = 0;
    bool m_empty = true;
};

} // namespace cabread
