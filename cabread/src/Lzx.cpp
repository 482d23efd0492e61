// LZX as used in cabinet folders: window 2^15..2^21, verbatim, aligned and uncompressed
// blocks, repeated-offset slots and the x86 E8 call translation of the output frames.
// Every data block of the folder is one output frame; blocks and matches may run on
// across frames.
#include "Decoder.h"
#include "Huffman.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace cabread {

namespace {

constexpr uint32_t kTag = 0x4349444C; // "LDIC"
// Primary lookup width of the main tree: decodeSym indexes the table with this many leading bits
// and follows a sub-table for longer codes.
constexpr unsigned kMainBits = 10;
constexpr unsigned kLengthBits = 8;
// The length tree adds 0..248 to a length header of 7, so with the final +2 long matches run from
// 9 to 257 bytes; headers 0..6 alone give 2..8.
constexpr unsigned kLengthSyms = 249;
constexpr unsigned kMaxSlots = 50;
// Main tree size for the largest window: 256 literals plus 8 length headers per position slot, 256
// + 50 * 8 = 656.
constexpr unsigned kMaxMainSyms = 256 + kMaxSlots * 8;
constexpr uint64_t kE8FrameLimit = 32768; // translation stops after 1 GiB of output

enum BlockType { None = 0, Verbatim = 1, Aligned = 2, Uncompressed = 3 };

// Most-significant-bit-first reader over 16-bit little-endian words.
struct MsbReader {
    const uint8_t *base;
    size_t size;
    size_t pos = 0;
    // Pending bits are kept left-aligned at the top of the word, and count says how many of them
    // are valid.
    uint64_t bits = 0;
    unsigned count = 0;

    void refill()
    {
        // Loops until more than 48 bits are held, so after a refill any read of up to 49 bits
        // needs no further input; each word is placed just below the bits already held.
        while (count <= 48) {
            // Words inside size plus kInputPad bytes are read; beyond that zeros are fed in while
            // pos still advances, so consumedBits keeps counting and overrun() can report reading
            // past size.
            uint64_t w = pos + 2 <= size + kInputPad ? le16(base + pos) : 0;
            bits |= w << (48 - count);
            count += 16;
            pos += 2;
        }
    }
    // A 64-bit shift by 64 is undefined, so n == 0 is answered without shifting; drop guards n ==
    // 64 the same way.
    uint32_t peek(unsigned n) const { return n ? static_cast<uint32_t>(bits >> (64 - n)) : 0; }
    void drop(unsigned n)
    {
        bits = n < 64 ? bits << n : 0;
        count -= n;
    }
    uint32_t take(unsigned n)
    {
        refill();
        uint32_t v = peek(n);
        drop(n);
        return v;
    }
    // pos counts every byte loaded and count the bits not yet used; e.g. one refill from empty
    // loads 8 bytes (count 64), and after take(3) this gives 64 - 61 = 3.
    size_t consumedBits() const { return pos * 8 - count; }
    bool overrun() const { return consumedBits() > size * 8; }
    // Leaves bit mode: the next byte to read is returned to `pos`.
    void toBytes()
    {
        // Only whole unread bytes are handed back; a partly used byte is dropped, so callers align
        // first.
        pos -= count / 8;
        bits = 0;
        count = 0;
    }
};

class LzxDecoder final : public Decoder {
public:
    explicit LzxDecoder(unsigned windowBits) : m_windowBits(windowBits)
    {
        // Position slot count for window bits 15..21 in order; makeLzxDecoder keeps windowBits
        // inside that range, so the index is 0..6.
        static const unsigned slots[] = {30, 32, 34, 36, 38, 42, 50};
        m_slots = slots[windowBits - 15];
        m_windowSize = size_t(1) << windowBits;
        // Never less than two frames: a match may run past the frame being emitted.
        m_ringSize = std::max<size_t>(m_windowSize, 65536);
        // Left uninitialised: no match may reach bytes not yet decoded.
        m_ring.reset(new uint8_t[m_ringSize]);
        m_out.resize(kMaxBlockOut);
        unsigned base = 0;
        for (unsigned i = 0; i < kMaxSlots; ++i) {
            // Slots 0..3 carry no extra bits, later ones (i - 2) / 2 capped at 17: slot 4 and 5
            // take 1, slot 6 takes 2, slot 36 and above take 17.
            m_extra[i] = static_cast<uint8_t>(i < 4 ? 0 : std::min<unsigned>((i - 2) / 2, 17));
            // Each base is the sum of the ranges of the earlier slots: 0, 1, 2, 3, 4, 6, 8, 12,
            // and so on.
            m_base[i] = base;
            base += 1u << m_extra[i];
        }
        reset();
    }

    void reset() override
    {
        // Repeated offsets start at 1 for each folder.
        m_r[0] = m_r[1] = m_r[2] = 1;
        // Tree lengths are coded as changes to the previous block's lengths, so they must start
        // from zero at a folder start and carry on between blocks.
        std::memset(m_mainLens, 0, sizeof m_mainLens);
        std::memset(m_lengthLens, 0, sizeof m_lengthLens);
        m_headerRead = false;
        m_e8FileSize = 0;
        m_blockType = None;
        m_blockRemaining = 0;
        m_blockOdd = false;
        m_padPending = false;
        m_total = 0;
        m_framePos = 0;
        m_frame = 0;
    }

    size_t inputLimit() const override { return 32768 + 6144; }

    bool decode(const uint8_t *in, size_t inLen, size_t outLen, const uint8_t **out) override
    {
        if (m_tag != kTag || outLen > kMaxBlockOut)
            return false;
        // The reader covers only this call's input; bits left unread at the end are discarded and
        // the next call starts at its own first byte, while block state in the members carries on.
        MsbReader r{in, inLen};
        // Folder offset just past this frame; m_total may already be beyond m_framePos when the
        // previous frame's last match ran past its end.
        const uint64_t frameEnd = m_framePos + outLen;
        while (m_total < frameEnd) {
            // The translation header appears once per folder: one flag bit, then a 32-bit size as
            // high and low 16-bit halves. With the flag clear m_e8FileSize stays 0 and emitFrame
            // skips translation.
            if (!m_headerRead) {
                m_headerRead = true;
                if (r.take(1)) {
                    uint32_t hi = r.take(16);
                    uint32_t lo = r.take(16);
                    m_e8FileSize = static_cast<int32_t>((hi << 16) | lo);
                }
            }
            // A new block header is read only once the current block is used up, so a block can
            // span any number of frames.
            if (m_blockRemaining == 0 && !readBlockHeader(r))
                return false;
            bool ok = m_blockType == Uncompressed ? copyRaw(r, frameEnd) : decodeCodes(r, frameEnd);
            // Reading past the input is checked after each step, since the reader feeds zeros
            // rather than failing.
            if (!ok || r.overrun())
                return false;
        }
        emitFrame(outLen);
        *out = m_out.data();
        return true;
    }

private:
    bool readLengths(MsbReader &r, uint8_t *lens, unsigned first, unsigned last)
    {
        // Twenty 4-bit pretree lengths precede each run of lengths, so each of the two main-tree
        // passes and the length tree has its own pretree.
        uint8_t pre[20];
        for (auto &p : pre)
            p = static_cast<uint8_t>(r.take(4));
        if (!m_pre.build(pre, 20, 6, BitOrder::Msb) || m_pre.empty())
            return false;
        unsigned x = first;
        while (x < last) {
            unsigned z;
            if (!decodeSym(r, m_pre, 6, z))
                return false;
            // Symbol 17 zeroes 4..19 entries and 18 zeroes 20..51; runs are clamped to the end of
            // the range so nothing past last is written.
            if (z == 17 || z == 18) {
                unsigned run = z == 17 ? r.take(4) + 4 : r.take(5) + 20;
                run = std::min(run, last - x);
                std::memset(lens + x, 0, run);
                x += run;
            } else if (z == 19) {
                unsigned run = std::min(r.take(1) + 4, last - x);
                if (!decodeSym(r, m_pre, 6, z) || z > 16)
                    return false;
                uint8_t v = static_cast<uint8_t>((lens[x] + 17 - z) % 17);
                std::memset(lens + x, v, run);
                x += run;
            } else {
                // A symbol z below 17 lowers the old length by z modulo 17: old length 3 with z =
                // 5 gives (3 + 17 - 5) % 17 = 15.
                lens[x] = static_cast<uint8_t>((lens[x] + 17 - z) % 17);
                ++x;
            }
            if (r.overrun())
                return false;
        }
        return true;
    }

    bool readBlockHeader(MsbReader &r)
    {
        // Set by copyRaw when an odd-length uncompressed block ends; the pad byte sits before the
        // next header.
        if (m_padPending) {
            // An uncompressed block of odd length is followed by one padding byte.
            r.toBytes();
            ++r.pos;
            m_padPending = false;
        }
        // A 3-bit type, then the 24-bit uncompressed block size read as 16 then 8 bits.
        unsigned type = r.take(3);
        uint32_t hi = r.take(16);
        uint32_t lo = r.take(8);
        m_blockRemaining = (hi << 8) | lo;
        // The type is stored before it is checked; unknown types 0 and 4..7 fail in the default
        // case.
        m_blockType = static_cast<BlockType>(type);
        switch (type) {
        case Aligned: {
            // An aligned block first carries eight 3-bit lengths for the tree that codes the low 3
            // offset bits, then the same trees as a verbatim block.
            uint8_t al[8];
            for (auto &a : al)
                a = static_cast<uint8_t>(r.take(3));
            if (!m_aligned.build(al, 8, 7, BitOrder::Msb))
                return false;
            [[fallthrough]];
        }
        case Verbatim: {
            const unsigned mainSyms = 256 + m_slots * 8;
            // The main tree is read in two passes, literals 0..255 and then the slot and length
            // headers, each pass with its own pretree.
            if (!readLengths(r, m_mainLens, 0, 256) || !readLengths(r, m_mainLens, 256, mainSyms) ||
                !m_main.build(m_mainLens, mainSyms, kMainBits, BitOrder::Msb) || m_main.empty())
                return false;
            if (!readLengths(r, m_lengthLens, 0, kLengthSyms) ||
                !m_length.build(m_lengthLens, kLengthSyms, kLengthBits, BitOrder::Msb))
                return false;
            return true;
        }
        case Uncompressed: {
            r.refill();
            // Aligns to a 16-bit boundary: e.g. 35 bits used gives used = 3 and drops 13 to reach
            // 48; when already aligned a whole 16 bits are dropped.
            unsigned used = static_cast<unsigned>(r.consumedBits() % 16);
            r.drop(used ? 16 - used : 16);
            r.toBytes();
            if (r.pos + 12 > r.size)
                return false;
            // The block carries the three repeated offsets as little-endian 32-bit values,
            // replacing the current ones.
            for (int i = 0; i < 3; ++i)
                m_r[i] = le32(r.base + r.pos + 4 * i);
            r.pos += 12;
            m_blockOdd = m_blockRemaining & 1;
            return true;
        }
        default:
            return false;
        }
    }

    // Refill first so that the primary and sub-table bits are all held; a sub entry's sym is the
    // sub-table start, indexed by the e.sub bits after the primary ones. An entry with len 0
    // matches no code and fails the call.
    static inline bool decodeSym(MsbReader &r, const HuffTable &t, unsigned primary, unsigned &sym)
    {
        r.refill();
        const HuffEntry *tab = t.data();
        HuffEntry e = tab[r.peek(primary)];
        if (e.sub)
            e = tab[e.sym + (static_cast<uint32_t>(r.bits >> (64 - primary - e.sub)) & ((1u << e.sub) - 1))];
        if (!e.len)
            return false;
        r.drop(e.len);
        sym = e.sym;
        return true;
    }

    bool copyRaw(MsbReader &r, uint64_t frameEnd)
    {
        if (r.count)
            r.toBytes();
        // Copies the rest of the block or of the frame, whichever is smaller, so unlike
        // decodeCodes it never writes past frameEnd.
        size_t n = static_cast<size_t>(std::min<uint64_t>(m_blockRemaining, frameEnd - m_total));
        if (r.pos > r.size || n > r.size - r.pos)
            return false;
        const uint8_t *src = r.base + r.pos;
        r.pos += n;
        m_blockRemaining -= static_cast<uint32_t>(n);
        // The copy is split where the ring wraps.
        while (n) {
            size_t at = m_total & (m_ringSize - 1);
            size_t chunk = std::min(n, m_ringSize - at);
            std::memcpy(m_ring.get() + at, src, chunk);
            src += chunk;
            n -= chunk;
            m_total += chunk;
        }
        // The pad byte follows only the block's last byte, even when the block spans several
        // calls.
        if (m_blockRemaining == 0 && m_blockOdd)
            m_padPending = true;
        return true;
    }

    bool decodeCodes(MsbReader &r, uint64_t frameEnd)
    {
        const size_t mask = m_ringSize - 1;
        uint8_t *ring = m_ring.get();
        const bool aligned = m_blockType == Aligned;
        // Matches may run past the frame but never past the block.
        while (m_total < frameEnd && m_blockRemaining > 0) {
            unsigned sym;
            if (!decodeSym(r, m_main, kMainBits, sym))
                return false;
            if (sym < 256) {
                ring[m_total & mask] = static_cast<uint8_t>(sym);
                ++m_total;
                --m_blockRemaining;
                continue;
            }
            sym -= 256;
            // Low 3 bits are the length header and the rest the position slot: main symbol 303
            // gives 303 - 256 = 47, header 7 and slot 5.
            unsigned len = sym & 7;
            if (len == 7) {
                unsigned extra;
                if (!decodeSym(r, m_length, kLengthBits, extra))
                    return false;
                len += extra;
            }
            len += 2;
            unsigned slot = sym >> 3;
            uint32_t off;
            if (slot == 0) {
                off = m_r[0];
            } else if (slot == 1) {
                off = m_r[1];
                m_r[1] = m_r[0];
                m_r[0] = off;
            } else if (slot == 2) {
                off = m_r[2];
                m_r[2] = m_r[0];
                m_r[0] = off;
            } else {
                unsigned extra = m_extra[slot];
                // The base less 2 gives the real offset, so slot 3 (base 3, no extra bits) gives
                // offset 1 and slot 4 gives 2 or 3.
                off = m_base[slot] - 2;
                // In aligned blocks, slots with 3 or more extra bits take all but the low 3 bits
                // verbatim and the low 3 from the aligned tree.
                if (aligned && extra >= 3) {
                    off += r.take(extra - 3) << 3;
                    unsigned a;
                    if (!decodeSym(r, m_aligned, 7, a))
                        return false;
                    off += a;
                } else {
                    off += r.take(extra);
                }
                m_r[2] = m_r[1];
                m_r[1] = m_r[0];
                m_r[0] = off;
            }
            // Refuses matches that reach before the folder start or beyond the window, or that
            // would run past the block.
            if (off == 0 || off > m_total || off > m_windowSize || len > m_blockRemaining)
                return false;
            size_t dst = m_total & mask;
            size_t src = (m_total - off) & mask;
            if (dst + len <= m_ringSize && src + len <= m_ringSize) {
                // When off < len source and destination overlap, so bytes are copied one by one,
                // front first, to reread bytes written earlier in this match: off 1 with len 5
                // repeats one byte five times.
                if (off >= len)
                    std::memmove(ring + dst, ring + src, len);
                else
                    for (unsigned i = 0; i < len; ++i)
                        ring[dst + i] = ring[src + i];
            } else {
                // Either run wraps past the ring end, so every index is masked.
                for (unsigned i = 0; i < len; ++i)
                    ring[(dst + i) & mask] = ring[(src + i) & mask];
            }
            m_total += len;
            m_blockRemaining -= len;
        }
        return true;
    }

    void emitFrame(size_t outLen)
    {
        // The frame is taken from m_framePos rather than from m_total, since a match may already
        // have written past the frame end.
        size_t at = m_framePos & (m_ringSize - 1);
        size_t first = std::min(outLen, m_ringSize - at);
        std::memcpy(m_out.data(), m_ring.get() + at, first);
        std::memcpy(m_out.data() + first, m_ring.get(), outLen - first);
        // Translation needs a non-zero size from the folder header, a frame of more than 10 bytes,
        // and a frame index below kE8FrameLimit.
        if (m_e8FileSize != 0 && outLen > 10 && m_frame < kE8FrameLimit)
            translateE8(outLen);
        m_framePos += outLen;
        ++m_frame;
    }

    // Turns the absolute call targets the compressor wrote back into relative ones.
    void translateE8(size_t outLen)
    {
        uint8_t *data = m_out.data();
        // The last 10 bytes are never scanned for 0xE8, so no operand is read past the frame.
        uint8_t *end = data + outLen - 10;
        // pos is the folder offset of the byte being checked, carried across frames by m_framePos.
        int64_t pos = static_cast<int64_t>(m_framePos);
        const int64_t fileSize = m_e8FileSize;
        while (data < end) {
            if (*data++ != 0xE8) {
                ++pos;
                continue;
            }
            int64_t abs = static_cast<int32_t>(le32(data));
            // Only values in [-pos, fileSize) are changed. A value of 0 or more becomes abs - pos
            // (E8 at 100 with 300 gives 200); a negative one becomes abs + fileSize (-50 with size
            // 1000 gives 950).
            if (abs >= -pos && abs < fileSize) {
                int64_t rel = abs >= 0 ? abs - pos : abs + fileSize;
                uint32_t v = static_cast<uint32_t>(rel);
                data[0] = static_cast<uint8_t>(v);
                data[1] = static_cast<uint8_t>(v >> 8);
                data[2] = static_cast<uint8_t>(v >> 16);
                data[3] = static_cast<uint8_t>(v >> 24);
            }
            // The 4 operand bytes are skipped whether changed or not; pos advances by 5 for the
            // 0xE8 byte and its operand.
            data += 4;
            pos += 5;
        }
    }

    // decode refuses to run unless this still equals kTag.
    uint32_t m_tag = kTag;
    unsigned m_windowBits;
    unsigned m_slots;
    size_t m_windowSize;
    size_t m_ringSize;
    std::unique_ptr<uint8_t[]> m_ring;
    std::vector<uint8_t> m_out;
    uint32_t m_base[kMaxSlots];
    uint8_t m_extra[kMaxSlots];
    uint8_t m_mainLens[kMaxMainSyms];
    uint8_t m_lengthLens[kLengthSyms];
    HuffTable m_pre, m_main, m_length, m_aligned;
    // Repeated offsets 0..2, with 0 the most recently used.
    uint32_t m_r[3];
    bool m_headerRead;
    int32_t m_e8FileSize;
    BlockType m_blockType;
    // Uncompressed bytes left in the current block; it carries over between decode calls.
    uint32_t m_blockRemaining;
    bool m_blockOdd;
    bool m_padPending;
    uint64_t m_total;    // bytes decoded into the ring since the folder start
    uint64_t m_framePos; // folder offset of the frame being decoded
    // Frames emitted since reset, compared with kE8FrameLimit.
    uint64_t m_frame;
};

} // namespace

std::unique_ptr<Decoder> makeLzxDecoder(unsigned windowBits, DecoderError &error)
{
    if (windowBits < 15 || windowBits > 21) {
        error = DecoderError::BadParameters;
        return nullptr;
    }
    // Allocation failure of the ring or output buffer is reported as OutOfMemory; error is written
    // only on failure.
    try {
        return std::make_unique<LzxDecoder>(windowBits);
    } catch (const std::bad_alloc &) {
        error = DecoderError::OutOfMemory;
        return nullptr;
    }
}

} // namespace cabread
