// A small MD5 for comparing extracted files with the sums of the reference listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cabtest {

class Md5 {
public:
    Md5();
    void update(const void *data, size_t size);
    std::string hexDigest(); // lower-case, 32 characters; ends the computation

private:
    void block(const uint8_t *p);
    uint32_t m_state[4];
    uint64_t m_length = 0;
    uint8_t m_buffer[64];
    size_t m_used = 0;
};

std::string md5OfFile(const std::string &path);

} // namespace cabtest
