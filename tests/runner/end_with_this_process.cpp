#include "tests/runner/end_with_this_process.h"

#include <QProcess>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace velmora::test {

void endWithThisProcess(QProcess& process) {
    const pid_t test = getpid();
    process.setChildProcessModifier([test] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The test may have ended between the fork and the line above.
        if (getppid() != test)
            _exit(1);
    });
}

} // namespace velmora::test
