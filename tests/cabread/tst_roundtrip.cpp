// Cabinets written by gcab (stored and MSZIP) read back byte for byte.
#include "CabTestSupport.h"

#include <gtest/gtest.h>


using namespace cabtest;

namespace {

std::string randomBytes(size_t n, uint64_t seed)
{
    std::string s(n, '\0');
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        s[i] = static_cast<char>(x >> 32);
    }
    return s;
}

std::string text(size_t n)
{
    static const std::string words[] = {"ordine ", "cliente ", "articolo ", "colore ", "taglia ",
                                        "prezzo ", "consegna ", "listino ", "agente ", "stagione ",
                                        "\n", "12,50 ", "0042 "};
    std::string s;
    s.reserve(n + 16);
    uint32_t x = 7;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += words[(x >> 16) % 13];
    }
    s.resize(n);
    return s;
}

// Runs of one byte (matches one byte back) and short periods (matches closer than a word).
std::string runsAndPeriods(size_t n)
{
    std::string s;
    uint32_t x = 11;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        const size_t len = 1 + (x >> 16) % 700;
        const unsigned period = 1 + (x >> 8) % 19;
        for (size_t i = 0; i < len; ++i)
            s += static_cast<char>('a' + (i % period) + (x & 3));
    }
    s.resize(n);
    return s;
}

// Bytes of very unequal frequency, so that the codes of the rare ones run to 12-15 bits, mixed
// with copies from near and far back, so that distance codes do too.
std::string skewed(size_t n)
{
    std::string s;
    uint64_t x = 5;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    while (s.size() < n) {
        const uint64_t r = next();
        if (s.size() > 40000 && (r & 7) == 0) {
            const size_t back = (r >> 8) & 1 ? 1 + (r >> 16) % 32000 : 1 + (r >> 16) % 64;
            const size_t len = 3 + (r >> 40) % 40;
            for (size_t i = 0; i < len; ++i)
                s += s[s.size() - back];
        } else {
            // Geometric: each further byte value half as likely.
            unsigned v = static_cast<unsigned>(__builtin_ctzll(r | (uint64_t(1) << 63)));
            s += static_cast<char>(v * 7 + ((r >> 58) & 1));
        }
    }
    s.resize(n);
    return s;
}

struct Input {
    std::string name;
    std::string data;
};

const std::vector<Input> &inputs()
{
    static const std::vector<Input> list = {
        {"empty.txt", ""},
        {"one.bin", "x"},
        {"dir/a32767.bin", randomBytes(32767, 1)},
        {"dir/a32768.txt", text(32768)},
        {"dir/sub/a32769.bin", randomBytes(32769, 2)},
        {"random10m.bin", randomBytes(10 << 20, 3)},
        {"text10m.txt", text(10 << 20)},
        {"runs.bin", runsAndPeriods(3 << 20)},
        {"skewed.bin", skewed(3 << 20)},
    };
    return list;
}

class GcabRoundTrip : public testing::TestWithParam<bool> {};

TEST_P(GcabRoundTrip, ExtractsWhatGcabStored)
{
    const bool zip = GetParam();
    TempDir tmp;
    std::string args;
    for (const auto &in : inputs()) {
        writeFile(tmp.path() / "in" / in.name, in.data);
        args += " " + in.name;
    }
    const std::string cab = tmp.str("made.cab");
    const std::string cmd = "cd '" + tmp.str("in") + "' && gcab -c " + (zip ? "-z " : "") + "'" + cab + "'" + args;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    Outcome o = extract(cab, tmp.str("out"));
    ASSERT_EQ(o.isCab, 1);
    ASSERT_EQ(o.extracted, 1) << "error " << o.error.ErrorCode;
    auto files = filesBelow(tmp.str("out"));
    EXPECT_EQ(files.size(), inputs().size());
    for (const auto &in : inputs()) {
        ASSERT_TRUE(files.count(in.name)) << in.name;
        EXPECT_TRUE(readFile(files[in.name]) == in.data) << in.name;
    }
    // The routine saw the stored names with their folder part as '/'-separated paths.
    int copies = 0;
    for (const auto &s : seen())
        if (s.type == NotifyCopyFile) {
            ++copies;
            EXPECT_TRUE(files.count(s.psz1)) << s.psz1;
        }
    EXPECT_EQ(copies, static_cast<int>(inputs().size()));
}

INSTANTIATE_TEST_SUITE_P(Cabread, GcabRoundTrip, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &i) { return i.param ? "Mszip" : "Stored"; });

} // namespace
