// ordivo-mkdb OUT.mdb SCRIPT.sql... : builds a fresh SQLite database from SQL scripts.
// The output is written beside the target and renamed, so a failed build leaves no half file.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    // Needs the output path plus at least one script; argv[0] is the program name.
    if (argc < 3) {
        std::cerr << "usage: ordivo-mkdb OUT.mdb SCRIPT.sql...\n";
        return 2;
    }
    const std::string out = argv[1];
    const std::string tmp = out + ".tmp";
    // Removes any temporary left by an earlier run, so sqlite3_open starts on an empty file rather
    // than adding to old tables.
    std::remove(tmp.c_str());
    sqlite3* db = nullptr;
    // sqlite3_open can hand back a handle even when it fails, so sqlite3_errmsg(db) can still
    // report the reason.
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK) {
        std::cerr << "ordivo-mkdb: cannot create " << tmp << ": " << sqlite3_errmsg(db) << "\n";
        return 1;
    }
    int status = 0;
    // Scripts run in command-line order on one connection, so a later script can use tables made
    // by an earlier one; the loop stops at the first failure.
    for (int i = 2; i < argc && status == 0; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << "ordivo-mkdb: cannot read " << argv[i] << "\n";
            status = 1;
            break;
        }
        std::stringstream text;
        // Each script is read whole and given to sqlite3_exec, which runs its statements in turn
        // and stops at the first error.
        text << in.rdbuf();
        char* err = nullptr;
        if (sqlite3_exec(db, text.str().c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::cerr << "ordivo-mkdb: " << argv[i] << ": " << (err ? err : "error") << "\n";
            sqlite3_free(err);
            status = 1;
        }
    }
    // The connection is closed before the rename so the file is no longer held open.
    sqlite3_close(db);
    if (status == 0 && std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::cerr << "ordivo-mkdb: cannot write " << out << "\n";
        status = 1;
    }
    // After any failure the temporary is deleted and the target is never touched.
    if (status != 0)
        std::remove(tmp.c_str());
    return status;
}
