// ordivo-mdb2sqlite ACCESS.mdb OUT.sqlite : converts a head-office Access file the way the program
// does when master data arrive in that form.
#include "OrdivoVersion.h"
#include "data/AccessImport.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

// Exit status follows the usage text: 0 after a conversion or after printing help or the version,
// 1 when the converter reports failure, 2 for any other argument count.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const char* uso = "Usage: ordivo-mdb2sqlite ACCESS.mdb OUT.sqlite\n"
                      "Turns an Access master-data file from the head office into the SQLite file Ordivo reads.\n"
                      "\n"
                      "  -h, --help     show this text\n"
                      "  --version      show the version\n"
                      "\n"
                      "Exit status: 0 converted, 1 the file could not be read or written, 2 wrong usage.\n";
    // args holds the program name at index 0, so size 2 means exactly one argument; help and
    // version are recognised only when they stand alone, otherwise they are taken as paths.
    if (args.size() == 2 && (args.at(1) == QLatin1String("--help") || args.at(1) == QLatin1String("-h"))) {
        std::fputs(uso, stdout);
        return 0;
    }
    if (args.size() == 2 && args.at(1) == QLatin1String("--version")) {
        std::fputs("ordivo-mdb2sqlite " ORDIVO_VERSION "\n", stdout);
        return 0;
    }
    // Wrong usage prints the same text to stderr, while requested help goes to stdout.
    if (args.size() != 3) {
        std::fputs(uso, stderr);
        return 2;
    }
    QString error;
    // The error text is printed only when the converter returns false.
    if (!convertiAccessInSqlite(args.at(1), args.at(2), &error)) {
        std::fprintf(stderr, "ordivo-mdb2sqlite: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
