/*
 * Builds the application's router around a fake account lookup and drives it through real page
 * widgets in a shown window. The fixture starts each test as a signed-in school administrator; a
 * test then calls open(), which navigates, waits for the router to settle and looks the page up in
 * the widget tree. The tests check the declared paths, what pages read from the query string, the
 * titles on screen and the way back from a failed account lookup. They steer the outcome by
 * changing the shared fake account before they navigate or retry.
 */
#include "app/app_router.h"
#include "app/features/auth/reset_password_page.h"
#include "app/features/auth/teacher_invitation_page.h"
#include "app/features/elections/student_vote_page.h"
#include "app/features/help/help_manual_page.h"
#include "app/features/marks/marks_page.h"
#include "app/features/portal/portal_dashboard_page.h"
#include "app/features/portal/portal_login_page.h"
#include "app/features/results/results_page.h"
#include "app/shell/app_shell.h"
#include "platform/router/router.h"
#include "tests/support/fake_account_lookup.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velmora;
using router::Location;

namespace {

class AppRouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The account is filled in before the router gets its address, so the first navigation
        // already sees a signed-in administrator.
        account.userId = QStringLiteral("u1");
        account.staff = QJsonObject{{QStringLiteral("role"), QStringLiteral("school_admin")}};
        appRouter = app::createAppRouter(true, &account);
        window.resize(1100, 700);
        auto* layout = new QVBoxLayout(&window);
        // Adding the view to the layout makes the window its Qt parent, so the pages live inside a
        // window of fixed starting size.
        layout->addWidget(appRouter->view());
        window.show();
    }

    // Starts a navigation, waits until the router reports that it has finished, then returns the
    // first descendant of the given type. The result is null if no such widget exists, so a caller
    // that uses it directly relies on the page having been built. With QWidget as the type any
    // descendant matches; such calls serve just to navigate.
    template <typename Page> Page* open(const QString& location) {
        appRouter->go(location);
        EXPECT_TRUE(test::waitUntil([&] { return !appRouter->isNavigating(); }));
        return appRouter->view()->findChild<Page*>();
    }

    // The router keeps a pointer to this account. Members are destroyed in reverse order, so
    // appRouter goes first, while the account and the window are still alive. Keep it declared
    // last.
    test::FakeAccountLookup account;
    QWidget window;
    std::unique_ptr<router::Router> appRouter;
};

} // namespace

TEST_F(AppRouterTest, DeclaresTheTopLevelAndWorkspaceRoutes) {
    // List equality includes the order, so a route that is added, removed or moved in the router
    // needs the same change here.
    EXPECT_EQ(
        appRouter->topLevelPaths(),
        QStringList({"/student-vote", "/account-error", "/", "/login", "/school-setup",
                     "/teacher-invitations", "/register", "/forgot-password", "/reset-password",
                     "/teacher-invitation", "/manual", "/portal-login", "/portal"}));
    // The workspace paths are compared in order too, separately from the top-level ones.
    EXPECT_EQ(appRouter->shellPaths(), QStringList({"/about",
                                                    "/dashboard",
                                                    "/admissions",
                                                    "/students",
                                                    "/class-learners",
                                                    "/teachers",
                                                    "/staff",
                                                    "/classes",
                                                    "/subjects",
                                                    "/teacher-workspace",
                                                    "/assignments",
                                                    "/assessments",
                                                    "/mocks",
                                                    "/elections",
                                                    "/school-houses",
                                                    "/question-bank",
                                                    "/ai-question-generator",
                                                    "/exams",
                                                    "/exam-schedule",
                                                    "/marks",
                                                    "/results",
                                                    "/term-finalization",
                                                    "/attendance",
                                                    "/ges-statistics",
                                                    "/reports",
                                                    "/report-card",
                                                    "/analytics",
                                                    "/timetable",
                                                    "/notifications",
                                                    "/sms-management",
                                                    "/communications",
                                                    "/fees",
                                                    "/fee-statements",
                                                    "/payroll",
                                                    "/library",
                                                    "/portal-access",
                                                    "/promotion",
                                                    "/settings",
                                                    "/admin",
                                                    "/help"}));
}

TEST_F(AppRouterTest, BuildsPagesFromTheQuery) {
    EXPECT_EQ(open<app::MarksPage>(QStringLiteral("/marks?period=p1"))->periodId(),
              QStringLiteral("p1"));
    // Without a period in the query the page holds no value at all, not an empty string. Going to
    // the same path with period=p2 must then show the new value and not the earlier state.
    EXPECT_FALSE(open<app::ResultsPage>(QStringLiteral("/results"))->periodId().has_value());
    EXPECT_EQ(open<app::ResultsPage>(QStringLiteral("/results?period=p2"))->periodId(),
              QStringLiteral("p2"));
    // One page class serves two routes. Under /help it sits inside the application shell and is
    // not the public view; under /manual it is public, and the shell must be gone from the widget
    // tree.
    EXPECT_FALSE(open<app::HelpManualPage>(QStringLiteral("/help"))->publicView());
    EXPECT_NE(appRouter->view()->findChild<app::AppShell*>(), nullptr);
    EXPECT_TRUE(open<app::HelpManualPage>(QStringLiteral("/manual"))->publicView());
    EXPECT_EQ(appRouter->view()->findChild<app::AppShell*>(), nullptr);

    // A school code alone is ignored: it counts as a portal school code when portal_setup=1 comes
    // with it, as in the second address.
    EXPECT_FALSE(open<app::ResetPasswordPage>(QStringLiteral("/reset-password?school=ABC"))
                     ->portalSchoolCode()
                     .has_value());
    EXPECT_EQ(
        open<app::ResetPasswordPage>(QStringLiteral("/reset-password?portal_setup=1&school=ABC"))
            ->portalSchoolCode(),
        QStringLiteral("ABC"));

    auto* invitation = open<app::TeacherInvitationPage>(
        QStringLiteral("/teacher-invitation?invitation=I&token=T"));
    EXPECT_EQ(invitation->invitationId(), QStringLiteral("I"));
    EXPECT_EQ(invitation->token(), QStringLiteral("T"));

    auto* vote = open<app::StudentVotePage>(QStringLiteral("/student-vote?station=S"));
    // The address names no election, so the page gets an empty id and still takes the station.
    // QString() compares equal to an empty string, null or not.
    EXPECT_EQ(vote->electionId(), QString());
    EXPECT_EQ(vote->stationKey(), QStringLiteral("S"));

    // Clearing the user id makes the fake account signed out for the portal login page; the pages
    // above were opened as u1.
    account.userId.clear();
    auto* portalLogin =
        open<app::PortalLoginPage>(QStringLiteral("/portal-login?error=E&school=ABC"));
    EXPECT_EQ(portalLogin->error(), QStringLiteral("E"));
    EXPECT_EQ(portalLogin->schoolCode(), QStringLiteral("ABC"));
}

TEST_F(AppRouterTest, PagesShowTheirTitles) {
    open<QWidget>(QStringLiteral("/fees"));
    EXPECT_TRUE(test::showsText(appRouter->view(), QStringLiteral("Fees & Finance")));
    open<QWidget>(QStringLiteral("/exam-schedule"));
    EXPECT_TRUE(test::showsText(appRouter->view(), QStringLiteral("Examination Schedule")));
}

TEST_F(AppRouterTest, AccountErrorPageRetriesThroughTheDashboard) {
    // With the staff lookup failing, a request for the dashboard must end on the error page. The
    // path is asserted because the rest of the test needs that page on screen.
    account.failStaffRow = true;
    open<QWidget>(QStringLiteral("/dashboard"));
    ASSERT_EQ(appRouter->currentLocation().path, QStringLiteral("/account-error"));
    EXPECT_TRUE(test::showsText(appRouter->view(), QStringLiteral("Could not load your account")));
    EXPECT_TRUE(test::showsText(
        appRouter->view(),
        QStringLiteral("Your school profile could not be checked. Retry without registering "
                       "another school.")));
    // The fault is lifted before the click, so that the retried lookup can succeed and lead on to
    // the dashboard.
    account.failStaffRow = false;
    ASSERT_TRUE(test::clickText(appRouter->view(), QStringLiteral("Retry account lookup")));
    // Waiting for the path itself also covers a navigation that has not yet begun when the click
    // returns.
    EXPECT_TRUE(test::waitUntil(
        [&] { return appRouter->currentLocation().path == QLatin1String("/dashboard"); }));
}
