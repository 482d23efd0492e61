/*
 * Reads test folders from environment variables; an unset variable gives an empty string, and
 * assetDir appends /share/ordivo to buildDir.
 */
#include "TestFolder.h"

#include <QProcessEnvironment>

namespace testsupport {

static QString fromEnv(const char* name)
{
    return QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(name));
}

QString testDataDir() { return fromEnv("ORDIVO_TESTDATA"); }
QString sourceDir() { return fromEnv("ORDIVO_SOURCE_DIR"); }
QString buildDir() { return fromEnv("ORDIVO_BUILD_DIR"); }
QString assetDir() { return buildDir() + QStringLiteral("/share/ordivo"); }

}
