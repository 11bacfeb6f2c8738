/*
 * Checks that the recording notifier fails and reports as a real one would: showing needs a
 * successful initialize first, both steps can be told to fail, and a tap arrives as a signal.
 */
#include "platform/notify/desktop_notifier.h"
#include "tests/support/run_task.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using namespace notify;

TEST(RecordingDesktopNotifier, BehavesLikeTheDesktopService) {
    RecordingDesktopNotifier notifier;
    const Notice reminder{5, QStringLiteral("Velmora lesson reminder"), QStringLiteral("body"),
                          QStringLiteral("lesson-reminder")};
    EXPECT_THROW(runTask(notifier.show(reminder)), DesktopNotifierError);

    notifier.failInitialize = true;
    EXPECT_THROW(runTask(notifier.initialize()), DesktopNotifierError);
    notifier.failInitialize = false;
    runTask(notifier.initialize());
    runTask(notifier.show(reminder));
    // The call made before initialize threw and left no record.
    ASSERT_EQ(notifier.shown.size(), 1);
    EXPECT_EQ(notifier.shown[0].payload, QStringLiteral("lesson-reminder"));

    notifier.failShow = true;
    EXPECT_THROW(runTask(notifier.show(reminder)), DesktopNotifierError);

    QSignalSpy taps(&notifier, &DesktopNotifier::tapped);
    // The payload goes straight to the signal; no notice with it was shown here.
    notifier.tap(QStringLiteral("school-update"));
    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps[0][0].toString(), QStringLiteral("school-update"));
}

} // namespace
} // namespace velmora::test
