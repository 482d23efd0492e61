// The extraction side of the Cabinet library over the real cabinet reader, with cabinets made
// by gcab, by our writer and from the shared collection of real cabinets.
#include "CabinetFixture.h"
#include "cabinet/CabinetError.h"
#include "cabinet/CabinetObject.h"
#include "cabinet/clsCreateCab.h"
#include "cabinet/clsExtractCab.h"

#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

using namespace cabinet;
using namespace cabtest;

namespace {

using ExtractCab = CabinetTest;

// Runs the Cabinet extractor against cabinets from three sources: ones built by gcab, ones made by
// clsCreateCab, and the shared set of real cabinets, which are checked against a table of sizes
// and MD5 sums. Each test builds or patches a cabinet in the fixture's temporary folder, lists it
// with GetFilesInfo, flags entries through CompressedFiles, and then calls ExtractFiles, because
// extraction acts only on flagged entries from a listing. Outcomes are read back through the
// fixture's messages, otherBoxes and launched records, not through return values. Tests that need
// gcab skip when it is not installed.
const std::string kCabData = std::string(ORDIVO_TESTDATA) + "/cab";

// A cabinet of three files made by gcab, one of them below a folder.
std::string threeFileCab(const TempDir &dir)
{
    // The three files have different sizes so the listing can be checked entry by entry, and the
    // third sits in a subfolder so its stored name keeps the folder part.
    writeFile(dir / "src/uno.txt", textBytes(40000, 31));
    writeFile(dir / "src/due.bin", randomBytes(5000, 32));
    writeFile(dir / "src/cartella/tre.txt", "tre\r\n");
    const std::string cab = dir / "three.cab";
    // gcab runs from inside src, so the names it stores are relative, such as cartella/tre.txt; -z
    // asks it to compress.
    Result r = run("cd " + quote(dir / "src") + " && gcab -c -z " + quote(cab) + " uno.txt due.bin cartella/tre.txt");
    // EXPECT rather than ASSERT because the helper returns a value; after a failed build it still
    // returns the path, and the later steps fail on their own.
    EXPECT_EQ(r.status, 0) << r.output;
    return cab;
}

// A cabinet written by the library itself from one file.
std::string ownCab(const TempDir &dir, const std::string &name, const std::string &bytes, bool execute = false)
{
    // The source goes under own/ and the cabinet beside it as the name plus .cab, so several calls
    // in one test stay apart as long as the names differ.
    writeFile(dir / ("own/" + name), bytes);
    clsCreateCab creator;
    creator.CabinetFile = dir / (name + ".cab");
    // Items are numbered from 1, and the file just added is Item(1) because the creator is new.
    creator.ToCompressFiles().AddFile(dir / ("own/" + name), name, 1);
    // ExecuteFlag is set before Compress, the call that writes the cabinet.
    creator.ToCompressFiles().Item(1)->ExecuteFlag = execute;
    creator.Compress();
    return creator.CabinetFile;
}

void patch(const std::string &path, size_t at, const std::string &bytes)
{
    // Opening for both input and output keeps the existing contents, where output alone would
    // truncate the file; the bytes overwrite the file in place at the given offset.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(at));
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// Unpacks packed MS-DOS date and time fields into local time, so they can be compared with stat's
// mtime. The year field counts from 1980, hence +80 for tm_year; months are stored from 1; seconds
// are stored halved, so a seconds field of 29 gives 58. tm_isdst set to -1 lets mktime settle
// daylight saving.
time_t dosToLocal(int32_t date, int32_t time)
{
    struct tm tm {};
    tm.tm_year = ((date >> 9) & 127) + 80;
    tm.tm_mon = ((date >> 5) & 15) - 1;
    tm.tm_mday = date & 31;
    tm.tm_hour = (time >> 11) & 31;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_sec = (time & 31) * 2;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

// Marks every listed entry for extraction; indices run from 1 to Count() inclusive.
void flagAll(clsExtractCab &ex)
{
    for (int32_t i = 1; i <= ex.CompressedFiles().Count(); ++i)
        ex.CompressedFiles().Item(i)->ExtractFlag = true;
}

TEST_F(ExtractCab, ListingCountsThreeAndWritesNothing)
{
    if (!haveTool("gcab"))
        GTEST_SKIP() << "gcab missing";
    const std::string cab = threeFileCab(dir);
    fs::create_directory(dir / "dest");
    const fs::path cwd = fs::current_path();
    fs::current_path(dir / "dest"); // the listing pass has no destination: nothing may land here
    auto ex = CreateObjectAs<clsExtractCab>("cabinet.clsExtractCab");
    ex->CabFileName = cab;
    ex->GetFilesInfo();
    fs::current_path(cwd);
    // ASSERT so the Item(3) checks below never run on a shorter list.
    ASSERT_EQ(ex->GetFileCount(), 3);
    EXPECT_TRUE(entries(dir / "dest").empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ex->CompressedFiles().Item(1)->FileCabName, "uno.txt");
    EXPECT_EQ(ex->CompressedFiles().Item(1)->FileSize, 40000);
    EXPECT_EQ(ex->CompressedFiles().Item(3)->FileCabName, "cartella/tre.txt");
    // A fresh listing leaves each entry unflagged and without a relative path, and asking for an
    // item past the count throws CabinetError.
    EXPECT_FALSE(ex->CompressedFiles().Item(1)->ExtractFlag);
    EXPECT_TRUE(ex->CompressedFiles().Item(1)->RelativePath.empty());
    EXPECT_THROW(ex->CompressedFiles().Item(4), CabinetError);
    ex->GetFilesInfo(); // entries are appended
    EXPECT_EQ(ex->GetFileCount(), 6);
}

TEST_F(ExtractCab, OnlyFlaggedFilesAreExtracted)
{
    if (!haveTool("gcab"))
        GTEST_SKIP() << "gcab missing";
    const std::string cab = threeFileCab(dir);
    clsExtractCab ex;
    ex.CabFileName = cab;
    ex.GetFilesInfo();
    // With nothing flagged no file may be written; the destination may or may not be created, so
    // the check only requires it to be empty if it exists.
    ex.ExtractFiles(dir / "none");
    EXPECT_FALSE(fs::exists(dir / "none") && !entries(dir / "none").empty());
    // DestinationDir holds the requested destination even when the pass wrote nothing.
    EXPECT_EQ(ex.DestinationDir(), dir / "none");

    // Only entry 2, due.bin, is flagged, so the folder must hold exactly that one name.
    ex.CompressedFiles().Item(2)->ExtractFlag = true;
    ex.ExtractFiles(dir / "one");
    EXPECT_EQ(entries(dir / "one"), std::vector<std::string>{"due.bin"});
    EXPECT_EQ(readFile(dir / "one/due.bin"), readFile(dir / "src/due.bin"));
}

TEST_F(ExtractCab, FolderPartGoesBelowTheDestinationWithStoredDateAndTime)
{
    if (!haveTool("gcab"))
        GTEST_SKIP() << "gcab missing";
    const std::string cab = threeFileCab(dir);
    clsExtractCab ex;
    ex.CabFileName = cab;
    ex.GetFilesInfo();
    flagAll(ex);
    ex.ExtractFiles(dir / "out");
    EXPECT_TRUE(messages.empty());
    const auto entry = ex.CompressedFiles().Item(3);
    const std::string path = dir / "out/cartella/tre.txt";
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    // The extracted file's modification time must equal the entry's stored DOS date and time taken
    // as local time, and its access time must be set to the same value.
    EXPECT_EQ(st.st_mtime, dosToLocal(entry->FileDate, entry->FileTime));
    EXPECT_EQ(st.st_atime, st.st_mtime);
    EXPECT_EQ(readFile(path), "tre\r\n");
    EXPECT_EQ(readFile(dir / "out/uno.txt"), readFile(dir / "src/uno.txt"));
}

TEST_F(ExtractCab, ReadOnlyAppliedAndRunFlagNeverReachesTheFile)
{
    // Stored attributes patched into a cabinet of our own: 0x21 and 0x61.
    const std::string cab = ownCab(dir, "leggimi.txt", "contenuto");
    // Byte 16 of the header holds the offset of the first file entry, as StoredCab writes it, and
    // an entry's attributes come 14 bytes in, after size, offset, folder index, date and time.
    const size_t attribsAt = le32(readFile(cab), 16) + 14;
    // Two attribute values, each with running forbidden and then allowed, make four passes; both
    // values carry 0x21, which must make the file read-only, and 0x61 adds 0x40, the bit the test
    // treats as the run flag.
    for (const uint16_t attribs : {uint16_t(0x21), uint16_t(0x61)}) {
        // Low byte first, as the header stores it.
        patch(cab, attribsAt, std::string{char(attribs & 0xFF), char(attribs >> 8)});
        for (const bool allowed : {false, true}) {
            launched.clear();
            cabinet::basCabUtil::setRunAfterExtractionAllowed(allowed);
            // Each pass gets its own destination, for example out33a for 0x21 with running
            // allowed, so a read-only file from an earlier pass is never in the way.
            const std::string dest = dir / ("out" + std::to_string(attribs) + (allowed ? "a" : "d"));
            clsExtractCab ex;
            ex.CabFileName = cab;
            ex.GetFilesInfo();
            ASSERT_EQ(ex.GetFileCount(), 1);
            EXPECT_EQ(ex.CompressedFiles().Item(1)->Attribs, attribs);
            flagAll(ex);
            ex.ExtractFiles(dest);
            const std::string path = dest + "/leggimi.txt";
            struct stat st {};
            ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
            // No write bit may remain for anyone, and no execute bit may appear even when 0x40 is
            // stored: that bit only decides whether the file is launched.
            EXPECT_EQ(st.st_mode & 0222, 0u) << "read-only not applied";
            EXPECT_EQ(st.st_mode & 0111, 0u) << "0x40 reached the file system";
            // A launch is expected on exactly one of the four passes: 0x61 with running allowed.
            const bool run = attribs & 0x40 && allowed;
            EXPECT_EQ(launched, run ? std::vector<std::string>{path} : std::vector<std::string>{});
        }
    }
}

TEST_F(ExtractCab, UnsupportedVersionShownOnceAndNothingExtracted)
{
    const std::string cab = ownCab(dir, "a.txt", "abc");
    // Offset 24 holds the version with the minor byte first, so the bytes 4 then 1 make 1.4, which
    // the reader rejects.
    patch(cab, 24, std::string{char(4), char(1)}); // version 1.4
    clsExtractCab ex;
    ex.CabFileName = cab;
    ex.GetFilesInfo();
    EXPECT_EQ(ex.GetFileCount(), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"Unknow Cab Version"});
    // The entry is added by hand because the listing failed, so the extraction pass has a flagged
    // file and has to report the version problem itself.
    ex.AddFileCabName("a.txt", 0, 0, 3, 0x20);
    flagAll(ex);
    // Cleared so the next check counts only the extraction pass's message.
    messages.clear();
    ex.ExtractFiles(dir / "out");
    EXPECT_EQ(messages, std::vector<std::string>{"Unknow Cab Version"});
    EXPECT_FALSE(fs::exists(dir / "out/a.txt"));
}

TEST_F(ExtractCab, MissingOrForeignFilesAreSilentlyNotCabinets)
{
    // A bare signature is too short to be a header, and 100 'x' bytes lack the signature; together
    // with a missing file, a folder and an empty name, each input must give zero entries and no
    // message at all.
    writeFile(dir / "short.cab", "MSCF");
    writeFile(dir / "text.cab", std::string(100, 'x'));
    for (const std::string &name : {dir / "missing.cab", dir / "short.cab", dir / "text.cab", dir.path(),
                                    std::string()}) {
        clsExtractCab ex;
        ex.CabFileName = name;
        ex.GetFilesInfo();
        EXPECT_EQ(ex.GetFileCount(), 0) << name;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(ExtractCab, DamagedDataShowsOneMessageAndEndsThePass)
{
    const std::string cab = ownCab(dir, "dati.txt", textBytes(100000, 33));
    const std::string bytes = readFile(cab);
    // XOR with 0x55 always changes the byte; the damage sits near the end, far from the header and
    // file table, and the ASSERT below checks that the listing still finds its one entry.
    patch(cab, bytes.size() - 100, std::string{char(bytes[bytes.size() - 100] ^ 0x55)});
    clsExtractCab ex;
    ex.CabFileName = cab;
    ex.GetFilesInfo();
    ASSERT_EQ(ex.GetFileCount(), 1);
    flagAll(ex);
    ex.ExtractFiles(dir / "out");
    ASSERT_EQ(messages.size(), 1u);
    // Either message is accepted, depending on where the damage is detected, but exactly one must
    // be shown.
    EXPECT_TRUE(messages[0] == "Corrupt Cab File" || messages[0] == "Failed Decompressing File") << messages[0];
}

TEST_F(ExtractCab, UnwritableDestinationShowsOneMessage)
{
    // A file where the destination folder should be stops root as well as anyone.
    const std::string cab = ownCab(dir, "a.txt", "abc");
    writeFile(dir / "blocker", "a file, not a folder");
    clsExtractCab ex;
    ex.CabFileName = cab;
    ex.GetFilesInfo();
    flagAll(ex);
    ex.ExtractFiles(dir / "blocker/out");
    ASSERT_EQ(messages.size(), 1u);
    // Either message is accepted, but only one, and the blocking file must keep its contents.
    EXPECT_TRUE(messages[0] == "Failed Writing Target File" || messages[0] == "User Abort") << messages[0];
    EXPECT_EQ(readFile(dir / "blocker"), "a file, not a folder");
    // The reader's own box reaches the host's sink too, not standard error.
    EXPECT_EQ(otherBoxes, std::vector<std::string>{"Error!|Failed to create directory " + (dir / "blocker/out/")});
}

TEST_F(ExtractCab, StatusEventsAndCancelSkipAFile)
{
    if (!haveTool("gcab"))
        GTEST_SKIP() << "gcab missing";
    const std::string cab = threeFileCab(dir);
    clsExtractCab ex;
    ex.CabFileName = cab;
    ex.GetFilesInfo();
    flagAll(ex);
    ex.CompressedFiles().Item(1)->ExtractFlag = false;
    std::map<std::string, bool> copyAsked;
    std::vector<std::string> closed;
    // Type 2 calls come for every entry, flagged or not, with extract giving its flag, and setting
    // cancel for due.bin skips that file; type 3 calls come only for files actually written,
    // always with extract false.
    ex.ExtractStatus = [&](int32_t type, const clsCabreadStruct &info, bool extract, bool &cancel) {
        if (type == 2) {
            copyAsked[info.psz1] = extract;
            cancel = info.psz1 == "due.bin";
        } else if (type == 3) {
            EXPECT_FALSE(extract);
            closed.push_back(info.psz1);
        }
    };
    ex.ExtractFiles(dir / "out");
    // uno.txt is unflagged, so it is asked with false and not written; due.bin is flagged but
    // cancelled, so only cartella/tre.txt reaches disk.
    EXPECT_EQ(copyAsked, (std::map<std::string, bool>{{"uno.txt", false}, {"due.bin", true}, {"cartella/tre.txt", true}}));
    EXPECT_EQ(closed, std::vector<std::string>{"cartella/tre.txt"});
    EXPECT_FALSE(fs::exists(dir / "out/uno.txt"));
    EXPECT_FALSE(fs::exists(dir / "out/due.bin"));
    EXPECT_TRUE(fs::exists(dir / "out/cartella/tre.txt"));
}

TEST_F(ExtractCab, HandlerExceptionReachesTheCallerAfterThePass)
{
    const std::string cab = ownCab(dir, "a.txt", "abc");
    clsExtractCab ex;
    ex.CabFileName = cab;
    ex.GetFilesInfo();
    flagAll(ex);
    // The handler throws on its very first call.
    ex.ExtractStatus = [](int32_t, const clsCabreadStruct &, bool, bool &) { throw std::runtime_error("stop"); };
    // The exception leaves ExtractFiles for the caller, and a.txt is not written.
    EXPECT_THROW(ex.ExtractFiles(dir / "out"), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "out/a.txt"));
    // The next pass is not haunted by the old error.
    ex.ExtractStatus = nullptr;
    EXPECT_NO_THROW(ex.ExtractFiles(dir / "out"));
    EXPECT_EQ(readFile(dir / "out/a.txt"), "abc");
}

TEST_F(ExtractCab, EachExtractorListsItsOwnCabinet)
{
    const std::string cabA = ownCab(dir, "a.txt", "aaa");
    clsExtractCab first;
    auto second = std::make_unique<clsExtractCab>(); // created last
    first.CabFileName = cabA;
    first.GetFilesInfo();
    EXPECT_EQ(first.GetFileCount(), 1);
    EXPECT_EQ(second->GetFileCount(), 0);
    second.reset(); // gone: later notifications must not reach it
    first.GetFilesInfo();
    // Two, because the second listing appends to this extractor's list.
    EXPECT_EQ(first.GetFileCount(), 2);
}

TEST_F(ExtractCab, MissingReaderLibraryIsShownNotThrown)
{
    fs::create_directory(dir / "nolibs");
    // The reader library is looked for in an empty folder, so loading fails; both the listing and
    // the extraction must show one message naming libcabread.so and must not throw.
    cabinet::basCabUtil::setLibraryFolder(dir / "nolibs");
    for (bool listing : {true, false}) {
        messages.clear();
        clsExtractCab ex;
        ex.CabFileName = dir / "x.cab";
        EXPECT_NO_THROW(listing ? ex.GetFilesInfo() : ex.ExtractFiles(dir / "out"));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("libcabread.so"), std::string::npos) << messages[0];
    }
}

TEST_F(ExtractCab, OwnWriterRoundTripsEveryByte)
{
    const std::vector<std::pair<std::string, std::string>> files = {
        {"vuoto.dat", ""}, {"testo.txt", textBytes(200000, 34)}, {"rumore.bin", randomBytes(90000, 35)},
        {"sotto/cartella/x.txt", "x"}, {"citt\xC3\xA0.txt", "accento"}};
    clsCreateCab creator;
    creator.CabinetFile = dir / "rt.cab";
    // Each file is written under src and added under its cabinet name, which may contain folders
    // or UTF-8 characters.
    for (const auto &[name, bytes] : files) {
        writeFile(dir / ("src/" + name), bytes);
        creator.ToCompressFiles().AddFile(dir / ("src/" + name), name, name == "rumore.bin" ? 0 : 1);
    }
    creator.Compress();
    clsExtractCab ex;
    ex.CabFileName = creator.CabinetFile;
    ex.GetFilesInfo();
    ASSERT_EQ(ex.GetFileCount(), int16_t(files.size()));
    flagAll(ex);
    ex.ExtractFiles(dir / "out");
    // The empty file, the nested path and the accented name must all round-trip, and any message
    // fails the test.
    EXPECT_TRUE(messages.empty());
    for (const auto &[name, bytes] : files)
        EXPECT_EQ(readFile(dir / ("out/" + name)), bytes) << name;
}

// Every cabinet the reference reader extracts fully comes out with the same bytes here.
TEST_F(ExtractCab, RealCabinetsExtractAsTheReferenceDoes)
{
    std::ifstream tsv(kCabData + "/expected.tsv");
    ASSERT_TRUE(tsv) << kCabData;
    std::map<std::string, std::map<std::string, std::pair<std::string, std::string>>> expected;
    std::string line;
    // expected.tsv starts with a header line, skipped here; each row holds cabinet, status, path,
    // size and MD5 separated by tabs.
    std::getline(tsv, line);
    while (std::getline(tsv, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, '\t');)
            f.push_back(cell);
        // Only five-cell rows whose status is ok are kept, grouped as cabinet, then path, then the
        // pair of size and MD5 text.
        if (f.size() == 5 && f[1] == "ok")
            expected[f[0]][f[2]] = {f[3], f[4]};
    }
    // Stops the test if the table is missing or parsed to nothing, which would otherwise pass with
    // no checks at all.
    ASSERT_FALSE(expected.empty());
    int n = 0;
    // This one holds two file tables; the reader follows the header's offset to the second,
    // the reference reads the first.
    expected.erase("hidden-files.cab");
    for (const auto &[cabName, files] : expected) {
        // A numbered destination per cabinet, x0, x1 and so on, keeps their files apart.
        const std::string dest = dir / ("x" + std::to_string(n++));
        clsExtractCab ex;
        ex.CabFileName = kCabData + "/files/" + cabName;
        ex.GetFilesInfo();
        flagAll(ex);
        ex.ExtractFiles(dest);
        EXPECT_TRUE(messages.empty()) << cabName << ": " << messages.front();
        // Cleared per cabinet so each cabinet's check sees only its own messages.
        messages.clear();
        for (const auto &[path, sizeMd5] : files) {
            if (path.find("\\x") != std::string::npos)
                continue; // names that are not UTF-8 are converted here, unlike in the reference
            const std::string got = dest + "/" + path;
            if (!fs::exists(got)) {
                ADD_FAILURE() << cabName << ": " << path << " missing";
                continue;
            }
            // The size is compared as decimal text because the table holds it as text.
            EXPECT_EQ(std::to_string(fs::file_size(got)), sizeMd5.first) << cabName << ": " << path;
            const Result md5 = run("md5sum " + quote(got));
            // md5sum prints the 32 hex digits of the digest first, then the file name.
            EXPECT_EQ(md5.output.substr(0, 32), sizeMd5.second) << cabName << ": " << path;
        }
    }
}

// A handler that starts another pass, on another extractor or on the same one, must leave
// the running pass its own extractor, mode and destination.
TEST_F(ExtractCab, PassStartedFromAHandlerLeavesTheRunningPassIntact)
{
    writeFile(dir / "two/uno.txt", "primo file");
    writeFile(dir / "two/due.txt", "secondo file");
    clsCreateCab creator;
    creator.CabinetFile = dir / "two.cab";
    creator.ToCompressFiles().AddFile(dir / "two/uno.txt", "uno.txt", 1);
    creator.ToCompressFiles().AddFile(dir / "two/due.txt", "due.txt", 1);
    creator.Compress();
    // A separate one-file cabinet, used only by the nested extraction.
    const std::string inner = ownCab(dir, "interno.txt", "dal gestore");

    for (const bool sameExtractor : {false, true}) {
        SCOPED_TRACE(sameExtractor ? "same extractor" : "other extractor");
        const std::string out = dir / (sameExtractor ? "out-same" : "out-other");
        clsExtractCab outer;
        outer.CabFileName = creator.CabinetFile;
        outer.GetFilesInfo();
        flagAll(outer);
        std::unique_ptr<clsExtractCab> other;
        std::vector<std::string> closed;
        // started lets only the first type 2 call begin a nested pass.
        bool started = false;
        outer.ExtractStatus = [&](int32_t type, const clsCabreadStruct &info, bool, bool &) {
            if (type == 3)
                closed.push_back(info.psz1);
            if (type != 2 || started)
                return;
            started = true;
            if (sameExtractor) {
                // A listing in the middle of an extraction of the same object.
                outer.GetFilesInfo();
                return;
            }
            other = std::make_unique<clsExtractCab>(); // created last
            other->CabFileName = inner;
            other->GetFilesInfo();
            flagAll(*other);
            // The nested extraction runs to its end while the outer pass waits inside this
            // handler.
            other->ExtractFiles(out + "-inner");
        };
        outer.ExtractFiles(out);
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_EQ(readFile(out + "/uno.txt"), "primo file");
        EXPECT_EQ(readFile(out + "/due.txt"), "secondo file");
        // Both outer files must still close, in order, so the nested pass took over none of the
        // outer pass's notifications or files.
        EXPECT_EQ(closed, (std::vector<std::string>{"uno.txt", "due.txt"}));
        if (sameExtractor) {
            EXPECT_EQ(outer.GetFileCount(), 4); // the nested listing appended its two
            EXPECT_FALSE(fs::exists(dir / "uno.txt")); // the listing wrote nothing anywhere
        } else {
            EXPECT_EQ(readFile(out + "-inner/interno.txt"), "dal gestore");
            EXPECT_EQ(other->GetFileCount(), 1);
        }
    }
}

// A name planted in the destination as a hard link to a file elsewhere: extraction replaces
// the name and neither the contents nor the permissions of the other file change.
TEST_F(ExtractCab, HardLinkInTheDestinationIsReplacedNotWrittenThrough)
{
    const std::string cab = ownCab(dir, "leggimi.txt", "dal cabinet");
    const size_t attribsAt = le32(readFile(cab), 16) + 14;
    patch(cab, attribsAt, std::string{char(0x21), char(0)}); // read-only + archive
    writeFile(dir / "altrove/segreto.txt", "da non toccare");
    ::chmod((dir / "altrove/segreto.txt").c_str(), 0640);
    fs::create_directories(dir / "out");
    // The destination name and segreto.txt now share one inode, with a link count of 2.
    fs::create_hard_link(dir / "altrove/segreto.txt", dir / "out/leggimi.txt");

    clsExtractCab ex;
    ex.CabFileName = cab;
    ex.GetFilesInfo();
    flagAll(ex);
    ex.ExtractFiles(dir / "out");
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(readFile(dir / "altrove/segreto.txt"), "da non toccare");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "altrove/segreto.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A link count back to 1 shows extraction put a new file in place of the name instead of
    // writing through the link.
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(readFile(dir / "out/leggimi.txt"), "dal cabinet");
    ASSERT_EQ(::stat((dir / "out/leggimi.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u); // the attribute step reached the extracted file
}

} // namespace
