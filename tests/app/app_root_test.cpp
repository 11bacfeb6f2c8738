/*
 * Runs the whole App over a fake link source, notifier and account, and judges it mostly by the
 * address its router ends at. A test sets its fakes first, then calls launch(), then acts on the
 * running App. The link service is reset around each test, but the alert service is one instance
 * for the process and carries its state from test to test, so the order of the first tests
 * matters.
 */
#include "app/app_root.h"
#include "app/core/app/device_notification_service.h"
#include "app/core/app/recovery_link_service.h"
#include "app/widgets/app_update_prompt.h"
#include "app/widgets/splash_screen.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/router/router.h"
#include "tests/app/core/app/fake_deep_link_source.h"
#include "tests/support/fake_account_lookup.h"
#include "tests/support/run_task.h"
#include "tests/support/wait_until.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;
using app::App;
using app::app::DeviceNotificationService;
using app::app::RecoveryLinkService;

namespace {

QUrl appLink(const QString& query) {
    return QUrl(QStringLiteral("io.supabase.velmora://login-callback/?") + query);
}

class AppRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecoveryLinkService::reset();
        links = new test::FakeDeepLinkSource;
        // The unique_ptr takes over the object while `links` keeps pointing at it, so the factory
        // may be called only once per test: a second call would give it two owners.
        RecoveryLinkService::setLinksFactory(
            [this] { return std::unique_ptr<app::app::DeepLinkSource>(links); });
        notifier = new notify::RecordingDesktopNotifier;
        DeviceNotificationService::instance().setNotifier(notifier);
    }
    void TearDown() override {
        // The App goes before the link service it was launched with is reset.
        root.reset();
        RecoveryLinkService::reset();
        // The factory set in SetUp captures this fixture, which is about to be destroyed.
        RecoveryLinkService::setLinksFactory({});
    }

    // The link service is started before the App is built, so a launch link must be set on the
    // fake before this call, as must an account that should be signed in from the start.
    void launch(bool configured = true) {
        test::runTask(RecoveryLinkService::initialize());
        root = std::make_unique<App>(configured, &account);
        root->resize(1100, 700);
        root->show();
    }
    QString location() const { return root->router()->currentLocation().toString(); }
    // Navigation may finish later, so this polls until the whole address matches, query and its
    // order included. A miss is reported with the address actually reached, and the test goes on.
    bool reaches(const QString& expected) {
        const bool reached = test::waitUntil([&] { return location() == expected; });
        EXPECT_TRUE(reached) << "at " << location().toStdString() << ", expected "
                             << expected.toStdString();
        return reached;
    }

    test::FakeDeepLinkSource* links = nullptr;
    notify::RecordingDesktopNotifier* notifier = nullptr;
    // Declared before `root`, which holds its address, so that it outlives the App.
    test::FakeAccountLookup account;
    std::unique_ptr<App> root;
};

} // namespace

// First of its kind: the alert service starts once per process.
TEST_F(AppRootTest, FailingAlertStartLeavesTheStatusText) {
    DeviceNotificationService& alerts = DeviceNotificationService::instance();
    // Holds only while no earlier test in the process has started the service.
    ASSERT_FALSE(alerts.isInitialized());
    EXPECT_EQ(alerts.status().value().toString(), QStringLiteral("Device alerts are off."));
    // Set before launch(), because launching is what starts the alerts.
    notifier->failInitialize = true;
    launch();
    EXPECT_TRUE(test::waitUntil([&] {
        return alerts.status().value().toString() ==
               DeviceNotificationService::initializeFailedText();
    }));
    EXPECT_FALSE(alerts.isInitialized());
}

TEST_F(AppRootTest, AlertTapsReachTheRootOnceStarted) {
    DeviceNotificationService& alerts = DeviceNotificationService::instance();
    // The counter belongs to the process-wide service, so the test compares it with its earlier
    // value, not with a fixed number.
    const int changesBefore = alerts.changes().value().toInt();
    account.userId = QStringLiteral("u1");
    account.staff = QJsonObject{{QStringLiteral("role"), QStringLiteral("teacher")}};
    launch();
    ASSERT_TRUE(test::waitUntil([&] { return alerts.isInitialized(); }));
    EXPECT_GT(alerts.changes().value().toInt(), changesBefore);
    reaches(QStringLiteral("/dashboard"));
    // The tap enters at the notifier, not at handleTap(), so this covers the connection between
    // the two as well.
    notifier->tap(QStringLiteral("lesson-reminder"));
    reaches(QStringLiteral("/timetable"));
}

TEST_F(AppRootTest, LaunchInvitationLinkOpensTheInvitationPage) {
    links->launch = appLink(QStringLiteral("invitation=A&token=B"));
    launch();
    // The App has already taken the route when launch() returns, so it cannot be opened a second
    // time.
    EXPECT_FALSE(RecoveryLinkService::pendingRoute().has_value());
    reaches(QStringLiteral("/teacher-invitation?invitation=A&token=B"));
}

TEST_F(AppRootTest, LaunchRecoveryLinkOpensResetUntilComplete) {
    links->launch = appLink(QStringLiteral("recover=1&portal_setup=1&school=ABC"));
    launch();
    // "recover=1" only selects the page and is left out of its address; the other two values are
    // carried over.
    reaches(QStringLiteral("/reset-password?portal_setup=1&school=ABC"));

    // Leaving the page does not end the recovery: the next recovery event brings back the same
    // address, with the link's query.
    root->router()->go(QStringLiteral("/login"));
    reaches(QStringLiteral("/login"));
    emit account.authStateChanged(app::AuthEvent::PasswordRecovery);
    reaches(QStringLiteral("/reset-password?portal_setup=1&school=ABC"));

    // Once complete, the link's query is forgotten, so the same event now opens the bare page.
    RecoveryLinkService::complete();
    root->router()->go(QStringLiteral("/login"));
    reaches(QStringLiteral("/login"));
    emit account.authStateChanged(app::AuthEvent::PasswordRecovery);
    reaches(QStringLiteral("/reset-password"));
}

TEST_F(AppRootTest, RecoveryEventWithoutLinkKeepsThePortalSetupQuery) {
    launch();
    // With no link, the query comes from the page open at the time of the event: portal_setup and
    // school are kept, error=x is dropped.
    root->router()->go(QStringLiteral("/portal-login?portal_setup=1&school=ABC&error=x"));
    reaches(QStringLiteral("/portal-login?portal_setup=1&school=ABC&error=x"));
    emit account.authStateChanged(app::AuthEvent::PasswordRecovery);
    reaches(QStringLiteral("/reset-password?portal_setup=1&school=ABC"));

    // The login page has no such query, and nothing is left over from the event before.
    root->router()->go(QStringLiteral("/login"));
    reaches(QStringLiteral("/login"));
    emit account.authStateChanged(app::AuthEvent::PasswordRecovery);
    reaches(QStringLiteral("/reset-password"));
}

TEST_F(AppRootTest, LinksArrivingLaterAreApplied) {
    launch();
    reaches(QStringLiteral("/login"));
    links->deliver(appLink(QStringLiteral("invitation=X&token=Y&google=complete")));
    reaches(QStringLiteral("/teacher-invitation?invitation=X&token=Y&google=complete"));
    // A link that arrives while the App runs is used up at once too, with nothing left pending.
    EXPECT_FALSE(RecoveryLinkService::pendingRoute().has_value());
}

TEST_F(AppRootTest, AlertTapsOpenTheirPages) {
    DeviceNotificationService& alerts = DeviceNotificationService::instance();
    // Signed in but with no staff record, so the App opens the school setup.
    account.userId = QStringLiteral("parent");
    launch();
    reaches(QStringLiteral("/school-setup"));
    alerts.handleTap(QStringLiteral("school-update"));
    reaches(QStringLiteral(
        "/portal-login?error=Portal%20access%20is%20pending%2C%20suspended%20or%20unavailable."
        "%20Contact%20your%20school%20administrator."));

    // The record changes without any sign-in event, yet the same tap now leads elsewhere: the
    // account is asked again at each such tap.
    account.staff = QJsonObject{{QStringLiteral("role"), QStringLiteral("teacher")}};
    alerts.handleTap(QStringLiteral("school-update"));
    reaches(QStringLiteral("/notifications"));

    alerts.handleTap(QStringLiteral("lesson-reminder"));
    reaches(QStringLiteral("/timetable"));
}

TEST_F(AppRootTest, NoticeTapWithFailingLookupOpensTheDashboard) {
    account.userId = QStringLiteral("u1");
    account.staff = QJsonObject{{QStringLiteral("role"), QStringLiteral("school_admin")}};
    launch();
    reaches(QStringLiteral("/dashboard"));
    // Moves away from the dashboard first; otherwise the last check would pass even if the tap did
    // nothing.
    root->router()->go(QStringLiteral("/fees"));
    reaches(QStringLiteral("/fees"));
    // Fails only from here on, since the launch above needed the lookup to reach the dashboard.
    account.failStaffCheck = true;
    DeviceNotificationService::instance().handleTap(QStringLiteral("school-update"));
    reaches(QStringLiteral("/dashboard"));
}

TEST_F(AppRootTest, LessonReminderAfterSignOutDoesNothing) {
    account.userId = QStringLiteral("u1");
    account.staff = QJsonObject{{QStringLiteral("role"), QStringLiteral("teacher")}};
    launch();
    reaches(QStringLiteral("/dashboard"));
    test::runTask(account.signOut());
    reaches(QStringLiteral("/login"));
    DeviceNotificationService::instance().onLessonReminderTap();
    // An address that should stay as it is gives nothing to wait for, so a wrong navigation gets
    // 50 ms to show itself.
    QTest::qWait(50);
    EXPECT_EQ(location(), QStringLiteral("/login"));
}

TEST_F(AppRootTest, SplashGatesTheUpdatePrompt) {
    QElapsedTimer clock;
    // Started before the launch, so the time measured covers the whole splash and cannot come out
    // shorter than it.
    clock.start();
    launch();
    EXPECT_TRUE(root->splashShown());
    EXPECT_FALSE(root->updatePrompt()->isPromptEnabled());
    EXPECT_FALSE(root->updatePrompt()->mayPrompt());
    ASSERT_TRUE(test::waitUntil([&] { return !root->splashShown(); }));
    EXPECT_GE(clock.elapsed(), app::VelmoraSplashScreen::finishMs);
    EXPECT_TRUE(root->updatePrompt()->isPromptEnabled());
    reaches(QStringLiteral("/login"));
    // The end of the splash enables the prompt, but the page must allow it too, and the login page
    // does not.
    EXPECT_FALSE(root->updatePrompt()->mayPrompt());

    account.userId = QStringLiteral("u1");
    account.staff = QJsonObject{{QStringLiteral("role"), QStringLiteral("school_admin")}};
    // The fake's fields alone tell the App nothing; this signal makes it look at the account
    // again.
    emit account.authStateChanged(app::AuthEvent::SignedIn);
    reaches(QStringLiteral("/dashboard"));
    EXPECT_TRUE(root->updatePrompt()->mayPrompt());
}

TEST_F(AppRootTest, EntryPathsNeverPrompt) {
    // Needs no launch, as the rule depends on the path alone. "/portal-login" is refused here
    // while "/portal" is allowed below, so the two must not be matched by a shared beginning.
    for (const char* path : {"/student-vote", "/", "/login", "/portal-login", "/teacher-invitation",
                             "/teacher-invitations", "/reset-password", "/forgot-password",
                             "/register", "/school-setup"})
        EXPECT_FALSE(App::promptAllowedOn(QString::fromLatin1(path))) << path;
    for (const char* path : {"/dashboard", "/portal", "/manual", "/fees"})
        EXPECT_TRUE(App::promptAllowedOn(QString::fromLatin1(path))) << path;
}

TEST_F(AppRootTest, WithoutBackendOnlyPublicPagesAndNoPrompt) {
    // The same link opens the invitation page when a backend is configured; here it must end at
    // the login page.
    links->launch = appLink(QStringLiteral("invitation=A&token=B"));
    launch(false);
    reaches(QStringLiteral("/login"));
    // The prompt is disabled during the splash in any case, so the check below means something
    // only after it.
    ASSERT_TRUE(test::waitUntil([&] { return !root->splashShown(); }));
    EXPECT_FALSE(root->updatePrompt()->isPromptEnabled());
    root->router()->go(QStringLiteral("/dashboard"));
    reaches(QStringLiteral("/login"));
}
