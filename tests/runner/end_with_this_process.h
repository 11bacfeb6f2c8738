#pragma once

class QProcess;

namespace velmora::test {

// Makes the program that process starts end with this test process however the test ends: a
// failed assertion, a crash, an exit from inside a library, or a kill when the test runner's
// timeout passes. The kernel sends it SIGTERM then. Call before starting the process, from the
// thread that starts it and lives as long as the test (the main thread).
void endWithThisProcess(QProcess& process);

} // namespace velmora::test
