#include "MsZipEncoder.h"

#include <algorithm>
#include <cstring>

namespace cabwrite {

MsZipEncoder::MsZipEncoder(int level) : m_window(kMaxInput)
{
    // Raw deflate (negative window bits): MSZIP carries no zlib header or trailer.
    m_ready = deflateInit2(&m_zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

MsZipEncoder::~MsZipEncoder()
{
    if (m_ready)
        deflateEnd(&m_zs);
}

size_t MsZipEncoder::storeBlock(const uint8_t *in, size_t n, uint8_t *out)
{
    // One final stored block: BFINAL=1, BTYPE=00, then LEN and its complement.
    out[2] = 0x01;
    out[3] = uint8_t(n);
    out[4] = uint8_t(n >> 8);
    out[5] = uint8_t(~n);
    out[6] = uint8_t(~n >> 8);
    std::memcpy(out + 7, in, n);
    return n + 7;
}

void MsZipEncoder::remember(const uint8_t *in, size_t n)
{
    if (n >= kMaxInput) {
        std::memcpy(m_window.data(), in + n - kMaxInput, kMaxInput);
        m_windowLen = kMaxInput;
        return;
    }
    const size_t keep = std::min(m_windowLen, kMaxInput - n);
    std::memmove(m_window.data(), m_window.data() + m_windowLen - keep, keep);
    std::memcpy(m_window.data() + keep, in, n);
    m_windowLen = keep + n;
}

size_t MsZipEncoder::encode(const uint8_t *in, size_t n, uint8_t *out)
{
    if (!m_ready || n == 0 || n > kMaxInput)
        return 0;
    out[0] = 'C';
    out[1] = 'K';
    if (deflateReset(&m_zs) != Z_OK)
        return 0;
    if (m_windowLen > 0 && deflateSetDictionary(&m_zs, m_window.data(), uInt(m_windowLen)) != Z_OK)
        return 0;
    m_zs.next_in = const_cast<Bytef *>(in);
    m_zs.avail_in = uInt(n);
    m_zs.next_out = out + 2;
    m_zs.avail_out = uInt(kMaxOutput - 2);
    const int rc = deflate(&m_zs, Z_FINISH);
    size_t written;
    if (rc == Z_STREAM_END && m_zs.total_out < n + 5) {
        written = 2 + m_zs.total_out;
    } else if (rc == Z_STREAM_END || rc == Z_OK || rc == Z_BUF_ERROR) {
        // Incompressible data: a stored block is smaller and always fits the reader's buffer.
        written = storeBlock(in, n, out);
    } else {
        return 0;
    }
    remember(in, n);
    return written;
}

} // namespace cabwrite
