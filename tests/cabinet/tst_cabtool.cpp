// ordivo-cab as support staff run it.
#include "../cabwrite/CabTestUtil.h"

#include <gtest/gtest.h>

using namespace cabtest;

namespace {

// Runs the built ordivo-cab tool as a subprocess and checks its exit status and output: one full
// create, list, test and extract cycle, and a table of bad inputs, each with the status and the
// phrase it must produce.
const std::string kTool = std::string(ORDIVO_BUILD_DIR) + "/bin/ordivo-cab";

TEST(CabTool, CreateListTestExtract)
{
    TempDir dir;
    writeFile(dir / "pkg/Ordini.mdb", textBytes(80000, 41));
    writeFile(dir / "pkg/note/leggi.txt", "ciao");
    writeFile(dir / "solo.txt", "uno");
    const std::string cab = dir / "pacchetto.cab";
    // Each pass writes the same cabinet again, first with default settings and then with --store,
    // so list and test are checked for both; the trailing space keeps the option apart from the
    // path.
    for (const std::string store : {"", "--store "}) {
        Result c = run(quote(kTool) + " create " + store + quote(cab) + " " + quote(dir / "pkg") + " "
                       + quote(dir / "solo.txt"));
        ASSERT_EQ(c.status, 0) << c.output;
        Result l = run(quote(kTool) + " list " + quote(cab));
        ASSERT_EQ(l.status, 0) << l.output;
        EXPECT_NE(l.output.find("80000"), std::string::npos) << l.output;
        EXPECT_NE(l.output.find("note/leggi.txt"), std::string::npos) << l.output;
        // Three files: two from the pkg folder and solo.txt.
        EXPECT_NE(l.output.find("3 file(s)"), std::string::npos) << l.output;
        Result t = run(quote(kTool) + " test " + quote(cab));
        EXPECT_EQ(t.status, 0) << t.output;
    }
    // Extracting one named member must yield only its note folder and nothing else.
    Result x = run(quote(kTool) + " extract -d " + quote(dir / "out") + " " + quote(cab) + " note/leggi.txt");
    ASSERT_EQ(x.status, 0) << x.output;
    EXPECT_EQ(entries(dir / "out"), std::vector<std::string>{"note"});
    EXPECT_EQ(readFile(dir / "out/note/leggi.txt"), "ciao");
}

TEST(CabTool, BadInputGivesAReasonAndAStatus)
{
    TempDir dir;
    writeFile(dir / "text.cab", "not a cabinet at all, only text");
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    // Input failures must end with status 1 and command-line mistakes with status 2.
    const std::vector<Case> cases = {
        {"list " + quote(dir / "missing.cab"), 1, "cannot open"},
        {"list " + quote(dir / "text.cab"), 1, "is not a cabinet"},
        {"test " + quote(std::string(ORDIVO_TESTDATA) + "/cab/files/bad_signature.cab"), 1, "is not a cabinet"},
        {"create " + quote(dir / "no/such/dir/x.cab") + " " + quote(dir / "text.cab"), 1, "Could Not Create Cab File"},
        {"create " + quote(dir / "x.cab") + " " + quote(dir / "gone.txt"), 1, "no such file"},
        {"extract " + quote(dir / "text.cab") + " --bogus", 2, "unknown option"},
        {"", 2, "no command"},
    };
    for (const Case &c : cases) {
        Result r = run(quote(kTool) + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
    // The create that failed on a missing source must leave no cabinet behind.
    EXPECT_FALSE(fs::exists(dir / "x.cab"));
    Result h = run(quote(kTool) + " --help");
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.output.find("Usage: ordivo-cab"), std::string::npos);
}

} // namespace
