// The route table: every route builds a page that shows the route's title, paths are unique,
// every menu entry has an icon of the theme, and each role's menu is drawn with the labels of
// role_menus.h, in that order, each beside its icon.
#include "app/routes.h"
#include "app/shell/app_shell_navigation.h"
#include "app/theme/app_resources.h"
#include "app/theme/icons.h"
#include "tests/app/shell/role_menus.h"
#include "tests/app/shell/shell_harness.h"
#include "tests/support/widget_finder.h"

#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

using namespace velmora;
using app::AppRoute;

// Takes each route from the table itself, so a new route is covered without a change here. The
// title only has to appear somewhere on the page; its place is checked by the next test.
TEST(Routes, EveryRouteBuildsAPageThatShowsItsTitle) {
    app::initResources();
    QSet<QString> seen;
    for (const AppRoute& route : app::appRoutes()) {
        const QString path(route.path);
        SCOPED_TRACE(path.toStdString());
        // Checked before the insert, otherwise every path would count as declared twice.
        EXPECT_FALSE(seen.contains(path)) << "declared twice";
        seen.insert(path);
        ASSERT_FALSE(route.title.isEmpty());
        // The test owns the page, which has no parent, and destroys it before the next route is
        // built.
        std::unique_ptr<QWidget> page(app::buildPage(router::Location(path)));
        ASSERT_NE(page, nullptr);
        page->resize(1100, 760);
        page->show();
        EXPECT_FALSE(test::findWidgetsByText(page.get(), route.title).isEmpty())
            << "the page does not show " << route.title.toStdString();
    }
    // An unknown path gives null instead of some default page.
    EXPECT_EQ(app::buildPage(router::Location(QStringLiteral("/no-such-page"))), nullptr);
}

// Each page's title as its screen is known by, drawn first on the page unless something stands
// above it (the menu may name it shorter: "Payroll" opens "Payroll & Salary Management").
TEST(Routes, EachPageDrawsTheTitleItsScreenIsKnownBy) {
    app::initResources();
    // Written out by hand instead of read from the route table, so a title changed there by
    // mistake is noticed. An entry that leaves out the third value keeps first as true and must
    // draw its title before any other text.
    const struct {
        const char* path;
        const char* title;
        bool first = true;
    } titles[] = {
        {"/login", "Welcome back"},
        {"/register", "Create administrator account", false}, // beside the welcome panel
        {"/forgot-password", "Reset your password"},
        {"/reset-password", "Choose a new password"},
        {"/school-setup", "Set up your school"},
        {"/teacher-invitations", "Your school invitation"},
        {"/account-error", "Could not load your account"},
        {"/student-vote", "Student election"},
        {"/portal-login", "Parent & Learner Portal"},
        {"/portal", "Parent & Learner Portal"},
        {"/help", "Help & User Manual", false}, // under the links to the website
        {"/about", "About Velmora"},
        {"/admissions", "Admissions"},
        {"/students", "Students"},
        {"/class-learners", "My class learners"},
        {"/teachers", "Teachers"},
        {"/staff", "Staff & HR"},
        {"/classes", "Classes & Academic Structure"},
        {"/subjects", "Subject Catalogue"},
        {"/assignments", "Teacher assignments"},
        {"/assessments", "Assessments"},
        {"/marks", "Marks Entry"},
        {"/results", "Results"},
        {"/reports", "Reports"},
        {"/report-card", "Report Cards"},
        {"/term-finalization", "Term Finalization"},
        {"/promotion", "Student Promotion"},
        {"/analytics", "Analytics"},
        {"/exams", "Examination Papers"},
        {"/exam-schedule", "Examination Schedule"},
        {"/ai-question-generator", "AI Question Generator"},
        {"/question-bank", "Question Bank Review"},
        {"/mocks", "Basic 9 Mock Examinations"},
        {"/timetable", "Timetable"},
        {"/attendance", "Attendance"},
        {"/communications", "School Communications"},
        {"/library", "School Library"},
        {"/sms-management", "SMS Management"},
        {"/notifications", "Notifications"},
        {"/fees", "Fees & Finance"},
        {"/fee-statements", "Fee Statements & Receipts"},
        {"/payroll", "Payroll & Salary Management"},
        {"/portal-access", "Parent & Learner Access"},
        {"/elections", "Student elections"},
        {"/school-houses", "School Houses"},
        {"/ges-statistics", "GES Reports & Statistics"},
        {"/settings", "School Setup"},
        {"/admin", "Administration"},
    };
    for (const auto& [path, title, first] : titles) {
        SCOPED_TRACE(path);
        std::unique_ptr<QWidget> page(app::buildPage(router::Location(QString::fromLatin1(path))));
        ASSERT_NE(page, nullptr);
        page->resize(1366, 760);
        page->show();
        // The position in this list is what the check uses, so the page is sized and shown before
        // its texts are collected.
        const QStringList drawn = test::drawnTexts(page.get());
        const qsizetype at = drawn.indexOf(QString::fromUtf8(title));
        // indexOf gives -1 for a title that is not drawn, which fails in both cases. A title found
        // at 2 passes for "/help", where first is false, but fails for "/students", where it must
        // be at 0.
        EXPECT_TRUE(first ? at == 0 : at >= 0)
            << title << " drawn at " << at << " in: " << drawn.mid(0, 4).join(" | ").toStdString();
    }
}

// Splits the routes in two: those outside the workspace must have no menu label, and their icon is
// not looked at; those inside need a label and an icon the theme knows.
TEST(Routes, MenuEntriesHaveALabelASectionOrNoneAndAnIconOfTheTheme) {
    for (const AppRoute& route : app::appRoutes()) {
        SCOPED_TRACE(QString(route.path).toStdString());
        if (!route.inWorkspace()) {
            EXPECT_TRUE(route.menuLabel.isEmpty());
            // Skips the checks below, which would fail for a route that has no menu entry.
            continue;
        }
        EXPECT_FALSE(route.menuLabel.isEmpty());
        EXPECT_TRUE(app::theme::hasIcon(route.icon)) << route.icon.toStdString();
    }
}

// Builds the navigation on its own from a role and its menu, without a window or a sign-in, and
// compares what is drawn with the expected labels.
TEST(Routes, EachRolesMenuIsDrawnWithItsLabelsInOrderEachBesideItsIcon) {
    const QStringList schoolAdmin = test::schoolAdminMenu;
    // Derived from the administrator's menu, so an entry added there is expected for these roles
    // too unless it is left out here.
    const QStringList otherRoles = test::without(schoolAdmin, {"SMS Management", "School Houses"});
    // Both teacher roles share one menu. The empty role stands for an account without a role and
    // must get the same menu as the bursar, neither an empty one nor the administrator's.
    const QList<std::pair<const char*, QStringList>> cases = {
        {"platform_admin", test::platformMenu},
        {"teacher", test::teacherMenu},
        {"class_teacher", test::teacherMenu},
        {"school_admin", schoolAdmin},
        {"bursar", otherRoles},
        {"", otherRoles},
    };
    for (const auto& [role, expected] : cases) {
        SCOPED_TRACE(role);
        app::ShellNavigationState state;
        state.role = QString::fromLatin1(role);
        // The menu comes from the same role as the state, so the case tests the choice of entries
        // as well as their drawing.
        state.menu = app::shellMenuFor(state.role);
        app::AppShellNavigation navigation(state);
        // Far taller than a usual window, to give a long menu room for its entries.
        navigation.resize(268, 2400);
        navigation.show();
        // Compares the lists as a whole, so a missing, extra or misplaced entry fails.
        EXPECT_EQ(test::visibleMenu(&navigation), expected);
        // Goes through every button in the navigation, so one that is not a menu entry would need
        // an icon too.
        for (QPushButton* entry : navigation.findChildren<QPushButton*>())
            EXPECT_FALSE(entry->icon().isNull()) << test::visibleText(entry).toStdString();
    }
}
