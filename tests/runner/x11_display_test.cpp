// The private display the runner's tests start: a window that has just gone is no error to look
// for or to ask, and the server ends with the test that started it however that test ends.
#include "tests/runner/end_with_this_process.h"
#include "tests/runner/x11_display.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"

#include <QProcess>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <gtest/gtest.h>

using namespace velmora::test;

namespace {

bool answers(const QString& display) {
    Display* connection = XOpenDisplay(display.toLatin1().constData());
    if (connection)
        XCloseDisplay(connection);
    return connection != nullptr;
}

TEST(XvfbDisplayTest, AWindowThatWentMeanwhileIsNeitherFoundNorAskedToClose) {
    XvfbDisplay display;
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    Display* client = XOpenDisplay(display.name().toLatin1().constData());
    ASSERT_NE(client, nullptr);
    const Window window =
        XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 200, 100, 0, 0, 0);
    XStoreName(client, window, "Gone soon");
    XMapWindow(client, window);
    XSync(client, False);
    EXPECT_EQ(display.findWindow(QStringLiteral("Gone soon")), window);
    XDestroyWindow(client, window);
    XSync(client, False);

    EXPECT_EQ(display.findWindow(QStringLiteral("Gone soon")), 0UL);
    EXPECT_FALSE(display.requestClose(window)) << "the window was no longer there to ask";
    XCloseDisplay(client);
}

// As ctest ends a test whose time is up: the process is killed, and nothing of it runs after.
TEST(XvfbDisplayTest, TheServerEndsWhenTheTestHoldingItIsKilled) {
    QProcess holder;
    endWithThisProcess(holder);
    holder.start(buildPath(QStringLiteral(VELMORA_DISPLAY_HOLDER_PATH)), {});
    while (!holder.canReadLine() && holder.waitForReadyRead(-1)) {
    }
    const QStringList held = QString::fromLatin1(holder.readLine()).split(QLatin1Char(' '));
    ASSERT_EQ(held.size(), 2) << "the holder did not start a display";
    const QString name = held.at(0);
    ASSERT_TRUE(answers(name));

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(-1));
    const bool ended = waitUntil([&] { return !answers(name); }, std::chrono::seconds(30));
    EXPECT_TRUE(ended) << "the display " << name.toStdString() << " outlived the killed test";
    if (!ended)
        ::kill(pid_t(held.at(1).trimmed().toLongLong()), SIGKILL);
}

} // namespace
