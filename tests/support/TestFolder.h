#pragma once
#include <QString>
#include <QTemporaryDir>

// Paths a test needs: shared test data, the source tree, the build tree, a private scratch folder.
namespace testsupport {

QString testDataDir();   // ../shared/testdata
QString sourceDir();     // the checkout
QString buildDir();      // the CMake build tree
QString assetDir();      // build/share/ordivo, the installed assets

}
