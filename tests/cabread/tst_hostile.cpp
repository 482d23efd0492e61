// Contexts used side by side and from inside each other, cabinets whose file tables are built
// to cost time, and destinations with links planted in them.
#include "CabTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sys/stat.h>

using namespace cabtest;

namespace {

const fs::path kFixtures = CABREAD_FIXTURES;

std::string makeCab(const TempDir &tmp, const StoredCab &cab, const std::string &name)
{
    writeFile(tmp.path() / name, cab.bytes());
    return tmp.str(name);
}

StoredCab oneFile(const std::string &name, const std::string &data)
{
    StoredCab c;
    c.files.push_back({name, data});
    return c;
}

StoredCab twoFiles()
{
    StoredCab c;
    c.files = {{"one.txt", "first file"}, {"two.txt", "second file"}};
    return c;
}

// Bytes this process has read through system calls so far: a measure of the work an
// extraction does that no clock or machine load can blur.
uint64_t bytesReadByProcess()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// The folder bytes of the built fixtures: block b repeats the 16 bytes "%06d:cabinet-\n".
std::string pattern(uint64_t offset, uint64_t size)
{
    std::string out;
    out.reserve(size);
    char line[17];
    for (uint64_t at = offset; at < offset + size;) {
        std::snprintf(line, sizeof line, "%06u:cabinet-\n", unsigned(at / 32768));
        const uint64_t blockEnd = std::min(offset + size, (at / 32768 + 1) * 32768);
        for (; at < blockEnd; ++at)
            out += line[at % 16];
    }
    return out;
}

std::string readWhole(const fs::path &p)
{
    std::string bytes(fs::file_size(p), '\0');
    std::ifstream in(p, std::ios::binary);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

// ---- contexts -------------------------------------------------------------------------

TEST(CabreadContexts, FailedTestOfOneContextLeavesAnotherAlone)
{
    TempDir tmp;
    const std::string cab = makeCab(tmp, twoFiles(), "t.cab");
    CabError errA{}, errB{};
    CabContext a = OpenCabFile(&errA);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(IsCabFile(a, tmp.str("missing.cab").c_str()), 0);
    CabContext b = OpenCabFile(&errB);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Release(a), 1); // frees a only, once
    EXPECT_EQ(Release(a), 1); // a stale handle is refused, not freed again
    EXPECT_EQ(IsCabFile(a, cab.c_str()), 0);
    seen().clear();
    answer() = Answer::ExtractAll;
    ASSERT_EQ(IsCabFile(b, cab.c_str()), 1);
    EXPECT_EQ(ExtractCab(b, cab.c_str(), recordingRoutine, tmp.str("d").c_str()), 1);
    EXPECT_EQ(Release(b), 1);
    EXPECT_EQ(readFile(tmp.path() / "d/two.txt"), "second file");
    EXPECT_EQ(errB.ErrorFlag, 0);
}

// What a routine does on the first copy notification of the outer extraction.
enum class Inside { ExtractOtherContext, ExtractSameContext, TestSameContext, ReleaseSameContext };

struct Nesting {
    Inside what;
    CabContext outer = nullptr;
    std::string innerCab, innerDest;
    int32_t innerResult = -2;
    CabError innerError{};
    bool done = false;
    int outerNotes = 0;
};
Nesting *g_nesting = nullptr;

int32_t innerRoutine(int32_t type, CabNotification *)
{
    return type == NotifyCopyFile ? 1 : 0;
}

int32_t outerRoutine(int32_t type, CabNotification *)
{
    Nesting &n = *g_nesting;
    ++n.outerNotes;
    if (type != NotifyCopyFile)
        return 0;
    if (!n.done) {
        n.done = true;
        switch (n.what) {
        case Inside::ExtractOtherContext: {
            CabContext inner = OpenCabFile(&n.innerError);
            if (IsCabFile(inner, n.innerCab.c_str()) == 1)
                n.innerResult = ExtractCab(inner, n.innerCab.c_str(), innerRoutine, n.innerDest.c_str());
            Release(inner);
            break;
        }
        case Inside::ExtractSameContext:
            n.innerResult = ExtractCab(n.outer, n.innerCab.c_str(), innerRoutine, n.innerDest.c_str());
            break;
        case Inside::TestSameContext:
            n.innerResult = IsCabFile(n.outer, n.innerCab.c_str());
            break;
        case Inside::ReleaseSameContext:
            n.innerResult = Release(n.outer);
            break;
        }
    }
    return 1;
}

struct NestCase {
    Inside what;
    int32_t innerResult;
    int32_t outerResult;
    bool outerFinishes; // both files of the outer cabinet are written
    bool innerWrites;
};

void PrintTo(const NestCase &c, std::ostream *os)
{
    static const char *const names[] = {"extract-other-context", "extract-same-context", "test-same-context",
                                        "release-same-context"};
    *os << names[int(c.what)];
}

class CabreadNesting : public testing::TestWithParam<NestCase> {};

TEST_P(CabreadNesting, CallsFromInsideANotification)
{
    const NestCase &c = GetParam();
    TempDir tmp;
    Nesting n;
    n.what = c.what;
    n.innerCab = makeCab(tmp, oneFile("inner.txt", "from inside"), "inner.cab");
    n.innerDest = tmp.str("inner");
    const std::string outerCab = makeCab(tmp, twoFiles(), "outer.cab");
    g_nesting = &n;
    CabError err{};
    n.outer = OpenCabFile(&err);
    ASSERT_EQ(IsCabFile(n.outer, outerCab.c_str()), 1);
    const int32_t result = ExtractCab(n.outer, outerCab.c_str(), outerRoutine, tmp.str("outer").c_str());
    EXPECT_EQ(Release(n.outer), 1);
    g_nesting = nullptr;

    EXPECT_EQ(n.innerResult, c.innerResult);
    EXPECT_EQ(result, c.outerResult);
    EXPECT_EQ(fs::exists(tmp.path() / "inner/inner.txt"), c.innerWrites);
    if (c.outerFinishes) {
        EXPECT_EQ(err.ErrorFlag, 0);
        EXPECT_EQ(readFile(tmp.path() / "outer/one.txt"), "first file");
        EXPECT_EQ(readFile(tmp.path() / "outer/two.txt"), "second file");
    } else {
        EXPECT_FALSE(fs::exists(tmp.path() / "outer/two.txt"));
    }
    if (c.innerWrites) {
        EXPECT_EQ(readFile(tmp.path() / "inner/inner.txt"), "from inside");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cabread, CabreadNesting,
    testing::Values(NestCase{Inside::ExtractOtherContext, 1, 1, true, true},
                    NestCase{Inside::ExtractSameContext, 0, 1, true, false},
                    NestCase{Inside::TestSameContext, 0, 1, true, false},
                    // Release stops the pass; the context is freed once ExtractCab unwinds.
                    NestCase{Inside::ReleaseSameContext, 1, 0, false, false}));

// ---- cost that the file table controls ------------------------------------------------

struct CostCase {
    const char *fixture;
    size_t files;
};

void PrintTo(const CostCase &c, std::ostream *os) { *os << c.fixture; }

class CabreadCost : public testing::TestWithParam<CostCase> {};

// Each folder is decoded once whatever order the file table lists its files in: the
// cabinet is read a small number of times, not once per file.
TEST_P(CabreadCost, EachFolderIsDecodedOnce)
{
    const fs::path cab = kFixtures / GetParam().fixture;
    ASSERT_TRUE(fs::is_regular_file(cab)) << cab;
    TempDir tmp;
    const uint64_t before = bytesReadByProcess();
    Outcome o = extract(cab.string(), tmp.str("d"));
    const uint64_t read = bytesReadByProcess() - before;
    ASSERT_EQ(o.extracted, 1) << o.error.ErrorCode;
    EXPECT_LE(read, 3 * fs::file_size(cab)) << "bytes read for a cabinet of " << fs::file_size(cab);
    auto files = filesBelow(tmp.str("d"));
    ASSERT_EQ(files.size(), GetParam().files);
    // Every file holds its own bytes: f<k> is the k-th 81,920 bytes of its folder, a<k> and
    // b<k> the k-th block of the first and second folder.
    for (const auto &[name, path] : files) {
        const int k = std::atoi(name.c_str() + 1);
        const uint64_t size = name[0] == 'f' ? 81920 : 32768;
        const uint64_t offset = name[0] == 'b' ? (150 + k) * 32768ull : k * size;
        ASSERT_TRUE(readWhole(path) == pattern(offset, size)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cabread, CabreadCost,
                         testing::Values(CostCase{"descending-offsets-mszip.cab", 400},
                                         CostCase{"interleaved-folders-mszip.cab", 300}));

// Files that overlap, share bytes, sit inside one another, repeat an offset or are empty,
// listed in no order: each gets exactly its span of the folder.
TEST(CabreadCost, OverlappingFilesGetTheirOwnBytes)
{
    TempDir tmp;
    Outcome o = extract((kFixtures / "overlapping-files-mszip.cab").string(), tmp.str("d"));
    ASSERT_EQ(o.extracted, 1) << o.error.ErrorCode;
    auto files = filesBelow(tmp.str("d"));
    ASSERT_EQ(files.size(), 11u);
    for (const auto &[name, path] : files) {
        unsigned long offset = 0, size = 0;
        ASSERT_EQ(std::sscanf(name.c_str(), "o%lu-s%lu-", &offset, &size), 2) << name;
        ASSERT_TRUE(readWhole(path) == pattern(offset, size)) << name;
    }
}

// Files of a cabinet written in order keep their order in the notifications.
TEST(CabreadCost, OrderedCabinetKeepsItsNotificationOrder)
{
    TempDir tmp;
    StoredCab c;
    c.files = {{"b.txt", "bb"}, {"a.txt", "a"}, {"empty.txt", ""}, {"c.txt", "ccc"}};
    extract(makeCab(tmp, c, "t.cab"), tmp.str("d"));
    std::vector<std::string> order;
    for (const auto &s : seen())
        if (s.type == NotifyCopyFile)
            order.push_back(s.psz1);
    EXPECT_EQ(order, (std::vector<std::string>{"b.txt", "a.txt", "empty.txt", "c.txt"}));
}

// ---- links and names already in the destination ---------------------------------------

enum class Planted { HardLinkToFile, SymlinkToFile, SymlinkToMissingFile, ReadOnlyFile };

void PrintTo(Planted p, std::ostream *os)
{
    static const char *const names[] = {"hard-link", "symlink", "dangling-symlink", "read-only-file"};
    *os << names[int(p)];
}

class CabreadPlanted : public testing::TestWithParam<Planted> {};

TEST_P(CabreadPlanted, NameIsReplacedNeverWrittenThrough)
{
    TempDir tmp;
    const fs::path dest = tmp.path() / "d", outside = tmp.path() / "outside";
    fs::create_directories(dest);
    fs::create_directories(outside);
    writeFile(outside / "victim.txt", "keep me");
    ::chmod((outside / "victim.txt").c_str(), 0644);
    switch (GetParam()) {
    case Planted::HardLinkToFile:
        fs::create_hard_link(outside / "victim.txt", dest / "a.txt");
        break;
    case Planted::SymlinkToFile:
        fs::create_symlink(outside / "victim.txt", dest / "a.txt");
        break;
    case Planted::SymlinkToMissingFile:
        fs::create_symlink(outside / "new.txt", dest / "a.txt");
        break;
    case Planted::ReadOnlyFile:
        writeFile(dest / "a.txt", "an older and longer version of the file");
        ::chmod((dest / "a.txt").c_str(), 0444);
        break;
    }
    Outcome o = extract(makeCab(tmp, oneFile("a.txt", "from the cabinet"), "t.cab"), dest.string());
    ASSERT_EQ(o.extracted, 1) << o.error.ErrorCode;
    EXPECT_EQ(readFile(dest / "a.txt"), "from the cabinet");
    EXPECT_FALSE(fs::is_symlink(dest / "a.txt"));
    struct stat st {};
    ASSERT_EQ(::stat((dest / "a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(readFile(outside / "victim.txt"), "keep me");
    ASSERT_EQ(::stat((outside / "victim.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_FALSE(fs::exists(outside / "new.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cabread, CabreadPlanted,
                         testing::Values(Planted::HardLinkToFile, Planted::SymlinkToFile,
                                         Planted::SymlinkToMissingFile, Planted::ReadOnlyFile));

TEST(CabreadPlanted, NameStoredTwiceKeepsOnlyTheLastCopy)
{
    TempDir tmp;
    Outcome o = extract((kFixtures / "duplicate-names.cab").string(), tmp.str("d"));
    ASSERT_EQ(o.extracted, 1) << o.error.ErrorCode;
    EXPECT_TRUE(readFile(tmp.path() / "d/same.bin") == pattern(100, 50));
    EXPECT_TRUE(readFile(tmp.path() / "d/dir/x.bin") == pattern(0, 10));
}

} // namespace
