// Starts a private display, says its name and its server's process id on one line, and holds it
// until it is killed: the runner's tests kill it to see that the server does not outlive it.
#include "tests/runner/x11_display.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const velmora::test::XvfbDisplay display;
    if (!display.isRunning())
        return 1;
    std::printf("%s %lld\n", qPrintable(display.name()), display.serverProcessId());
    std::fflush(stdout);
    for (;;)
        pause();
}
