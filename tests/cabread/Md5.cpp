/*
 * Computes an MD5 digest in steps. update collects input into a 64-byte buffer and hands each full
 * buffer to block, which mixes it into the four state words. hexDigest adds the padding and the
 * bit count, then prints the state bytes low byte first as hex. md5OfFile feeds a file through one
 * object in 64 KiB reads. An object yields one digest, because hexDigest pads the live state.
 */
#include "Md5.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace cabtest {

namespace {
// Left-rotation amount for each of the 64 steps, with four values repeated within each group of
// sixteen. None is 0, so rotl never shifts by 32.
constexpr uint32_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// On the first call, fills the 64 additive constants as floor(|sin(i+1)| × 2^32), then returns the
// same array on every call.
const uint32_t *sineTable()
{
    static uint32_t table[64];
    static bool ready = false;
    if (!ready) {
        for (int i = 0; i < 64; ++i)
            table[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
        ready = true;
    }
    return table;
}

uint32_t rotl(uint32_t x, uint32_t c) { return (x << c) | (x >> (32 - c)); }
} // namespace

Md5::Md5() : m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void Md5::block(const uint8_t *p)
{
    const uint32_t *k = sineTable();
    uint32_t m[16];
    // Reads the block as sixteen little-endian words.
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(p[i * 4]) | (uint32_t(p[i * 4 + 1]) << 8) | (uint32_t(p[i * 4 + 2]) << 16) |
               (uint32_t(p[i * 4 + 3]) << 24);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (uint32_t i = 0; i < 64; ++i) {
        uint32_t f, g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        uint32_t t = d;
        d = c;
        c = b;
        b = b + rotl(a + f + k[i] + m[g], kShift[i]);
        a = t;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void Md5::update(const void *data, size_t size)
{
    auto *p = static_cast<const uint8_t *>(data);
    m_length += size;
    while (size) {
        size_t k = std::min(size, 64 - m_used);
        std::memcpy(m_buffer + m_used, p, k);
        m_used += k;
        p += k;
        size -= k;
        if (m_used == 64) {
            block(m_buffer);
            m_used = 0;
        }
    }
}

std::string Md5::hexDigest()
{
    // Taken before padding, because the padding goes through update and raises m_length.
    const uint64_t bits = m_length * 8;
    const uint8_t pad = 0x80;
    update(&pad, 1);
    const uint8_t zero = 0;
    // If the 0x80 byte left 57 to 63 bytes buffered, the zeros fill and flush that block and start
    // again from empty. For example, a 60-byte message ends in two blocks.
    while (m_used != 56)
        update(&zero, 1);
    uint8_t len[8];
    for (int i = 0; i < 8; ++i)
        len[i] = static_cast<uint8_t>(bits >> (8 * i));
    update(len, 8);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (uint32_t s : m_state)
        for (int i = 0; i < 4; ++i) {
            uint8_t byte = static_cast<uint8_t>(s >> (8 * i));
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    return out;
}

std::string md5OfFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    Md5 md5;
    std::vector<char> buf(1 << 16);
    // A file that cannot be opened leaves the stream failed, so the loop never runs and the result
    // is the digest of empty input. The final short read is hashed by its gcount before the loop
    // ends.
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        md5.update(buf.data(), static_cast<size_t>(in.gcount()));
    }
    return md5.hexDigest();
}

} // namespace cabtest
