// The reader's contract at its edges: the calling sequence, names and where files land,
// sets of cabinets, and damaged input.
#include "CabTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstddef>
#include <sys/stat.h>
#include <unistd.h>

using namespace cabtest;

namespace {

// Pins CabError to three 4-byte fields at offsets 0, 4 and 8, so a layout change fails the build
// rather than a test.
static_assert(sizeof(CabError) == 12);
static_assert(offsetof(CabError, ErrorCode) == 0 && offsetof(CabError, ErrorDetail) == 4 &&
              offsetof(CabError, ErrorFlag) == 8);
// Fixes the order of the notification fields. It also requires fdate, ftime, Attribs and SetID to
// sit 2 bytes apart, with iCabinet 4 bytes before NotifyError.
static_assert(offsetof(CabNotification, cb) < offsetof(CabNotification, psz1) &&
              offsetof(CabNotification, psz1) < offsetof(CabNotification, psz2) &&
              offsetof(CabNotification, psz2) < offsetof(CabNotification, psz3) &&
              offsetof(CabNotification, psz3) < offsetof(CabNotification, fdate) &&
              offsetof(CabNotification, fdate) + 2 == offsetof(CabNotification, ftime) &&
              offsetof(CabNotification, ftime) + 2 == offsetof(CabNotification, Attribs) &&
              offsetof(CabNotification, Attribs) + 2 == offsetof(CabNotification, SetID) &&
              offsetof(CabNotification, SetID) + 2 == offsetof(CabNotification, iCabinet) &&
              offsetof(CabNotification, iCabinet) + 4 == offsetof(CabNotification, NotifyError));

// Writes the built cabinet into the temporary folder and returns its full path for extract.
std::string makeCab(const TempDir &tmp, const StoredCab &cab, const std::string &name = "t.cab")
{
    writeFile(tmp.path() / name, cab.bytes());
    return tmp.str(name);
}

// Builds a cabinet holding a single file with the given name, contents and attributes.
StoredCab oneFile(const std::string &name, const std::string &data = "payload", uint16_t attribs = 0x20)
{
    StoredCab c;
    c.files.push_back({name, data, attribs});
    return c;
}

// Counts how many of the notifications held by seen() are of the given type.
int count(int type)
{
    int n = 0;
    for (const auto &s : seen())
        n += s.type == type;
    return n;
}

TEST(CabreadCalls, ShortFileIsNotACabinetAndLeavesRecordClear)
{
    TempDir tmp;
    // 24 bytes in all, the signature followed by zeros. This must be reported as no cabinet, with
    // the error record left untouched.
    writeFile(tmp.path() / "short.cab", std::string("MSCF") + std::string(20, '\0'));
    Outcome o = extract(tmp.str("short.cab"), tmp.str("d"));
    EXPECT_EQ(o.isCab, 0);
    EXPECT_EQ(o.error.ErrorFlag, 0);
    EXPECT_EQ(o.error.ErrorCode, 0);
    EXPECT_EQ(o.released, 1); // after a failed test, Release does not touch the dead context
}

TEST(CabreadCalls, MissingFileIsNotACabinet)
{
    TempDir tmp;
    // The cabinet file is never created, so the test gets a plain no, not an error.
    Outcome o = extract(tmp.str("none.cab"), tmp.str("d"));
    EXPECT_EQ(o.isCab, 0);
    EXPECT_EQ(o.error.ErrorFlag, 0);
}

TEST(CabreadCalls, NamedPipeIsNotACabinet)
{
    TempDir tmp;
    // A FIFO stands where the cabinet should be. The reader must reject it without setting an
    // error.
    ASSERT_EQ(::mkfifo(tmp.str("pipe.cab").c_str(), 0600), 0);
    Outcome o = extract(tmp.str("pipe.cab"), tmp.str("d"));
    EXPECT_EQ(o.isCab, 0);
    EXPECT_EQ(o.error.ErrorFlag, 0);
}

TEST(CabreadCalls, Version0104IsRefusedWithTheVersionAsDetail)
{
    TempDir tmp;
    StoredCab c = oneFile("a.txt");
    // A version the reader refuses. ErrorDetail must carry it back and ErrorFlag must be set.
    c.version = 0x0104;
    Outcome o = extract(makeCab(tmp, c), tmp.str("d"));
    EXPECT_EQ(o.isCab, 0);
    EXPECT_EQ(o.error.ErrorCode, CabErrUnknownVersion);
    EXPECT_EQ(o.error.ErrorDetail, 0x0104);
    EXPECT_NE(o.error.ErrorFlag, 0);
    EXPECT_EQ(o.released, 1);
}

TEST(CabreadCalls, NullArguments)
{
    // Each entry point given null fails with 0 or null. A live context still releases with 1 and
    // keeps ErrorFlag clear.
    EXPECT_EQ(OpenCabFile(nullptr), nullptr);
    EXPECT_EQ(IsCabFile(nullptr, "x.cab"), 0);
    EXPECT_EQ(Release(nullptr), 0);
    CabError err{};
    CabContext ctx = OpenCabFile(&err);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(IsCabFile(ctx, nullptr), 0);
    EXPECT_EQ(ExtractCab(ctx, "x.cab", nullptr, "/tmp"), 0);
    EXPECT_EQ(Release(ctx), 1);
    EXPECT_EQ(err.ErrorFlag, 0);
}

TEST(CabreadCalls, AnsweringZeroListsWithoutWriting)
{
    TempDir tmp;
    StoredCab c;
    c.files = {{"a.txt", "alpha"}, {"dir\\b.txt", "bravo!"}, {"c.txt", ""}};
    // SkipAll makes the routine answer 0 to each copy notification. Every file is announced, none
    // is written and the destination folder is never made.
    Outcome o = extract(makeCab(tmp, c), tmp.str("d"), Answer::SkipAll);
    EXPECT_EQ(o.extracted, 1);
    EXPECT_EQ(o.error.ErrorFlag, 0);
    EXPECT_FALSE(fs::exists(tmp.str("d")));
    std::vector<std::pair<std::string, int>> listed;
    for (const auto &s : seen())
        if (s.type == NotifyCopyFile)
            listed.emplace_back(s.psz1, s.cb);
    // psz1 arrives with backslashes turned into slashes, and cb is the stored size. The empty file
    // is still listed, with 0.
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, int>>{{"a.txt", 5}, {"dir/b.txt", 6}, {"c.txt", 0}}));
    ASSERT_FALSE(seen().empty());
    EXPECT_EQ(seen().front().type, NotifyCabinetInfo);
    // 0x1234 is the set ID a StoredCab carries when none is set.
    EXPECT_EQ(seen().front().setId, 0x1234);
    EXPECT_EQ(count(NotifyCloseFileInfo), 0);
    EXPECT_EQ(count(NotifyEnumerate), 0); // the relay keeps these to itself
}

TEST(CabreadCalls, AbortAnswerStopsWithUserAbort)
{
    TempDir tmp;
    // An abort answer ends the pass with extracted 0 and CabErrUserAbort, and the context is still
    // released once.
    Outcome o = extract(makeCab(tmp, oneFile("a.txt")), tmp.str("d"), Answer::Abort);
    EXPECT_EQ(o.extracted, 0);
    EXPECT_EQ(o.error.ErrorCode, CabErrUserAbort);
    EXPECT_EQ(o.released, 1);
}

TEST(CabreadCalls, CloseNotificationReportsTheRunBitSeparately)
{
    TempDir tmp;
    // The stored attributes are 0x61. The copy notification must show them as stored. The close
    // notification must show them without 0x40, so 0x61 becomes 0x21, and with cb set to 1.
    Outcome o = extract(makeCab(tmp, oneFile("run.exe", "MZ", 0x61)), tmp.str("d"));
    ASSERT_EQ(o.extracted, 1);
    const Seen *copy = nullptr, *close = nullptr;
    for (const auto &s : seen()) {
        if (s.type == NotifyCopyFile)
            copy = &s;
        if (s.type == NotifyCloseFileInfo)
            close = &s;
    }
    ASSERT_TRUE(copy && close);
    EXPECT_EQ(copy->cb, 2);
    EXPECT_EQ(copy->attribs, 0x61);
    EXPECT_EQ(close->cb, 1);
    EXPECT_EQ(close->attribs, 0x21);
    EXPECT_EQ(close->psz1, "run.exe");
    // The date and time StoredCab gives a file when none is set, passed through unchanged.
    EXPECT_EQ(close->fdate, 0x5A21);
    EXPECT_EQ(close->ftime, 0x6000);
    EXPECT_EQ(readFile(tmp.path() / "d" / "run.exe"), "MZ");
}

TEST(CabreadCalls, CabinetPathWithoutFolderIsLookedForInTheCurrentFolder)
{
    TempDir tmp;
    makeCab(tmp, oneFile("a.txt", "here"), "local.cab");
    const fs::path before = fs::current_path();
    // The cabinet name has no folder part, so it resolves against the working directory. The old
    // directory is restored right after extract, so later tests see it again.
    fs::current_path(tmp.path());
    Outcome o = extract("local.cab", tmp.str("d"));
    fs::current_path(before);
    EXPECT_EQ(o.extracted, 1);
    EXPECT_EQ(readFile(tmp.path() / "d" / "a.txt"), "here");
}

// A stored name, and the path relative to the destination where it must be written.
struct NameCase {
    const char *stored;
    const char *landsAt;
};

class Confinement : public testing::TestWithParam<NameCase> {};

TEST_P(Confinement, EveryWriteStaysBelowTheDestination)
{
    TempDir tmp;
    // The destination is two levels deep, so a name that escapes by one level shows up in dest
    // rather than only outside tmp.
    Outcome o = extract(makeCab(tmp, oneFile(GetParam().stored, "x")), tmp.str("dest/inner"));
    ASSERT_EQ(o.extracted, 1) << o.error.ErrorCode;
    auto files = filesBelow(tmp.str("dest/inner"));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, GetParam().landsAt);
    // tmp may hold only the destination tree and the cabinet, and dest only inner. Anything else
    // means a write landed outside the destination.
    for (auto &e : fs::directory_iterator(tmp.path())) {
        EXPECT_TRUE(e.path().filename() == "dest" || e.path().filename() == "t.cab") << e.path();
    }
    for (auto &e : fs::directory_iterator(tmp.path() / "dest")) {
        EXPECT_EQ(e.path().filename(), "inner");
    }
    // The routine is told the name the file was written under.
    for (const auto &s : seen()) {
        if (s.type == NotifyCopyFile || s.type == NotifyCloseFileInfo) {
            EXPECT_EQ(s.psz1, GetParam().landsAt);
        }
    }
}

// Each stored form loses what would anchor it elsewhere or climb out: drive letters, leading
// separators, server prefixes, dot segments and any .. that would rise above the top. So
// a\..\..\b.txt keeps only b.txt.
INSTANTIATE_TEST_SUITE_P(Cabread, Confinement,
                         testing::Values(NameCase{"dir\\sub\\f.txt", "dir/sub/f.txt"},
                                         NameCase{"..\\..\\evil.txt", "evil.txt"},
                                         NameCase{"../../evil.txt", "evil.txt"},
                                         NameCase{"a\\..\\..\\b.txt", "b.txt"},
                                         NameCase{"C:\\Windows\\x.txt", "Windows/x.txt"},
                                         NameCase{"c:x.txt", "x.txt"},
                                         NameCase{"\\root.txt", "root.txt"},
                                         NameCase{"/etc/passwd", "etc/passwd"},
                                         NameCase{"\\\\server\\share\\f.txt", "server/share/f.txt"},
                                         NameCase{".\\.\\dot.txt", "dot.txt"}));

TEST(CabreadNames, NothingLeftOfTheNameIsAnError)
{
    TempDir tmp;
    // The name reduces to nothing once both .. segments are dropped. That must count as a corrupt
    // cabinet, with nothing created.
    Outcome o = extract(makeCab(tmp, oneFile("..\\..\\")), tmp.str("d"));
    EXPECT_EQ(o.extracted, 0);
    EXPECT_EQ(o.error.ErrorCode, CabErrCorruptCab);
    EXPECT_FALSE(fs::exists(tmp.str("d")));
}

TEST(CabreadNames, SymbolicLinkInTheDestinationIsNotFollowed)
{
    TempDir tmp;
    fs::create_directories(tmp.path() / "d");
    fs::create_directories(tmp.path() / "outside");
    // d/link points at a sibling folder, so writing link/x.txt through it would land in outside.
    // The extraction must fail and outside must stay empty.
    fs::create_directory_symlink(tmp.path() / "outside", tmp.path() / "d" / "link");
    Outcome o = extract(makeCab(tmp, oneFile("link\\x.txt")), tmp.str("d"));
    EXPECT_EQ(o.extracted, 0);
    EXPECT_TRUE(fs::is_empty(tmp.path() / "outside"));
}

TEST(CabreadNames, Utf8FlagKeepsNamesOtherwiseWindows1252)
{
    TempDir tmp;
    StoredCab c;
    // The first entry carries 0xA0, the default attributes plus 0x80, and keeps its UTF-8 bytes.
    // The second has only the default, so its bytes are converted as Windows-1252.
    c.files = {{"caf\xC3\xA9.txt", "a", 0xA0}, {"caf\xE9\x80.txt", "b", 0x20}};
    Outcome o = extract(makeCab(tmp, c), tmp.str("d"));
    ASSERT_EQ(o.extracted, 1);
    auto files = filesBelow(tmp.str("d"));
    EXPECT_TRUE(files.count("caf\xC3\xA9.txt"));
    EXPECT_TRUE(files.count("caf\xC3\xA9\xE2\x82\xAC.txt")); // é and €
}

TEST(CabreadNames, LongNameGrownByConversionIsShortenedToAFolderEntry)
{
    TempDir tmp;
    // 200 bytes of 0xE9 would become 400 bytes of UTF-8. The name is cut to 127 characters, since
    // a 128th would bring it to 256 bytes.
    Outcome o = extract(makeCab(tmp, oneFile(std::string(200, '\xE9'))), tmp.str("d"));
    ASSERT_EQ(o.extracted, 1) << o.error.ErrorCode;
    auto files = filesBelow(tmp.str("d"));
    ASSERT_EQ(files.size(), 1u);
    std::string expected;
    for (int i = 0; i < 127; ++i)
        expected += "\xC3\xA9"; // 254 bytes: whole characters only
    EXPECT_EQ(files.begin()->first, expected);
}

TEST(CabreadTargets, ExistingFileIsReplacedEntirely)
{
    TempDir tmp;
    const fs::path target = tmp.path() / "d" / "a.txt";
    // The 1000-byte file is longer than the new contents, so a leftover tail would show if the
    // target were not fully replaced.
    writeFile(target, std::string(1000, 'o'));
    EXPECT_EQ(extract(makeCab(tmp, oneFile("a.txt", "new")), tmp.str("d")).extracted, 1);
    EXPECT_EQ(readFile(target), "new");
    // A read-only leftover of an earlier extraction is replaced too.
    writeFile(target, std::string(1000, 'o'));
    ::chmod(target.c_str(), 0444);
    EXPECT_EQ(extract(makeCab(tmp, oneFile("a.txt", "newer")), tmp.str("d")).extracted, 1);
    EXPECT_EQ(readFile(target), "newer");
}

TEST(CabreadDamage, ChecksumMismatchIsCorrupt)
{
    TempDir tmp;
    std::string bytes = oneFile("a.txt", "some bytes to check").bytes();
    // Flips the low bit of the third byte from the end, so the stored checksum no longer matches.
    bytes[bytes.size() - 3] ^= 0x01;
    writeFile(tmp.path() / "bad.cab", bytes);
    Outcome o = extract(tmp.str("bad.cab"), tmp.str("d"));
    EXPECT_EQ(o.extracted, 0);
    EXPECT_EQ(o.error.ErrorCode, CabErrCorruptCab);
}

TEST(CabreadDamage, UnknownCompressionType)
{
    TempDir tmp;
    std::string bytes = oneFile("a.txt").bytes();
    // 36 is the header size with no reserve fields. Byte 6 of the folder entry is the low byte of
    // its compression type.
    bytes[36 + 6] = 0x07; // the folder's compression type
    writeFile(tmp.path() / "bad.cab", bytes);
    Outcome o = extract(tmp.str("bad.cab"), tmp.str("d"));
    EXPECT_EQ(o.extracted, 0);
    EXPECT_EQ(o.error.ErrorCode, CabErrBadCompressionType);
}

// Regression inputs found by fuzzing: each must end quickly, whatever the answer.
TEST(CabreadDamage, FuzzFixturesEndCleanly)
{
    // A missing or empty folder would make this pass while checking nothing.
    ASSERT_TRUE(fs::is_directory(CABREAD_FIXTURES)) << CABREAD_FIXTURES;
    // Counts the fixtures replayed, so a set of fewer than four fails at the end.
    size_t replayed = 0;
    for (auto &e : fs::directory_iterator(CABREAD_FIXTURES)) {
        if (!e.is_regular_file())
            continue;
        ++replayed;
        TempDir tmp;
        auto start = std::chrono::steady_clock::now();
        // The outcome is ignored. Only the time taken and where files land are checked.
        extract(e.path().string(), tmp.str("d"));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << e.path();
        // Nothing but the destination may appear in the temporary folder after any fixture.
        for (auto &f : fs::directory_iterator(tmp.path())) {
            EXPECT_EQ(f.path().filename(), "d") << e.path();
        }
    }
    EXPECT_GE(replayed, 4u) << "no fixtures in " << CABREAD_FIXTURES;
}

class CabreadSet : public testing::Test {
protected:
    // Copies parts 1 to 5 of the shared set under the names nameOf gives them, leaving out part
    // skip. The default 0 leaves none out.
    void copySet(const std::function<std::string(int)> &nameOf, int skip = 0)
    {
        for (int i = 1; i <= 5; ++i)
            if (i != skip)
                fs::copy_file(testdata() + "/files/cabd_multi_basic_pt" + std::to_string(i) + ".cab",
                              tmp.path() / nameOf(i));
    }
    TempDir tmp;
};

TEST_F(CabreadSet, NextCabinetFoundWithoutRegardToCase)
{
    // Part 1 keeps its name, while every later part differs in case from the lower-case name part
    // 1 was copied from.
    copySet([](int i) { return i == 1 ? std::string("cabd_multi_basic_pt1.cab")
                                      : "CABD_Multi_Basic_PT" + std::to_string(i) + ".CAB"; });
    Outcome o = extract(tmp.str("cabd_multi_basic_pt1.cab"), tmp.str("d"));
    ASSERT_EQ(o.extracted, 1) << o.error.ErrorCode;
    EXPECT_EQ(filesBelow(tmp.str("d")).size(), 3u);
    // Four hops take part 1 to part 5, with one cabinet-info notification for each of the five
    // cabinets.
    EXPECT_EQ(count(NotifyNextCabinet), 4);
    EXPECT_EQ(count(NotifyCabinetInfo), 5);
}

TEST_F(CabreadSet, MissingNextCabinetEndsWithAnError)
{
    // Part 3 is left out, so the chain breaks after part 2. The reader must give up within a
    // second with CabErrCabinetNotFound.
    copySet([](int i) { return "cabd_multi_basic_pt" + std::to_string(i) + ".cab"; }, 3);
    auto start = std::chrono::steady_clock::now();
    Outcome o = extract(tmp.str("cabd_multi_basic_pt1.cab"), tmp.str("d"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(o.extracted, 0);
    EXPECT_EQ(o.error.ErrorCode, CabErrCabinetNotFound);
}

TEST_F(CabreadSet, WrongNextCabinetIsRefused)
{
    copySet([](int i) { return "cabd_multi_basic_pt" + std::to_string(i) + ".cab"; }, 2);
    // Part 3 is placed under part 2's name, so the file exists but is not the cabinet that follows
    // part 1.
    fs::copy_file(tmp.path() / "cabd_multi_basic_pt3.cab", tmp.path() / "cabd_multi_basic_pt2.cab");
    Outcome o = extract(tmp.str("cabd_multi_basic_pt1.cab"), tmp.str("d"));
    EXPECT_EQ(o.extracted, 0);
    EXPECT_EQ(o.error.ErrorCode, CabErrWrongNextCabinet);
}

TEST_F(CabreadSet, ContinuationOpenedDirectlyReportsPartialFiles)
{
    copySet([](int i) { return "cabd_multi_basic_pt" + std::to_string(i) + ".cab"; });
    // Part 5 is opened first. Files begun in earlier parts arrive as partial-file notifications,
    // three here, and none as copy notifications.
    Outcome o = extract(tmp.str("cabd_multi_basic_pt5.cab"), tmp.str("d"), Answer::SkipAll);
    EXPECT_EQ(o.extracted, 1);
    EXPECT_EQ(count(NotifyPartialFile), 3);
    EXPECT_EQ(count(NotifyCopyFile), 0);
}

} // namespace

namespace {

// Two cabinets of one set, each with a folder of its own.
class CabreadTwoPartSet : public testing::Test {
protected:
    // Two one-file cabinets linked by their next and previous names, the second at index 1. Their
    // reserve sizes are identical, so the pair is consistent until a test changes one field.
    CabreadTwoPartSet()
    {
        first.files = {{"one.txt", "first part"}};
        first.nextName = "part2.cab";
        second.files = {{"two.txt", "second part"}};
        second.prevName = "part1.cab";
        second.index = 1;
        first.reserve = second.reserve = true;
        first.headerReserve = second.headerReserve = 6;
        first.folderReserve = second.folderReserve = 3;
        first.dataReserve = second.dataReserve = 5;
    }
    // Writes both cabinets from their current fields on every call, so a test may change first or
    // second between runs.
    Outcome run()
    {
        writeFile(tmp.path() / "part1.cab", first.bytes());
        writeFile(tmp.path() / "part2.cab", second.bytes());
        return extract(tmp.str("part1.cab"), tmp.str("d"));
    }
    TempDir tmp;
    StoredCab first, second;
};

TEST_F(CabreadTwoPartSet, ReadsOnIntoTheNextCabinet)
{
    Outcome o = run();
    ASSERT_EQ(o.extracted, 1) << o.error.ErrorCode;
    EXPECT_EQ(readFile(tmp.path() / "d" / "one.txt"), "first part");
    EXPECT_EQ(readFile(tmp.path() / "d" / "two.txt"), "second part");
    std::vector<std::string> next;
    for (const auto &s : seen()) {
        if (s.type == NotifyNextCabinet)
            next.push_back(s.psz1);
    }
    // Exactly one next-cabinet notification, naming the second cabinet as the first one stores it.
    EXPECT_EQ(next, std::vector<std::string>{"part2.cab"});
}

TEST_F(CabreadTwoPartSet, DifferentReserveLayoutIsRefused)
{
    // The second cabinet reserves one byte less per data block than the first.
    second.dataReserve = 4;
    Outcome o = run();
    EXPECT_EQ(o.extracted, 0);
    EXPECT_EQ(o.error.ErrorCode, CabErrReserveMismatch);
    EXPECT_EQ(readFile(tmp.path() / "d" / "one.txt"), "first part"); // what came before stays
}

TEST_F(CabreadTwoPartSet, OtherSetOrIndexIsRefused)
{
    second.setId = 0x4321;
    // Each mismatch alone must be refused: first a different set ID, then the right set ID with
    // index 2 instead of 1.
    EXPECT_EQ(run().error.ErrorCode, CabErrWrongNextCabinet);
    second.setId = first.setId;
    second.index = 2;
    EXPECT_EQ(run().error.ErrorCode, CabErrWrongNextCabinet);
}

} // namespace
