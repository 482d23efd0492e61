#include "MsZipEncoder.h"

#include <cstring>

namespace cabwrite {

MsZipEncoder::MsZipEncoder(int level)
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

size_t MsZipEncoder::encode(const uint8_t *dict, size_t dictLen, const uint8_t *in, size_t n, uint8_t *out)
{
    if (!m_ready || n == 0 || n > kMaxInput || dictLen > kMaxInput)
        return 0;
    out[0] = 'C';
    out[1] = 'K';
    if (deflateReset(&m_zs) != Z_OK)
        return 0;
    if (dictLen > 0 && deflateSetDictionary(&m_zs, dict, uInt(dictLen)) != Z_OK)
        return 0;
    m_zs.next_in = const_cast<Bytef *>(in);
    m_zs.avail_in = uInt(n);
    m_zs.next_out = out + 2;
    m_zs.avail_out = uInt(kMaxOutput - 2);
    const int rc = deflate(&m_zs, Z_FINISH);
    if (rc == Z_STREAM_END && m_zs.total_out < n + 5)
        return 2 + m_zs.total_out;
    if (rc == Z_STREAM_END || rc == Z_OK || rc == Z_BUF_ERROR) {
        // Incompressible data: a stored block is smaller and always fits the reader's buffer.
        return storeBlock(in, n, out);
    }
    return 0;
}

} // namespace cabwrite
