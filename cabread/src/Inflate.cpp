// MSZIP: every block is "CK" followed by a complete deflate stream (RFC 1951) whose
// history is the previous block's output within the same folder.
#include "Decoder.h"
#include "Huffman.h"

#include <cstring>
#include <vector>

namespace cabread {

namespace {

constexpr uint32_t kTag = 0x4349444D; // "MDIC"
constexpr size_t kWindow = 32768;
constexpr unsigned kLitBits = 10;
constexpr unsigned kDistBits = 8;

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

// Least-significant-bit-first reader over a padded block.
struct LsbReader {
    const uint8_t *base;
    size_t size;
    size_t pos = 0;
    uint64_t bits = 0;
    unsigned count = 0;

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
    MszipDecoder() : m_buf(2 * kWindow + 512)
    {
        uint8_t lens[320];
        for (unsigned i = 0; i < 144; ++i) lens[i] = 8;
        for (unsigned i = 144; i < 256; ++i) lens[i] = 9;
        for (unsigned i = 256; i < 280; ++i) lens[i] = 7;
        for (unsigned i = 280; i < 288; ++i) lens[i] = 8;
        m_fixedLit.build(lens, 288, kLitBits, BitOrder::Lsb);
        for (unsigned i = 0; i < 30; ++i) lens[i] = 5;
        m_fixedDist.build(lens, 30, kDistBits, BitOrder::Lsb);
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
        uint8_t *const start = m_buf.data() + kWindow;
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
        // Keep the last 32 KiB as history for the next block.
        std::memmove(m_buf.data(), m_buf.data() + outLen, kWindow);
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
        HuffTable cl;
        if (!cl.build(clLens, 19, 7, BitOrder::Lsb) || cl.empty())
            return false;
        uint8_t lens[286 + 30] = {};
        unsigned n = 0;
        const unsigned total = hlit + hdist;
        while (n < total) {
            r.refill();
            const HuffEntry e = cl.data()[r.bits & 0x7F];
            if (!e.len)
                return false;
            r.take(e.len);
            unsigned sym = e.sym;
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
        if (!m_lit.build(lens, hlit, kLitBits, BitOrder::Lsb) ||
            !m_dist.build(lens + hlit, hdist, kDistBits, BitOrder::Lsb))
            return false;
        return huffman(r, op, end, start, m_lit, m_dist);
    }

    // The hot loop keeps the bit buffer in locals: stores through the byte output pointer
    // could otherwise alias it and force a reload after every byte.
    bool huffman(LsbReader &r, uint8_t *&opRef, uint8_t *end, uint8_t *start, const HuffTable &lit,
                 const HuffTable &dist)
    {
        uint8_t *op = opRef;
        const uint8_t *const lowest = start - m_history;
        const HuffEntry *const litTab = lit.data();
        const HuffEntry *const distTab = dist.data();
        const uint8_t *const base = r.base;
        const size_t size = r.size;
        size_t pos = r.pos;
        uint64_t bits = r.bits;
        unsigned count = r.count;
        constexpr uint64_t litMask = (1u << kLitBits) - 1;
        constexpr uint64_t distMask = (1u << kDistBits) - 1;
        auto refill = [&] {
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
        };
        bool ok = false;
        for (;;) {
            refill();
            HuffEntry e = litTab[bits & litMask];
            if (e.sub)
                e = litTab[e.sym + ((bits >> kLitBits) & ((1u << e.sub) - 1))];
            if (!e.len)
                break;
            bits >>= e.len;
            count -= e.len;
            unsigned sym = e.sym;
            if (sym < 256) {
                if (op == end)
                    break;
                *op++ = static_cast<uint8_t>(sym);
                // Up to two more literals fit in the bits already buffered.
                for (int k = 0; k < 2; ++k) {
                    e = litTab[bits & litMask];
                    if (e.sub || !e.len || e.sym >= 256 || op == end)
                        break;
                    bits >>= e.len;
                    count -= e.len;
                    *op++ = static_cast<uint8_t>(e.sym);
                }
                continue;
            }
            if (sym == 256) {
                ok = true;
                break;
            }
            sym -= 257;
            if (sym >= 29)
                break;
            const unsigned lx = kLenExtra[sym];
            unsigned len = kLenBase[sym] + static_cast<unsigned>(bits & ((1u << lx) - 1));
            bits >>= lx;
            count -= lx;
            refill();
            e = distTab[bits & distMask];
            if (e.sub)
                e = distTab[e.sym + ((bits >> kDistBits) & ((1u << e.sub) - 1))];
            if (!e.len || e.sym >= 30)
                break;
            bits >>= e.len;
            count -= e.len;
            const unsigned dx = kDistExtra[e.sym];
            unsigned d = kDistBase[e.sym] + static_cast<unsigned>(bits & ((1u << dx) - 1));
            bits >>= dx;
            count -= dx;
            if (d > size_t(op - lowest) || len > size_t(end - op))
                break;
            const uint8_t *from = op - d;
            if (d >= 8) {
                // The buffer has slack after the block, so whole words may be copied.
                uint8_t *stop = op + len;
                do {
                    std::memcpy(op, from, 8);
                    op += 8;
                    from += 8;
                } while (op < stop);
                op = stop;
            } else if (d == 1) {
                std::memset(op, *from, len);
                op += len;
            } else {
                for (unsigned i = 0; i < len; ++i)
                    op[i] = from[i];
                op += len;
            }
            if (pos * 8 - count > size * 8)
                break; // read past the block
        }
        r.pos = pos;
        r.bits = bits;
        r.count = count;
        opRef = op;
        return ok;
    }

    uint32_t m_tag = kTag;
    std::vector<uint8_t> m_buf;
    size_t m_history = 0;
    HuffTable m_fixedLit, m_fixedDist, m_lit, m_dist;
};

} // namespace

std::unique_ptr<Decoder> makeMszipDecoder() { return std::make_unique<MszipDecoder>(); }

} // namespace cabread
