// Runs on a private session bus (dbus-run-session) with no keyring on it.
#include "platform/notify/dbus_desktop_notifier.h"
#include "platform/storage/file_secure_store.h"
#include "platform/storage/secure_store_factory.h"
#include "tests/platform/notify/fake_notification_server.h"
#include "tests/support/run_task.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using notify::DbusDesktopNotifier;
using notify::DesktopNotifierError;
using notify::Notice;

// The two notices differ in number, so neither replaces the other, and in payload, so a tap tells
// which one was meant.
const Notice schoolUpdate{
    17, QStringLiteral("Velmora school update"),
    QStringLiteral("Your school has published an update. Open Velmora to view it."),
    QStringLiteral("school-update")};
const Notice lessonReminder{
    23, QStringLiteral("Velmora lesson reminder"),
    QStringLiteral("You have an upcoming lesson. Open Velmora to view your timetable."),
    QStringLiteral("lesson-reminder")};

// The notifier is built before there is a service and used again afterwards, so an early failure
// must not stick to it.
TEST(DbusDesktopNotifier, InitializeFailsWithoutANotificationServiceAndWorksOnceOneRuns) {
    DbusDesktopNotifier notifier;
    EXPECT_THROW(runTask(notifier.initialize()), DesktopNotifierError);
    // Without a working service, show() has to report the failure too and not drop the notice
    // quietly.
    EXPECT_THROW(runTask(notifier.show(schoolUpdate)), DesktopNotifierError);

    FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    runTask(notifier.initialize());
    runTask(notifier.show(schoolUpdate));
    EXPECT_EQ(server.shown.size(), 1);
}

TEST(DbusDesktopNotifier, ShowsTheNoticeWithAnOpenActionAndReportsTheTappedPayload) {
    FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    DbusDesktopNotifier notifier;
    runTask(notifier.initialize());
    QSignalSpy taps(&notifier, &DbusDesktopNotifier::tapped);

    runTask(notifier.show(schoolUpdate));
    runTask(notifier.show(lessonReminder));
    ASSERT_EQ(server.shown.size(), 2);
    // The second notice is the one examined, since it could wrongly carry something over from the
    // first; its replacesId of 0 shows that it opened a new one.
    const auto& shown = server.shown[1];
    EXPECT_EQ(shown.appName, QStringLiteral("Velmora"));
    EXPECT_EQ(shown.summary, lessonReminder.title);
    EXPECT_EQ(shown.body, lessonReminder.body);
    EXPECT_EQ(shown.replacesId, 0u);
    // The list alternates keys and labels: "default" is the key that comes back on a tap, "Open"
    // is the text for it.
    EXPECT_EQ(shown.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
    EXPECT_EQ(shown.hints.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("velmora"));

    // The later notice is tapped first, so the payload must be looked up by id; remembering just
    // the last one shown would fail on the second tap.
    server.click(server.shown[1].id);
    // The signal crosses the bus, so it arrives only after events have been handled.
    ASSERT_TRUE(waitUntil([&] { return taps.count() == 1; }));
    EXPECT_EQ(taps[0][0].toString(), QStringLiteral("lesson-reminder"));
    server.click(server.shown[0].id);
    ASSERT_TRUE(waitUntil([&] { return taps.count() == 2; }));
    EXPECT_EQ(taps[1][0].toString(), QStringLiteral("school-update"));
}

TEST(DbusDesktopNotifier, IgnoresOtherActionsClosedNoticesAndOtherApplicationsNotices) {
    FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    DbusDesktopNotifier notifier;
    runTask(notifier.initialize());
    QSignalSpy taps(&notifier, &DbusDesktopNotifier::tapped);
    runTask(notifier.show(schoolUpdate));
    runTask(notifier.show(lessonReminder));
    const uint update = server.shown[0].id;
    const uint reminder = server.shown[1].id;

    // The id is known but the action is not the one that opens the application.
    server.click(update, QStringLiteral("snooze"));
    server.click(999); // a notice of another application
    server.close(reminder);
    // This id was closed just before, so its payload must be forgotten by now.
    server.click(reminder);
    server.click(update); // the marker: once it arrives, the ones before were handled
    ASSERT_TRUE(waitUntil([&] { return taps.count() >= 1; }));
    EXPECT_EQ(taps.count(), 1);
    EXPECT_EQ(taps[0][0].toString(), QStringLiteral("school-update"));
}

TEST(DbusDesktopNotifier, ShowingTheSameNumberAgainReplacesTheOpenNotice) {
    FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    DbusDesktopNotifier notifier;
    runTask(notifier.initialize());
    runTask(notifier.show(schoolUpdate));
    runTask(notifier.show(schoolUpdate));
    ASSERT_EQ(server.shown.size(), 2);
    // The server answers a replacement with the same id, so both records carry id 1 and the second
    // also names 1 as the one it replaces.
    EXPECT_EQ(server.shown[1].replacesId, server.shown[0].id);

    // Once closed, the number starts a new notice. The tap on another notice, sent after the
    // close, shows that the close has been handled.
    QSignalSpy taps(&notifier, &DbusDesktopNotifier::tapped);
    server.close(server.shown[0].id);
    runTask(notifier.show(lessonReminder));
    server.click(server.shown[2].id);
    ASSERT_TRUE(waitUntil([&] { return taps.count() == 1; }));
    runTask(notifier.show(schoolUpdate));
    // The lesson reminder took id 2 in between. The school update's own id 1 was closed, so it has
    // to ask for a new notice with 0 and not for the replacement of 1.
    EXPECT_EQ(server.shown[3].replacesId, 0u);
}

TEST(DbusDesktopNotifier, AShowTheServerRefusesFails) {
    FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    DbusDesktopNotifier notifier;
    runTask(notifier.initialize());
    // Switched on after initialize has succeeded, so the error can come only from the show itself.
    server.refuse = true;
    EXPECT_THROW(runTask(notifier.show(schoolUpdate)), DesktopNotifierError);
}

TEST(SecureStoreFactory, FallsBackToTheOwnerOnlyFileWithoutAKeyring) {
    QTemporaryDir dataHome;
    // Set before the store is created, because its file is expected below this directory; the
    // user's own data stays untouched.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    std::unique_ptr<storage::SecureStore> store(storage::createSecureStore());
    // The cast gives null for another kind of store, which is how the test learns what the factory
    // chose.
    auto* file = qobject_cast<storage::FileSecureStore*>(store.get());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->filePath(),
              dataHome.filePath(QStringLiteral("velmora/secrets/secure_store.json")));
    store->write(QStringLiteral("velmora_session"), QStringLiteral("token"));
    // The mask keeps Qt's permission bits for the group (0x0070) and for others (0x0007). The
    // owner's bits lie above them, so a file open to its owner alone gives 0.
    EXPECT_EQ((QFile::permissions(file->filePath()) & 0x0077).toInt(), 0);
}

} // namespace
} // namespace velmora::test
