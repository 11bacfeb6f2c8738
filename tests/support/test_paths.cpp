#include "tests/support/test_paths.h"

#include <QDir>
#include <QFileInfo>

namespace velmora::test {

QString buildFolder() {
    // The program itself, whatever folder the test was started from.
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    return QDir::cleanPath(program.canonicalFilePath() + QStringLiteral("/../.."));
}

QString buildPath(const QString& relative) {
    return QDir::cleanPath(buildFolder() + QLatin1Char('/') + relative);
}

QString sourcePath(const QString& relative) {
    // The sources seen from the build folder ("../.." for build/test), the same for every clone.
    return buildPath(QStringLiteral(VELMORA_SOURCES_FROM_BUILD "/") + relative);
}

} // namespace velmora::test
