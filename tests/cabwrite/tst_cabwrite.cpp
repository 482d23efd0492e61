// The cabinet writer through its C entry points; cabextract and gcab read what it writes.
#include "CabTestUtil.h"
#include "cabwrite.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <ctime>
#include <map>
#include <sys/resource.h>

using namespace cabtest;

namespace {

struct Source {
    std::string nameInCab;
    std::string bytes;
};

// Files that exercise the writer: empty, several blocks of text, incompressible data,
// a folder part, a name that is not ASCII.
std::vector<Source> sampleFiles()
{
    // Position matters: the oracle test checks entries 1, 3 and 4 by index, so reordering this
    // list breaks it.
    return {
        {"empty.dat", ""},
        {"ordini.txt", textBytes(100000, 1)},
        {"noise.bin", randomBytes(70000, 2)},
        {"sub/deeper/note.txt", "una riga\r\n"},
        {"caff\xC3\xA8.txt", textBytes(5000, 3)},
    };
}

// Writes the sources under dir/src and packs them into cab with one compression type.
void pack(const TempDir &dir, const std::string &cab, const std::vector<Source> &files, int16_t type,
          int32_t threshold = 500000)
{
    CabWriteError error{};
    // The error record is read again after FlushCabinet, so the writer keeps reporting into it
    // across later calls on the handle.
    const CabWriteHandle h = CreateCabFile(cab.c_str(), 0, &error, threshold);
    ASSERT_NE(h, 0u);
    int n = 0;
    for (const Source &f : files) {
        // Sources get numbered names under src, so the name inside the cabinet comes only from
        // nameInCab, never from the source path.
        const std::string src = dir / ("src/" + std::to_string(n++));
        writeFile(src, f.bytes);
        // These entry points return -1 on success and 0 on failure.
        ASSERT_EQ(AddFileToCab(h, src.c_str(), f.nameInCab.c_str(), 0, type, nullptr), -1) << f.nameInCab;
    }
    ASSERT_EQ(FlushCabinet(h), -1);
    EXPECT_EQ(error.ErrorFlag, 0);
}

void expectExtracted(const std::string &dir, const std::vector<Source> &files)
{
    for (const Source &f : files) {
        // Names containing '/' must come back as nested folders under dir.
        const std::string path = dir + "/" + f.nameInCab;
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(readFile(path), f.bytes) << path;
    }
}

class Oracles : public ::testing::TestWithParam<int16_t> {};

TEST_P(Oracles, CabextractAndGcabReadBackEveryByte)
{
    if (!haveTool("cabextract") || !haveTool("gcab"))
        GTEST_SKIP() << "cabextract or gcab missing";
    TempDir dir;
    const std::string cab = dir / "out.cab";
    const auto files = sampleFiles();
    pack(dir, cab, files, GetParam());

    // -t tests the cabinet without writing files; any mention of checksum in its output counts as
    // a failure even with status 0.
    Result test = run("cabextract -t " + quote(cab));
    EXPECT_EQ(test.status, 0) << test.output;
    EXPECT_EQ(test.output.find("checksum"), std::string::npos) << test.output;

    Result ce = run("cabextract -q -d " + quote(dir / "ce") + " " + quote(cab));
    ASSERT_EQ(ce.status, 0) << ce.output;
    expectExtracted(dir / "ce", files);

    // If the first gcab run fails, for example because the output folder does not exist yet, the
    // folder is created and extraction is tried once more.
    Result gc = run("gcab -x -C " + quote(dir / "gc") + " " + quote(cab) + " || (mkdir -p " + quote(dir / "gc")
                    + " && gcab -x -C " + quote(dir / "gc") + " " + quote(cab) + ")");
    ASSERT_EQ(gc.status, 0) << gc.output;
    expectExtracted(dir / "gc", files);

    const CabLayout layout = parseCab(readFile(cab));
    EXPECT_EQ(layout.version, 0x0103);
    ASSERT_EQ(layout.files, files.size());
    // The folder part is stored with backslashes although the writer was given slashes.
    EXPECT_EQ(layout.entries[3].name, "sub\\deeper\\note.txt");
    // Attribute bit 0x80 marks a UTF-8 name: set for the name with the accented letter, clear for
    // the plain ASCII ordini.txt.
    EXPECT_EQ(layout.entries[4].attribs & 0x80, 0x80) << "UTF-8 name not flagged";
    EXPECT_EQ(layout.entries[1].attribs & 0x80, 0);
    // Every folder must carry the type requested for all its files, so the numeric CabWrite type
    // values equal the folder type field.
    for (uint16_t t : layout.folderTypes)
        EXPECT_EQ(t, uint16_t(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(StoreAndMsZip, Oracles, ::testing::Values(int16_t(CabWriteStore), int16_t(CabWriteMsZip)));

TEST(CabWrite, FoldersSplitAtThresholdAndAtTypeChange)
{
    if (!haveTool("cabextract"))
        GTEST_SKIP() << "cabextract missing";
    TempDir dir;
    const std::string cab = dir / "f.cab";
    CabWriteError error{};
    const CabWriteHandle h = CreateCabFile(cab.c_str(), 0, &error, 40000);
    ASSERT_NE(h, 0u);
    // With the 40000 threshold: a (50000 bytes) fills folder 0 past it, b opens folder 1, c joins
    // folder 1, and d's type 0 forces folder 2, giving types {1, 1, 0}.
    const std::vector<std::pair<Source, int16_t>> files = {
        {{"a.txt", textBytes(50000, 4)}, 1}, // fills the first folder past the threshold
        {{"b.txt", textBytes(10000, 5)}, 1}, // so this one opens a second
        {{"c.txt", textBytes(10000, 6)}, 1}, // and shares it
        {{"d.txt", textBytes(10000, 7)}, 0}, // a stored folder
    };
    std::vector<Source> plain;
    for (const auto &[f, type] : files) {
        writeFile(dir / f.nameInCab, f.bytes);
        ASSERT_EQ(AddFileToCab(h, (dir / f.nameInCab).c_str(), f.nameInCab.c_str(), 0, type, nullptr), -1);
        plain.push_back(f);
    }
    ASSERT_EQ(FlushCabinet(h), -1);
    const CabLayout layout = parseCab(readFile(cab));
    ASSERT_EQ(layout.folders, 3);
    EXPECT_EQ(layout.folderTypes, (std::vector<uint16_t>{1, 1, 0}));
    EXPECT_EQ(layout.entries[1].folder, 1);
    EXPECT_EQ(layout.entries[2].folder, 1);
    EXPECT_EQ(layout.entries[3].folder, 2);
    Result ce = run("cabextract -q -d " + quote(dir / "out") + " " + quote(cab));
    ASSERT_EQ(ce.status, 0) << ce.output;
    expectExtracted(dir / "out", plain);
}

TEST(CabWrite, BlocksReachIntoThePreviousBlock)
{
    // The tail of the second block repeats data of the first: only a window carried across
    // blocks finds that.
    TempDir dir;
    // 24000 random bytes do not compress, and the second copy starts at 24000, before the first
    // 32768-byte block ends, so it crosses into the next block.
    const std::string half = randomBytes(24000, 9);
    writeFile(dir / "twice.bin", half + half);
    const std::string cab = dir / "w.cab";
    CabWriteError error{};
    const CabWriteHandle h = CreateCabFile(cab.c_str(), 0, &error, 0);
    ASSERT_EQ(AddFileToCab(h, (dir / "twice.bin").c_str(), "twice.bin", 0, 1, nullptr), -1);
    ASSERT_EQ(FlushCabinet(h), -1);
    // Without back references into the first block the cabinet would be near 48000 bytes; the
    // 24000 + 4096 bound holds only when most of the second copy is encoded as matches.
    EXPECT_LT(fs::file_size(cab), 24000u + 4096u);
    if (haveTool("cabextract")) {
        Result ce = run("cabextract -q -d " + quote(dir / "out") + " " + quote(cab));
        ASSERT_EQ(ce.status, 0) << ce.output;
        EXPECT_EQ(readFile(dir / "out/twice.bin"), half + half);
    }
}

TEST(CabWrite, EntryCarriesDateTimeAndAttributes)
{
    TempDir dir;
    const std::string src = dir / "ro.txt";
    writeFile(src, "sola lettura");
    // The fields are local time, turned into a time_t by mktime; tm_isdst -1 lets mktime work out
    // daylight saving itself.
    struct tm tm {};
    tm.tm_year = 2003 - 1900;
    // tm_mon counts from 0, so 6 becomes month 7 in the stored date.
    tm.tm_mon = 6;
    tm.tm_mday = 14;
    tm.tm_hour = 9;
    tm.tm_min = 41;
    tm.tm_sec = 36;
    tm.tm_isdst = -1;
    const time_t when = mktime(&tm);
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
    // 0444 clears every write bit, which the writer must record as read-only (0x01).
    ASSERT_EQ(chmod(src.c_str(), 0444), 0);

    const std::string cab = dir / "a.cab";
    CabWriteError error{};
    const CabWriteHandle h = CreateCabFile(cab.c_str(), 0, &error, 500000);
    // The only call here passing -1 as the fourth argument; the 0x40 bit expected below comes with
    // it.
    ASSERT_EQ(AddFileToCab(h, src.c_str(), "ro.txt", -1, 1, nullptr), -1);
    ASSERT_EQ(FlushCabinet(h), -1);
    const CabLayout layout = parseCab(readFile(cab));
    ASSERT_EQ(layout.entries.size(), 1u);
    const CabEntry &e = layout.entries[0];
    // Packed as years since 1980 from bit 9, month from bit 5 and day in bits 0-4.
    EXPECT_EQ(e.date, ((2003 - 1980) << 9) | (7 << 5) | 14);
    // Seconds are stored halved in bits 0-4, so 36 becomes 18; minutes start at bit 5 and hours at
    // bit 11.
    EXPECT_EQ(e.time, (9 << 11) | (41 << 5) | 18);
    EXPECT_EQ(e.attribs, 0x20 | 0x01 | 0x40); // archive, read-only, run after extraction
    // "sola lettura" is 12 bytes.
    EXPECT_EQ(e.size, 12u);
}

// Every failure: its code, no cabinet under the target's name, a good old file untouched,
// nothing left behind in the folder.
struct FailureCase {
    const char *what;
    int32_t code;
    // Receives a handle already holding good.txt and returns the result of the failing call, which
    // must be 0.
    std::function<int16_t(CabWriteHandle, const TempDir &)> step;
};

// gtest prints parameters through this, so failure messages show the case name rather than raw
// bytes.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.what;
}

class Failures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failures, RecordCodeAndLeaveTheOldCabinet)
{
    TempDir dir;
    writeFile(dir / "good.txt", textBytes(3000, 11));
    const std::string cab = dir / "backup.cab";
    // The existing target content must survive byte for byte after every failure.
    writeFile(cab, "the previous, good cabinet");
    // Snapshot of the folder's names; any spool or partial file left by the writer makes the final
    // comparison fail.
    const auto before = entries(dir.path());

    CabWriteError error{};
    const CabWriteHandle h = CreateCabFile(cab.c_str(), 0, &error, 500000);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(AddFileToCab(h, (dir / "good.txt").c_str(), "good.txt", 0, 1, nullptr), -1);
    EXPECT_EQ(GetParam().step(h, dir), 0);
    EXPECT_EQ(error.ErrorFlag, 1);
    EXPECT_EQ(error.ErrorCode, GetParam().code);
    // A spoiled handle refuses the rest and only gives itself back.
    EXPECT_EQ(FlushCabinet(h), 0);
    EXPECT_EQ(Commit(h), -1);
    EXPECT_EQ(readFile(cab), "the previous, good cabinet");
    EXPECT_EQ(entries(dir.path()), before);
}

int16_t stopAtFirstStatus(int32_t, int32_t, int32_t)
{
    // Returning -1 from the status callback makes the writer stop, which it records as a user
    // abort.
    return -1;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Failures,
    ::testing::Values(
        FailureCase{"MissingSource", CabWriteErrOpenFile,
                    [](CabWriteHandle h, const TempDir &d) {
                        return AddFileToCab(h, (d / "gone.txt").c_str(), "gone.txt", 0, 1, nullptr);
                    }},
        FailureCase{"FolderAsSource", CabWriteErrOpenFile,
                    [](CabWriteHandle h, const TempDir &d) {
                        fs::create_directory(d / "adir");
                        const int16_t r = AddFileToCab(h, (d / "adir").c_str(), "adir", 0, 1, nullptr);
                        // The folder is removed again so the closing comparison of entries sees
                        // the same names as before.
                        fs::remove(d / "adir");
                        return r;
                    }},
        FailureCase{"UnknownCompressionType", CabWriteErrCompressionType,
                    [](CabWriteHandle h, const TempDir &d) {
                        return AddFileToCab(h, (d / "good.txt").c_str(), "x", 0, 3, nullptr);
                    }},
        FailureCase{"StatusAnswersMinusOne", CabWriteErrUserAbort,
                    [](CabWriteHandle h, const TempDir &d) {
                        return AddFileToCab(h, (d / "good.txt").c_str(), "again.txt", 0, 1, stopAtFirstStatus);
                    }},
        FailureCase{"NameTooLong", CabWriteErrCreateCab,
                    [](CabWriteHandle h, const TempDir &d) {
                        // A 256-character name inside the cabinet is refused with the
                        // create-cabinet code, the same as an empty one.
                        return AddFileToCab(h, (d / "good.txt").c_str(), std::string(256, 'n').c_str(), 0, 1, nullptr);
                    }},
        FailureCase{"EmptyName", CabWriteErrCreateCab,
                    [](CabWriteHandle h, const TempDir &d) {
                        return AddFileToCab(h, (d / "good.txt").c_str(), "", 0, 1, nullptr);
                    }},
        FailureCase{"DiskFullWhileWriting", CabWriteErrTempFile,
                    [](CabWriteHandle h, const TempDir &d) {
                        // A file-size limit stands in for a full disk: writes past it fail.
                        writeFile(d / "big.bin", randomBytes(3 << 20, 12));
                        struct rlimit old {};
                        getrlimit(RLIMIT_FSIZE, &old);
                        // Ignoring SIGXFSZ makes writes past the limit fail with an error instead
                        // of killing the test process; the limit and the handler are both restored
                        // before returning.
                        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
                        struct rlimit small = old;
                        // A 1 MiB limit against a 3 MiB random source makes the writer's spooling
                        // fail partway through.
                        small.rlim_cur = 1 << 20;
                        setrlimit(RLIMIT_FSIZE, &small);
                        const int16_t r = AddFileToCab(h, (d / "big.bin").c_str(), "big.bin", 0, 1, nullptr);
                        setrlimit(RLIMIT_FSIZE, &old);
                        std::signal(SIGXFSZ, oldHandler);
                        fs::remove(d / "big.bin");
                        return r;
                    }}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.what); });

TEST(CabWrite, DiskFullAtTheEndKeepsTheOldCabinet)
{
    // The data fits the spool, the assembled cabinet does not.
    TempDir dir;
    // 700 KiB is 716800 bytes; at 32768 bytes per block that is 21.875, so 22 blocks.
    writeFile(dir / "big.bin", randomBytes(700 << 10, 13)); // 22 stored blocks
    const std::string cab = dir / "backup.cab";
    writeFile(cab, "old");
    CabWriteError error{};
    const CabWriteHandle h = CreateCabFile(cab.c_str(), 0, &error, 0);
    ASSERT_EQ(AddFileToCab(h, (dir / "big.bin").c_str(), "big.bin", 0, 0, nullptr), -1);
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Raw data plus 8 bytes of block header per block plus 10 spare: the spool fits, but the
    // cabinet header and file table added at the end do not.
    small.rlim_cur = (700 << 10) + 22 * 8 + 10; // the spool and a few bytes more
    setrlimit(RLIMIT_FSIZE, &small);
    const int16_t r = FlushCabinet(h);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(error.ErrorCode, CabWriteErrCreateCab);
    // Commit still releases the handle; its result is not checked here.
    Commit(h);
    EXPECT_EQ(readFile(cab), "old");
    // Only the old cabinet and the source remain, so the spool and any partial output were
    // removed.
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"backup.cab", "big.bin"}));
}

TEST(CabWrite, CabinetThatCannotBeCreatedGivesCodeSix)
{
    TempDir dir;
    // A missing parent folder, an empty path and a path naming a folder each fail already at
    // CreateCabFile.
    for (const std::string &target : {dir / "no/such/folder/x.cab", std::string(""), dir.path() + "/"}) {
        CabWriteError error{};
        EXPECT_EQ(CreateCabFile(target.c_str(), 0, &error, 500000), 0u) << target;
        EXPECT_EQ(error.ErrorFlag, 1);
        EXPECT_EQ(error.ErrorCode, CabWriteErrCreateCab);
    }
    // A folder in the way of the final rename.
    fs::create_directory(dir / "taken.cab");
    writeFile(dir / "f.txt", "x");
    CabWriteError error{};
    // Creation succeeds here; the folder only blocks the final step, so the failure shows up at
    // FlushCabinet.
    const CabWriteHandle h = CreateCabFile((dir / "taken.cab").c_str(), 0, &error, 500000);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(AddFileToCab(h, (dir / "f.txt").c_str(), "f.txt", 0, 1, nullptr), -1);
    EXPECT_EQ(FlushCabinet(h), 0);
    EXPECT_EQ(error.ErrorCode, CabWriteErrCreateCab);
    Commit(h);
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"f.txt", "taken.cab"}));
}

TEST(CabWrite, FileCountStopsAtTheFormatsLimit)
{
    TempDir dir;
    writeFile(dir / "e", "");
    CabWriteError error{};
    const CabWriteHandle h = CreateCabFile((dir / "many.cab").c_str(), 0, &error, 0);
    // 0xFFFF files is the most a 16-bit file count holds; the next file is refused.
    for (int i = 0; i < 0xFFFF; ++i)
        ASSERT_EQ(AddFileToCab(h, (dir / "e").c_str(), "e", 0, 1, nullptr), -1) << i;
    EXPECT_EQ(AddFileToCab(h, (dir / "e").c_str(), "e", 0, 1, nullptr), 0);
    EXPECT_EQ(error.ErrorCode, CabWriteErrCreateCab);
    Commit(h);
    EXPECT_FALSE(fs::exists(dir / "many.cab"));
}

// A plain function-pointer callback carries no state, so the counts live in globals the test
// resets.
int g_blocks = 0;
int g_files = 0;
int16_t countStatus(int32_t type, int32_t v1, int32_t v2)
{
    if (type == CabWriteStatusBlock) {
        ++g_blocks;
        EXPECT_GT(v1, 0);
        // Every block report must carry a positive v1 and a v2 no larger than the 32768-byte block
        // size.
        EXPECT_LE(v2, 32768);
    } else if (type == CabWriteStatusFile) {
        ++g_files;
        // For file reports v2 is the running count of files, starting at 1.
        EXPECT_EQ(v2, g_files);
    }
    // Returning 0 lets the writer go on.
    return 0;
}

TEST(CabWrite, StatusReportsBlocksAndFiles)
{
    TempDir dir;
    writeFile(dir / "a", textBytes(100000, 14));
    writeFile(dir / "b", textBytes(10, 15));
    g_blocks = g_files = 0;
    CabWriteError error{};
    const CabWriteHandle h = CreateCabFile((dir / "s.cab").c_str(), 0, &error, 500000);
    ASSERT_EQ(AddFileToCab(h, (dir / "a").c_str(), "a", 0, 1, countStatus), -1);
    ASSERT_EQ(AddFileToCab(h, (dir / "b").c_str(), "b", 0, 1, countStatus), -1);
    ASSERT_EQ(FlushCabinet(h), -1);
    // 100000 bytes are three full 32768-byte blocks (98304) plus 1696; b's 10 bytes join that last
    // partial block, which is not reported.
    EXPECT_EQ(g_blocks, 3); // the three full blocks; the rest goes out with the cabinet
    EXPECT_EQ(g_files, 2);
}

TEST(CabWrite, UnknownHandlesAreRefused)
{
    // Handle 0 and an arbitrary number were never issued, so every entry point refuses them with
    // 0.
    EXPECT_EQ(AddFileToCab(0, "/etc/hostname", "x", 0, 1, nullptr), 0);
    EXPECT_EQ(FlushCabinet(12345), 0);
    EXPECT_EQ(Commit(0), 0);
    TempDir dir;
    const CabWriteHandle h = CreateCabFile((dir / "x.cab").c_str(), 0, nullptr, 0);
    EXPECT_NE(h, 0u) << "a null record is allowed";
    // The first Commit returns -1 and the second 0, so one Commit ends the handle; committing
    // without files or a flush leaves no file behind.
    EXPECT_EQ(Commit(h), -1);
    EXPECT_EQ(Commit(h), 0);
    EXPECT_TRUE(entries(dir.path()).empty());
}

// Blocks are compressed on worker threads, each primed with the previous block's input:
// the cabinet must not depend on how many threads did the work, in one folder or several.
TEST(CabWrite, SameBytesWhateverTheNumberOfThreads)
{
    TempDir dir;
    const std::vector<Source> files = {
        {"ordini.txt", textBytes(1500000, 21)},
        {"noise.bin", randomBytes(200000, 22)},
        {"small.txt", textBytes(100, 23)},
        {"archivio.txt", textBytes(700000, 24)},
    };
    // The sources once, with one time stamp, so that only the threads differ between runs.
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string src = dir / ("src/" + std::to_string(i));
        writeFile(src, files[i].bytes);
        // One fixed modification time, so the date fields in the cabinet are equal across runs.
        const struct timespec when[2] = {{1600000000, 0}, {1600000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), when, 0), 0);
    }
    // Threshold 500000 and 0 give different folder layouts, and the bytes must match across thread
    // counts in both.
    for (const int32_t threshold : {500000, 0}) {
        SCOPED_TRACE(threshold);
        std::string first;
        for (const char *threads : {"1", "2", "3", "4"}) {
            ::setenv("CABWRITE_THREADS", threads, 1);
            fs::create_directories(dir / threads);
            const std::string cab = dir / (std::string(threads) + "/p.cab");
            CabWriteError error{};
            const CabWriteHandle h = CreateCabFile(cab.c_str(), 0, &error, threshold);
            for (size_t i = 0; i < files.size(); ++i)
                AddFileToCab(h, (dir / ("src/" + std::to_string(i))).c_str(), files[i].nameInCab.c_str(), 0,
                             CabWriteMsZip, nullptr);
            ASSERT_EQ(FlushCabinet(h), -1);
            ASSERT_EQ(error.ErrorFlag, 0) << error.ErrorCode;
            const std::string bytes = readFile(cab);
            // The one-thread run becomes the reference; comparing with == instead of EXPECT_EQ
            // avoids printing megabytes on a mismatch.
            if (first.empty())
                first = bytes;
            else
                EXPECT_TRUE(bytes == first) << threads << " threads";
        }
        ::unsetenv("CABWRITE_THREADS");
        if (haveTool("cabextract")) {
            // The four-thread cabinet stands for all runs, since the others were checked byte for
            // byte against the first.
            const Result r = run("cabextract -q -d " + quote(dir / "x") + " " + quote(dir / "4/p.cab"));
            ASSERT_EQ(r.status, 0) << r.output;
            expectExtracted(dir / "x", files);
        }
        // Cleared so the next threshold's extraction starts in an empty folder.
        fs::remove_all(dir / "x");
    }
}

} // namespace
