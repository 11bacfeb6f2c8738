// When the update prompt may interrupt the user, on a fixed clock and with the feed served by a
// local web server: the readiness gate, the 6-hour spacing, the 24-hour "Later", the download
// through the URL launcher, and the alerts offer made once per run to each user.
#include "app/core/app/app_update_service.h"
#include "app/core/app/device_notification_service.h"
#include "app/widgets/app_update_dialogs.h"
#include "app/widgets/app_update_prompt.h"
#include "app/widgets/dialog_base.h"
#include "platform/host/plugin_registry.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/ui/url_launcher.h"
#include "tests/support/device_alerts_in_test.h"
#include "tests/support/fake_account_lookup.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/local_http_server.h"
#include "tests/support/run_task.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora;
using app::AppUpdatePrompt;
using app::app::AppUpdateService;

namespace {

const QString updateTitle = QStringLiteral("Velmora update available");
const QString alertsTitle = QStringLiteral("Allow Velmora notifications?");

// A window holding the prompt, which checks a feed on 127.0.0.1 offering 2.0.1 for this
// platform; a fixed clock; a recording URL launcher.
struct PromptFixture {
    test::LocalHttpServer server;
    QTemporaryDir folder;
    test::FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(8, 0), Qt::UTC)};
    ui::RecordingUrlLauncher launcher;
    bool allowed = true;
    QWidget window;
    AppUpdatePrompt* prompt = nullptr;

    explicit PromptFixture(bool enabled = true) {
        platform::PluginRegistry::instance().registerPlugin(
            QString::fromLatin1(platform::plugin_names::urlLauncher), &launcher);
        server.setHandler([](const test::RecordedRequest&) {
            return test::FakeReply{200, R"({"linux":[{"version":"2.0.1","file":"downloads/)"
                                        R"(velmora_2.0.1.deb","bytes":52000000}]})"};
        });
        prompt = new AppUpdatePrompt(
            new QWidget, nullptr, [this] { return allowed; }, enabled, &window);
        prompt->setServiceFactory([this] {
            return std::make_unique<AppUpdateService>(
                QStringLiteral("2.0.0+6"), AppUpdateService::ClientFactory{},
                server.url(QStringLiteral("/")), folder.filePath(QStringLiteral("prefs.ini")));
        });
        window.resize(900, 700);
        window.show();
        window.activateWindow(); // the application is in the foreground
    }
    ~PromptFixture() {
        platform::PluginRegistry::instance().unregisterPlugin(
            QString::fromLatin1(platform::plugin_names::urlLauncher));
    }

    qsizetype feedRequests() const { return server.requests().size(); }
    bool dialogShown(const QString& title) { return test::showsText(&window, title); }
    bool waitForDialog(const QString& title) {
        return test::waitUntil([&] { return dialogShown(title); });
    }
    // Lets queued passes run; nothing should appear in this time.
    void settle() {
        test::waitUntil([] { return false; }, std::chrono::milliseconds(150));
    }
    // Clicks as a user does. The offscreen platform leaves no window active once an overlay
    // inside it closes, where a desktop keeps the clicked window in front; it is brought back.
    void click(const QString& text) {
        ASSERT_TRUE(test::clickText(&window, text)) << text.toStdString();
        window.activateWindow();
    }
    // Closes the dialog with a button and lets the prompt finish what follows it.
    void closeWith(const QString& text, const QString& title) {
        click(text);
        ASSERT_TRUE(test::waitUntil([&] { return !dialogShown(title); })) << title.toStdString();
        settle();
    }
};

} // namespace

TEST(AppUpdatePrompt, OffersOnceThenWaitsSixHoursAndHonoursLaterForADay) {
    PromptFixture fixture;
    EXPECT_EQ(fixture.prompt->tickInterval(), 60 * 1000);
    ASSERT_TRUE(fixture.waitForDialog(updateTitle));
    EXPECT_TRUE(
        test::showsText(&fixture.window, QStringLiteral("Version 2.0.1 is ready to download.")));
    EXPECT_EQ(fixture.feedRequests(), 1);
    fixture.closeWith(QStringLiteral("Later"), updateTitle);

    // Ticks within 6 hours ask nothing.
    fixture.clock.advance(std::chrono::hours(5) + std::chrono::minutes(59));
    fixture.prompt->tick();
    fixture.settle();
    EXPECT_EQ(fixture.feedRequests(), 1);

    // Past 6 hours the feed is asked again, but "Later" hides 2.0.1 for 24 hours.
    fixture.clock.advance(std::chrono::minutes(1));
    fixture.prompt->tick();
    ASSERT_TRUE(test::waitUntil([&] { return fixture.feedRequests() == 2; }));
    fixture.settle();
    EXPECT_FALSE(fixture.dialogShown(updateTitle));

    fixture.clock.advance(std::chrono::hours(18));
    fixture.prompt->tick();
    ASSERT_TRUE(fixture.waitForDialog(updateTitle));
    EXPECT_EQ(fixture.feedRequests(), 3);
}

TEST(AppUpdatePrompt, WaitsWhileNotReadyAndActsAtTheNextTrigger) {
    PromptFixture fixture(false); // during the splash
    fixture.settle();
    EXPECT_EQ(fixture.feedRequests(), 0);

    fixture.allowed = false; // for example on /login
    fixture.prompt->setPromptEnabled(true);
    fixture.prompt->tick();
    fixture.settle();
    EXPECT_EQ(fixture.feedRequests(), 0);

    // A dialog of the page is open: nothing is raised over it.
    fixture.allowed = true;
    auto* other = new app::DialogBase(&fixture.window, QStringLiteral("Edit class"));
    other->addAction(QStringLiteral("Close"), false);
    other->open();
    fixture.prompt->tick();
    fixture.settle();
    EXPECT_EQ(fixture.feedRequests(), 0);

    // Behind the application's back nothing is shown either.
    other->close();
    other->deleteLater();
    fixture.prompt->lifecycleChanged(Qt::ApplicationHidden);
    fixture.prompt->tick();
    fixture.settle();
    EXPECT_EQ(fixture.feedRequests(), 0);

    fixture.prompt->lifecycleChanged(Qt::ApplicationActive);
    ASSERT_TRUE(fixture.waitForDialog(updateTitle));
    EXPECT_EQ(fixture.feedRequests(), 1);
}

TEST(AppUpdatePrompt, DownloadOpensTheInstallerOrExplainsWhyNot) {
    PromptFixture fixture;
    fixture.launcher.succeeds = false; // no browser on this machine
    ASSERT_TRUE(fixture.waitForDialog(updateTitle));
    fixture.click(QStringLiteral("Download update"));
    EXPECT_TRUE(test::waitUntil([&] {
        return test::showsText(&fixture.window,
                               QStringLiteral("Could not open the download. Try again, or visit "
                                              "velmora.app and choose Downloads."));
    }));
    EXPECT_TRUE(fixture.dialogShown(updateTitle));

    fixture.launcher.succeeds = true;
    fixture.closeWith(QStringLiteral("Download update"), updateTitle);
    ASSERT_FALSE(fixture.launcher.opened.isEmpty());
    EXPECT_EQ(fixture.launcher.opened.last(),
              fixture.server.url(QStringLiteral("/downloads/velmora_2.0.1.deb")));

    // Closing the dialog either way puts that version off for a day.
    fixture.clock.advance(std::chrono::hours(7));
    fixture.prompt->tick();
    ASSERT_TRUE(test::waitUntil([&] { return fixture.feedRequests() == 2; }));
    fixture.settle();
    EXPECT_FALSE(fixture.dialogShown(updateTitle));
}

TEST(AppUpdatePrompt, OffersAlertsOncePerRunToEachUserWhoHasNotTurnedThemOn) {
    QTemporaryDir folder;
    test::FakeAccountLookup lookup;
    lookup.userId = QStringLiteral("teacher-1");
    const test::DeviceAlertsInTest inTest(&lookup, new notify::RecordingDesktopNotifier,
                                          folder.filePath(QStringLiteral("alerts.ini")));
    app::app::DeviceNotificationService& alerts = inTest.alerts;
    test::runTask(alerts.initialize());

    {
        PromptFixture fixture;
        fixture.server.setHandler([](const test::RecordedRequest&) {
            return test::FakeReply{404, {}};
        });
        ASSERT_TRUE(fixture.waitForDialog(alertsTitle));
        EXPECT_TRUE(test::showsText(&fixture.window,
                                    QStringLiteral("Receive school announcements and lesson "
                                                   "reminders on this device.")));
        // The feed waits while the offer is open.
        EXPECT_EQ(fixture.feedRequests(), 0);
        fixture.click(QStringLiteral("Later"));
        ASSERT_TRUE(test::waitUntil([&] { return fixture.feedRequests() == 1; }));

        // Not again in this run for that user...
        fixture.prompt->tick();
        fixture.settle();
        EXPECT_FALSE(fixture.dialogShown(alertsTitle));

        // ...but once for another user, who turns alerts on.
        lookup.userId = QStringLiteral("teacher-2");
        fixture.prompt->tick();
        ASSERT_TRUE(fixture.waitForDialog(alertsTitle));
        fixture.closeWith(QStringLiteral("Allow notifications"), alertsTitle);

        // After the application was paused the first user is asked again.
        lookup.userId = QStringLiteral("teacher-1");
        fixture.prompt->lifecycleChanged(Qt::ApplicationSuspended);
        fixture.prompt->lifecycleChanged(Qt::ApplicationActive);
        ASSERT_TRUE(fixture.waitForDialog(alertsTitle));
        fixture.closeWith(QStringLiteral("Later"), alertsTitle);
    }

    // A new run asks the user who chose Later, never the one who turned alerts on.
    PromptFixture nextRun;
    nextRun.server.setHandler([](const test::RecordedRequest&) {
        return test::FakeReply{404, {}};
    });
    lookup.userId = QStringLiteral("teacher-2");
    ASSERT_TRUE(test::waitUntil([&] { return nextRun.feedRequests() == 1; }));
    EXPECT_FALSE(nextRun.dialogShown(alertsTitle));
    lookup.userId = QStringLiteral("teacher-1");
    nextRun.prompt->tick();
    EXPECT_TRUE(nextRun.waitForDialog(alertsTitle));
    nextRun.closeWith(QStringLiteral("Later"), alertsTitle);
}
