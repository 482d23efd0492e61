// The creation side of the Cabinet library over the real cabinet writer; cabextract checks
// what it writes.
#include "CabinetFixture.h"
#include "cabinet/CabinetError.h"
#include "cabinet/CabinetObject.h"
#include "cabinet/clsCreateCab.h"
#include "cabinet/clsExtractCab.h"

#include <stdexcept>
#include <sys/stat.h>

using namespace cabinet;
using namespace cabtest;

namespace {

using CreateCab = CabinetTest;

// Runs Compress and gives the error it raised, or number 0 when none.
std::pair<int32_t, std::string> compressError(clsCreateCab &creator)
{
    // Only CabinetError is caught here, so any other exception thrown inside Compress still
    // reaches the calling test.
    try {
        creator.Compress();
    } catch (const CabinetError &e) {
        return {e.number(), e.description()};
    }
    // This is reached only when Compress returned normally, so number 0 with an empty text means
    // that no error was raised.
    return {0, ""};
}

// One file is added with an empty in-cab name, so it takes its base name and is not marked
// executable. It must land in the one folder with the compression type it was given, and
// cabextract, when installed, must give back the same bytes.
TEST_F(CreateCab, ProgramsPathOneFileCompressedUnderItsOwnName)
{
    const std::string payload = textBytes(120000, 21);
    writeFile(dir / "data/Ordini.mdb", payload);
    // The creator is made through the by-name factory, the same route the CabinetFactory test
    // checks, rather than constructed directly.
    auto creator = CreateObjectAs<clsCreateCab>("cabinet.clsCreateCab");
    creator->CabinetFile = dir / "backup.cab";
    // List members are numbered from 1, so Item(1) below is this first file.
    creator->ToCompressFiles().AddFile(dir / "data/Ordini.mdb", "", 1);
    ASSERT_EQ(creator->ToCompressFiles().Count(), 1);
    EXPECT_EQ(creator->ToCompressFiles().Item(1)->NameInCab, "Ordini.mdb");
    EXPECT_FALSE(creator->ToCompressFiles().Item(1)->ExecuteFlag);
    creator->Compress();

    // parseCab reads the written bytes without the library, so the entries and folder types are
    // checked against the file itself.
    const CabLayout layout = parseCab(readFile(dir / "backup.cab"));
    ASSERT_EQ(layout.entries.size(), 1u);
    EXPECT_EQ(layout.entries[0].name, "Ordini.mdb");
    // The compression type passed to AddFile, 1, is what the single folder records.
    EXPECT_EQ(layout.folderTypes, std::vector<uint16_t>{1});
    // cabextract is optional: without it the layout is still checked, but the contents are not
    // extracted and compared.
    if (haveTool("cabextract")) {
        Result r = run("cabextract -q -d " + quote(dir / "out") + " " + quote(dir / "backup.cab"));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(readFile(dir / "out/Ordini.mdb"), payload);
    }
    // Compress again from the same list: a fresh cabinet, not an appended one.
    creator->Compress();
    // One file rather than two shows that the second Compress replaced the cabinet instead of
    // adding to it.
    EXPECT_EQ(parseCab(readFile(dir / "backup.cab")).files, 1);
}

// Compress has nothing to do in three cases: a cabinet name that is empty, one made only of
// spaces, and a real name with no files listed. Each run must neither throw nor write, so at the
// end the folder holds only the source file.
TEST_F(CreateCab, NothingToDoWritesNothingAndRaisesNothing)
{
    writeFile(dir / "a.txt", "a");
    struct Case {
        std::string cabinet;
        bool withFile;
    };
    for (const Case &c : {Case{"", true}, Case{"   ", true}, Case{dir / "x.cab", false}}) {
        clsCreateCab creator;
        creator.CabinetFile = c.cabinet;
        if (c.withFile)
            creator.ToCompressFiles().AddFile(dir / "a.txt", "a.txt", 1);
        EXPECT_NO_THROW(creator.Compress()) << "'" << c.cabinet << "'";
    }
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"a.txt"});
}

TEST_F(CreateCab, AddFileTakesOnlyExistingPlainVisibleFiles)
{
    writeFile(dir / ".hidden", "h");
    writeFile(dir / "plain.txt", "p");
    fs::create_directory(dir / "folder");
    // A named pipe exists but is not a regular file, so it tests the plain-file rule apart from
    // the folder case.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    clsToCompressFiles files;
    // Each of these is refused silently: a dot-named file, a folder, a missing path, a pipe and an
    // empty path. Count stays 0 after every call.
    for (const std::string &skipped : {dir / ".hidden", dir / "folder", dir / "missing.txt", dir / "pipe",
                                       std::string()}) {
        files.AddFile(skipped, "x", 1);
        EXPECT_EQ(files.Count(), 0) << skipped;
    }
    // The same source may be listed twice. A given in-cab name is kept as it is, slash included,
    // and so is a compression type of 0.
    files.AddFile(dir / "plain.txt", "in/cab.txt", 0);
    // A name of only a space falls back to the source's base name, as an empty name does.
    files.AddFile(dir / "plain.txt", " ", 1);
    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(files.Item(1)->NameInCab, "in/cab.txt");
    EXPECT_EQ(files.Item(1)->CompressionType, 0);
    EXPECT_EQ(files.Item(2)->NameInCab, "plain.txt");
    // Failed members give nothing rather than raise.
    EXPECT_EQ(files.Item(0), nullptr);
    EXPECT_EQ(files.Item(3), nullptr);
    // Removing an index that does not exist is ignored. Removing 1 moves the second file down to
    // position 1.
    files.Remove(7);
    files.Remove(1);
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files.Item(1)->NameInCab, "plain.txt");
}

// AddDirectory names files relative to the given root, descends into subfolders and leaves out dot
// files. The symlink back to the tree adds nothing, and a trailing slash on the root gives the
// same names.
TEST_F(CreateCab, AddDirectoryNamesFilesBelowTheFolder)
{
    writeFile(dir / "tree/a.txt", "a");
    writeFile(dir / "tree/sub/b.txt", "bb");
    writeFile(dir / "tree/sub/deep/c.txt", "ccc");
    writeFile(dir / "tree/sub/.secret", "s");
    fs::create_directory_symlink(dir / "tree", dir / "tree/sub/loop");
    for (const std::string &root : {dir / "tree", dir / "tree/"}) {
        clsToCompressFiles files;
        files.AddDirectory(root);
        ASSERT_EQ(files.Count(), 3) << root;
        EXPECT_EQ(files.Item(1)->NameInCab, "a.txt");
        EXPECT_EQ(files.Item(2)->NameInCab, "sub/b.txt");
        EXPECT_EQ(files.Item(3)->NameInCab, "sub/deep/c.txt");
        // Files added from a folder get compression type 1.
        EXPECT_EQ(files.Item(3)->CompressionType, 1);
    }
    clsCreateCab creator;
    creator.CabinetFile = dir / "tree.cab";
    creator.ToCompressFiles().AddDirectory(dir / "tree");
    creator.Compress();
    const CabLayout layout = parseCab(readFile(dir / "tree.cab"));
    ASSERT_EQ(layout.entries.size(), 3u);
    // Inside the cabinet the separator is a backslash, while the list keeps forward slashes;
    // cabextract turns the names back into folders.
    EXPECT_EQ(layout.entries[2].name, "sub\\deep\\c.txt");
    if (haveTool("cabextract")) {
        Result r = run("cabextract -q -d " + quote(dir / "out") + " " + quote(dir / "tree.cab"));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(readFile(dir / "out/sub/deep/c.txt"), "ccc");
    }
}

TEST_F(CreateCab, CancelAtTheSecondOfThreeKeepsTheFirst)
{
    clsCreateCab creator;
    creator.CabinetFile = dir / "c.cab";
    for (const char *name : {"one.txt", "two.txt", "three.txt"}) {
        writeFile(dir / name, name);
        creator.ToCompressFiles().AddFile(dir / name, "", 1);
    }
    std::vector<std::pair<int16_t, std::string>> seen;
    // BeforeFileAdd gets each file's 1-based position and source path before that file is added.
    creator.BeforeFileAdd = [&](int16_t n, const std::string &file, bool &cancel) {
        seen.emplace_back(n, file);
        // cancel is false for file 1 and true for file 2. The third file is never offered, and
        // Compress still finishes without raising, keeping only one.txt.
        cancel = n == 2;
    };
    creator.Compress();
    EXPECT_EQ(seen, (std::vector<std::pair<int16_t, std::string>>{{1, dir / "one.txt"}, {2, dir / "two.txt"}}));
    const CabLayout layout = parseCab(readFile(dir / "c.cab"));
    ASSERT_EQ(layout.entries.size(), 1u);
    EXPECT_EQ(layout.entries[0].name, "one.txt");
}

TEST_F(CreateCab, ExecuteFlagMarksTheFile)
{
    writeFile(dir / "setup.sh", "echo");
    clsCreateCab creator;
    creator.CabinetFile = dir / "x.cab";
    creator.ToCompressFiles().AddFile(dir / "setup.sh", "", 1);
    creator.ToCompressFiles().Item(1)->ExecuteFlag = true;
    creator.Compress();
    // ExecuteFlag, set on the listed item after AddFile, shows up as bit 0x40 in that entry's
    // attributes.
    EXPECT_EQ(parseCab(readFile(dir / "x.cab")).entries.at(0).attribs & 0x40, 0x40);
}

// Each block makes the writer fail in a different way and checks the number and text that reach
// the caller. The pairs match the createErrorText table in the last test.
TEST_F(CreateCab, WriterErrorsReachTheCallerWithTheirTexts)
{
    writeFile(dir / "ok.txt", textBytes(70000, 22));
    writeFile(dir / "doomed.txt", "about to vanish");
    writeFile(dir / "old.cab", "previous cabinet");

    {   // The folder of the cabinet does not exist.
        clsCreateCab creator;
        creator.CabinetFile = dir / "missing/folder/out.cab";
        creator.ToCompressFiles().AddFile(dir / "ok.txt", "", 1);
        EXPECT_EQ(compressError(creator), std::make_pair(6, std::string("Could Not Create Cab File")));
    }
    {   // A listed source vanishes before Compress.
        clsCreateCab creator;
        creator.CabinetFile = dir / "old.cab";
        creator.ToCompressFiles().AddFile(dir / "ok.txt", "", 1);
        creator.ToCompressFiles().AddFile(dir / "doomed.txt", "", 1);
        // doomed.txt passed AddFile's checks, so removing it afterwards is what makes the writer
        // fail to open it, code 1.
        fs::remove(dir / "doomed.txt");
        EXPECT_EQ(compressError(creator), std::make_pair(1, std::string("Failed Opening File")));
    }
    {   // A compression type the writer does not know.
        clsCreateCab creator;
        creator.CabinetFile = dir / "old.cab";
        // AddFile accepts type 9, and only the writer rejects it, with code 5.
        creator.ToCompressFiles().AddFile(dir / "ok.txt", "", 9);
        EXPECT_EQ(compressError(creator), std::make_pair(5, std::string("Unknown Compression Type")));
    }
    {   // A progress handler that cancels.
        clsCreateCab creator;
        creator.CabinetFile = dir / "old.cab";
        creator.ToCompressFiles().AddFile(dir / "ok.txt", "", 1);
        int calls = 0;
        // The handler cancels on its first call; calls ending at 1 shows that no progress report
        // follows the abort.
        creator.CompressStatus = [&](int32_t, int32_t, int32_t, bool &cancel) { cancel = ++calls == 1; };
        EXPECT_EQ(compressError(creator), std::make_pair(7, std::string("User Abort")));
        EXPECT_EQ(calls, 1);
    }
    {   // A progress handler that throws: its own error comes out, not a writer code.
        clsCreateCab creator;
        creator.CabinetFile = dir / "old.cab";
        creator.ToCompressFiles().AddFile(dir / "ok.txt", "", 1);
        // The handler's exception comes out as itself and is not turned into a CabinetError, so
        // compressError could not catch it.
        creator.CompressStatus = [](int32_t, int32_t, int32_t, bool &) { throw std::runtime_error("handler"); };
        EXPECT_THROW(creator.Compress(), std::runtime_error);
    }
    // Across all five failures old.cab keeps its earlier content, and nothing is left beside the
    // sources.
    EXPECT_EQ(readFile(dir / "old.cab"), "previous cabinet");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"ok.txt", "old.cab"}));
}

TEST_F(CreateCab, MissingWriterLibraryRaisesWithItsName)
{
    writeFile(dir / "ok.txt", "x");
    fs::create_directory(dir / "nolibs");
    // The folder the writer library is loaded from now holds nothing, so Compress raises
    // ErrLibraryNotFound with the library's file name in its text.
    cabinet::basCabUtil::setLibraryFolder(dir / "nolibs");
    clsCreateCab creator;
    creator.CabinetFile = dir / "x.cab";
    creator.ToCompressFiles().AddFile(dir / "ok.txt", "", 1);
    try {
        creator.Compress();
        FAIL() << "no error raised";
    } catch (const CabinetError &e) {
        EXPECT_EQ(e.number(), ErrLibraryNotFound);
        EXPECT_NE(e.description().find("libcabwrite.so"), std::string::npos) << e.description();
    }
    // Once the folder is reset, the same creator compresses, so a failed load does not block a
    // later attempt.
    cabinet::basCabUtil::setLibraryFolder("");
    EXPECT_NO_THROW(creator.Compress());
    EXPECT_TRUE(fs::exists(dir / "x.cab"));
}

// The part before the dot matches in either case. An unknown class raises ErrCannotCreateObject,
// and CreateObjectAs raises CabinetError when the object made is not of the asked type.
TEST(CabinetFactory, CreatesByNameAndRefusesUnknownNames)
{
    EXPECT_NE(dynamic_cast<clsExtractCab *>(CreateObject("cabinet.clsExtractCab").get()), nullptr);
    EXPECT_NE(dynamic_cast<clsCreateCab *>(CreateObject("Cabinet.clsCreateCab").get()), nullptr);
    EXPECT_NE(dynamic_cast<clsToCompressFiles *>(CreateObject("cabinet.clsToCompressFiles").get()), nullptr);
    try {
        CreateObject("cabinet.clsNothing");
        FAIL();
    } catch (const CabinetError &e) {
        EXPECT_EQ(e.number(), ErrCannotCreateObject);
    }
    EXPECT_THROW(CreateObjectAs<clsCreateCab>("cabinet.clsExtractCab"), CabinetError);
}

// Reader and writer codes have separate tables, so one number can mean different things, as 5
// does. A code outside a table gives an "Unknown Error" text with that number, and only the
// writer's version ends with a period.
TEST(CabinetTexts, ReaderAndWriterCodes)
{
    using namespace cabinet::basCabUtil;
    const std::vector<std::pair<int, std::string>> reader = {
        {1, "Cabinet Not Found"}, {2, "Not A Cab"}, {3, "Unknow Cab Version"}, {4, "Corrupt Cab File"},
        {5, "Out Of Memory"}, {6, "Bad Compression Type"}, {7, "Failed Decompressing File"},
        {8, "Failed Writing Target File"}, {9, "Cab In Set Have Different Reserve Size"},
        {10, "Incorrect Next Cab File"}, {11, "User Abort"}, {12, "Unknown Error 12 occured"},
        {0, "Unknown Error 0 occured"}};
    for (const auto &[code, text] : reader)
        EXPECT_EQ(extractErrorText(code), text);
    const std::vector<std::pair<int, std::string>> writer = {
        {1, "Failed Opening File"}, {2, "Failed Reading File"}, {3, "Out Of Memory"},
        {4, "Could Not Create Temporary File"}, {5, "Unknown Compression Type"}, {6, "Could Not Create Cab File"},
        {7, "User Abort"}, {8, "Failed Compressing Data"}, {9, "Unknown Error 9 occured."},
        {-1, "Unknown Error -1 occured."}};
    for (const auto &[code, text] : writer)
        EXPECT_EQ(createErrorText(code), text);
}

} // namespace
