#include "tests/runner/end_with_this_process.h"
#include "tests/runner/x11_display.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora::test;

namespace {

QProcessEnvironment runnerEnvironment(const XvfbDisplay& display, const QString& runtimeDir) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A private runtime folder gives this test its own single-instance socket.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    environment.insert(QStringLiteral("TMPDIR"), runtimeDir);
    environment.insert(QStringLiteral("HOME"), runtimeDir);
    return environment;
}

} // namespace

TEST(RunnerSmoke, OpensTheVelmoraWindowAndExitsZeroWhenItIsClosed) {
    XvfbDisplay display;
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    QTemporaryDir runtime;
    QProcess velmora;
    endWithThisProcess(velmora);
    velmora.setProcessEnvironment(runnerEnvironment(display, runtime.path()));
    velmora.start(buildPath(QStringLiteral(VELMORA_RUNNER_PATH)), {});
    ASSERT_TRUE(velmora.waitForStarted(-1));

    // The bounds below are for a program that hangs, far beyond the few seconds a sanitized build
    // on a busy machine takes.
    unsigned long window = 0;
    waitUntil(
        [&] {
            window = display.findWindow(QStringLiteral("Velmora"));
            return window != 0 || velmora.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(90));
    ASSERT_NE(window, 0UL) << velmora.readAllStandardError().toStdString();

    // A second start hands over its link to the running window and exits at once with 0.
    QProcess second;
    endWithThisProcess(second);
    second.setProcessEnvironment(runnerEnvironment(display, runtime.path()));
    second.start(buildPath(QStringLiteral(VELMORA_RUNNER_PATH)),
                 {QStringLiteral("io.supabase.velmora://login-callback/?recover=1")});
    ASSERT_TRUE(second.waitForFinished(90000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_NE(display.findWindow(QStringLiteral("Velmora")), 0UL);

    // Asked again while the window is there: a request that races the window's first mapping can
    // be lost. Once the window has gone, the program is ending.
    bool windowThere = true;
    ASSERT_TRUE(waitUntil(
        [&] {
            windowThere = windowThere && display.requestClose(window);
            velmora.waitForFinished(500);
            return velmora.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(90)));
    EXPECT_EQ(velmora.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velmora.exitCode(), 0);
}
