// ordivo-mdb2sqlite ACCESS.mdb OUT.sqlite : converts a head-office Access file the way the program
// does when master data arrive in that form.
#include "data/AccessImport.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: ordivo-mdb2sqlite ACCESS.mdb OUT.sqlite\n");
        return 2;
    }
    QString error;
    if (!convertiAccessInSqlite(args.at(1), args.at(2), &error)) {
        std::fprintf(stderr, "ordivo-mdb2sqlite: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
