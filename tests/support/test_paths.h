#pragma once

#include <QString>

// Files of the sources and programs of the build that a test reads or starts, found at run time
// from where the test program stands: one folder below its build folder (tests/, tools/). No
// compile names a folder of its own, so every build folder and every clone of the sources shares
// the compiles of the others through the compiler cache.
namespace velmora::test {

// The build folder the running test program belongs to.
QString buildFolder();

// A file of the build, given relative to the build folder: the path velmora_test_paths compiles
// in for a program the build makes ("bin/velmora-backend").
QString buildPath(const QString& relative);

// A file of the sources, given relative to their root ("tools/backend").
QString sourcePath(const QString& relative);

} // namespace velmora::test
