// ordivo-cab: lets support staff look into an agent's packages and backups, and make
// cabinets the program reads, through the same Cabinet library the program uses.
#include "OrdivoVersion.h"
#include "cabinet/CabinetError.h"
#include "cabinet/CabinetObject.h"
#include "cabinet/basCabUtil.h"
#include "cabinet/clsCreateCab.h"
#include "cabinet/clsExtractCab.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace cabinet;

namespace {

// Describes the exit codes main and the commands return: 2 from usage, 0 or 1 from the commands.
const char *kHelp =
    "Usage: ordivo-cab COMMAND [OPTIONS] ARGUMENTS\n"
    "Looks into and makes Microsoft Cabinet files (.cab) as Ordivo reads and writes them.\n"
    "\n"
    "Commands:\n"
    "  list CABINET                 list the files: size, date and time, attributes, name\n"
    "  test CABINET                 extract every file into a scratch folder and check it\n"
    "  extract [-d DIR] CABINET [NAME...]\n"
    "                               extract every file, or the NAMEs given as 'list' shows\n"
    "                               them, into DIR (default: the current folder)\n"
    "  create [--store] CABINET PATH...\n"
    "                               write CABINET from files and folders; a file is stored\n"
    "                               under its own name, a folder's files under their names\n"
    "                               relative to it; hidden files are left out; MSZIP unless\n"
    "                               --store is given; an existing CABINET is replaced only\n"
    "                               once the new one is complete\n"
    "\n"
    "Options:\n"
    "  -v, --verbose                name each file as it is extracted or added\n"
    "  -h, --help                   show this text\n"
    "      --version                show the version\n"
    "\n"
    "Attributes in the listing: r read-only, h hidden, s system, a archive,\n"
    "x run after extraction, u name stored as UTF-8.\n"
    "\n"
    "Exit status: 0 success, 1 the cabinet could not be read or written, 2 wrong usage.\n";

// Set by complain, also when the library reports through the sink installed in main, so any
// library message turns the command's status into 1.
bool g_failed = false;

void complain(const std::string &text)
{
    // Callers keep going after a complaint and check g_failed at the end, so one run can report
    // several problems.
    std::cerr << "ordivo-cab: " << text << '\n';
    g_failed = true;
}

int usage(const std::string &why)
{
    // Returns 2 so callers can write return usage(...).
    std::cerr << "ordivo-cab: " << why << "\nTry 'ordivo-cab --help'.\n";
    return 2;
}

std::string dosDate(int32_t d, int32_t t)
{
    char buf[32];
    // Unpacks DOS packed date and time: day in bits 0-4, month 5-8, years since 1980 in 9-15;
    // hours 11-15, minutes 5-10, halved seconds 0-4. A time of (14<<11)|(30<<5)|10 prints
    // 14:30:20, a year field of 0 prints 1980.
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", d & 31, (d >> 5) & 15, ((d >> 9) & 127) + 1980,
                  (t >> 11) & 31, (t >> 5) & 63, (t & 31) * 2);
    return buf;
}

std::string attributes(int32_t a)
{
    // One column per bit, '-' when clear, in the order r h s a x u for 0x01, 0x02, 0x04, 0x20,
    // 0x40, 0x80; 0x21 prints r--a-- and bits 0x08 and 0x10 are not shown.
    std::string s;
    s += a & 0x01 ? 'r' : '-';
    s += a & 0x02 ? 'h' : '-';
    s += a & 0x04 ? 's' : '-';
    s += a & 0x20 ? 'a' : '-';
    s += a & 0x40 ? 'x' : '-';
    s += a & 0x80 ? 'u' : '-';
    return s;
}

// The library is silent about a file that is missing or is not a cabinet; say why here.
bool listed(clsExtractCab &ex, const std::string &cab)
{
    ex.CabFileName = cab;
    ex.GetFilesInfo();
    // Files found, or a message already reported, settle the answer; only an empty listing without
    // any message needs the checks below.
    if (ex.CompressedFiles().Count() > 0 || g_failed)
        return !g_failed;
    std::ifstream in(cab, std::ios::binary);
    char sig[4] = {};
    if (!in) {
        complain("cannot open " + cab + ": " + std::strerror(errno));
        return false;
    }
    // A cabinet starts with the four bytes MSCF; a shorter file or other bytes is not one.
    if (!in.read(sig, 4) || std::memcmp(sig, "MSCF", 4) != 0) {
        complain(cab + " is not a cabinet");
        return false;
    }
    return true; // a cabinet without files
}

int list(const std::string &cab)
{
    clsExtractCab ex;
    if (!listed(ex, cab))
        return 1;
    uint64_t total = 0;
    std::printf("%10s  %-19s  %-6s  %s\n", "Size", "Date       Time", "Attr", "Name");
    // The collection counts from 1 to Count.
    for (int32_t i = 1; i <= ex.CompressedFiles().Count(); ++i) {
        const auto f = ex.CompressedFiles().Item(i);
        std::printf("%10u  %s  %s  %s\n", uint32_t(f->FileSize), dosDate(f->FileDate, f->FileTime).c_str(),
                    attributes(f->Attribs).c_str(), f->FileCabName.c_str());
        // Summed in 64 bits, so many 32-bit sizes cannot wrap the total.
        total += uint32_t(f->FileSize);
    }
    std::printf("%d file(s), %llu bytes\n", ex.CompressedFiles().Count(), static_cast<unsigned long long>(total));
    return 0;
}

int extract(const std::string &cab, const std::string &dir, const std::vector<std::string> &names, bool verbose,
            bool checkOnly)
{
    clsExtractCab ex;
    if (!listed(ex, cab))
        return 1;
    // Duplicate NAMEs collapse; an empty set means every file is extracted.
    const std::set<std::string> asked(names.begin(), names.end());
    std::set<std::string> wanted = asked; // the names not found yet
    for (int32_t i = 1; i <= ex.CompressedFiles().Count(); ++i) {
        const auto f = ex.CompressedFiles().Item(i);
        // Names must match FileCabName exactly as list prints it.
        f->ExtractFlag = asked.empty() || asked.count(f->FileCabName);
        wanted.erase(f->FileCabName);
    }
    // Names left in wanted were asked for but are not in the cabinet; each is reported, the found
    // ones are still extracted, and the status becomes 1.
    for (const std::string &missing : wanted)
        complain(missing + ": not in " + cab);
    if (verbose)
        ex.ExtractStatus = [](int32_t type, const clsCabreadStruct &info, bool, bool &) {
            if (type == 3)
                std::printf("%s\n", info.psz1.c_str());
        };
    ex.ExtractFiles(dir);
    // The library shows reader errors but does not return them: check what arrived.
    for (int32_t i = 1; i <= ex.CompressedFiles().Count(); ++i) {
        const auto f = ex.CompressedFiles().Item(i);
        if (!f->ExtractFlag)
            continue;
        std::error_code ec;
        // A flagged file counts as extracted only if it exists under DIR with exactly the size the
        // cabinet records.
        const auto size = fs::file_size(fs::path(dir) / f->FileCabName, ec);
        if (ec)
            complain(f->FileCabName + ": not extracted");
        else if (size != uint32_t(f->FileSize))
            complain(f->FileCabName + ": " + std::to_string(size) + " bytes instead of "
                     + std::to_string(uint32_t(f->FileSize)));
    }
    // Only test prints the summary, and only when nothing at all failed.
    if (checkOnly && !g_failed)
        std::printf("%s: %d file(s) OK\n", cab.c_str(), ex.CompressedFiles().Count());
    return g_failed ? 1 : 0;
}

int test(const std::string &cab, bool verbose)
{
    const char *tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the trailing XXXXXX inside the string's own buffer, so scratch then names
    // the folder it made.
    std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/ordivo-cab-test-XXXXXX";
    if (!mkdtemp(scratch.data())) {
        complain(std::string("cannot make a scratch folder: ") + std::strerror(errno));
        return 1;
    }
    const int rc = extract(cab, scratch, {}, verbose, true);
    std::error_code ec;
    // Every entry gets owner read, write and search rights before removal, so remove_all can
    // delete what came out read-only; a walk error ends the loop, and the result stays extract's
    // status.
    for (auto it = fs::recursive_directory_iterator(scratch, ec); !ec && it != fs::end(it); it.increment(ec))
        ::chmod(it->path().c_str(), 0700); // read-only files extracted from the cabinet
    fs::remove_all(scratch, ec);
    return rc;
}

int create(const std::string &cab, const std::vector<std::string> &paths, bool store, bool verbose)
{
    clsCreateCab creator;
    creator.CabinetFile = cab;
    for (const std::string &path : paths) {
        std::error_code ec;
        // The count before adding shows whether this path contributed anything.
        const int32_t before = creator.ToCompressFiles().Count();
        if (fs::is_directory(path, ec))
            creator.ToCompressFiles().AddDirectory(path);
        else
            creator.ToCompressFiles().AddFile(path, "", 1);
        // An unchanged count for something that is not a folder means the file was skipped; an
        // empty folder adds nothing without a complaint.
        if (creator.ToCompressFiles().Count() == before && !fs::is_directory(path, ec))
            complain(path + ": " + (fs::exists(path, ec) ? "not a plain visible file" : "no such file"));
    }
    // Any bad path stops the command before a cabinet is written.
    if (g_failed)
        return 1;
    if (creator.ToCompressFiles().Count() == 0) {
        complain("nothing to put into " + cab);
        return 1;
    }
    for (int32_t i = 1; i <= creator.ToCompressFiles().Count(); ++i)
        creator.ToCompressFiles().Item(i)->CompressionType = store ? 0 : 1;
    if (verbose)
        creator.BeforeFileAdd = [&creator](int16_t n, const std::string &, bool &) {
            std::printf("%s\n", creator.ToCompressFiles().Item(n)->NameInCab.c_str());
        };
    try {
        creator.Compress();
    } catch (const CabinetError &e) {
        complain(cab + ": " + e.description());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool verbose = false, store = false;
    std::string dir = ".";
    std::vector<std::string> rest;
    // Options may come before or after the command and its operands, everything after -- is an
    // operand, and a lone '-' is an operand too.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "-h" || a == "--help") {
            std::cout << kHelp;
            return 0;
        }
        if (a == "--version") {
            std::cout << "ordivo-cab " ORDIVO_VERSION "\n";
            return 0;
        }
        if (a == "-v" || a == "--verbose")
            verbose = true;
        else if (a == "--store")
            store = true;
        else if (a == "-d" || a == "--directory") {
            // -d as the last argument is a usage error rather than a read past the end.
            if (++i == args.size())
                return usage(a + " needs a folder");
            dir = args[i];
        } else if (a == "--")
            rest.insert(rest.end(), args.begin() + long(i) + 1, args.end()), i = args.size();
        else if (a.size() > 1 && a[0] == '-')
            return usage("unknown option " + a);
        else
            rest.push_back(a);
    }
    if (rest.empty())
        return usage("no command given");
    const std::string command = rest[0];
    rest.erase(rest.begin());

    // Installed before any command runs, so every library message goes through complain and counts
    // as a failure.
    basCabUtil::setMessageSink([](const std::string &, const std::string &text) { complain(text); });
    try {
        // Each command runs only with its operand count; anything else falls through to the usage
        // message at the end.
        if (command == "list" && rest.size() == 1)
            return list(rest[0]);
        if (command == "test" && rest.size() == 1)
            return test(rest[0], verbose);
        if (command == "extract" && !rest.empty())
            return extract(rest[0], dir, {rest.begin() + 1, rest.end()}, verbose, false);
        if (command == "create" && rest.size() >= 2)
            return create(rest[0], {rest.begin() + 1, rest.end()}, store, verbose);
    } catch (const CabinetError &e) {
        // A CabinetError escaping list, test or extract ends with status 1.
        complain(e.description());
        return 1;
    }
    return usage("wrong arguments for '" + command + "'");
}
