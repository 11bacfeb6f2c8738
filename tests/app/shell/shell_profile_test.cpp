// The shell against the local backend: the signed-in staff member's profile and school, the
// suspended school, the platform operator, and signing out with the visible button.
#include "app/core/common/value_notifier.h"
#include "app/core/school/admin_service.h"
#include "app/features/platform_admin/platform_admin_home_page.h"
#include "app/shell/app_shell.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "tests/app/shell/shell_harness.h"
#include "tests/support/backend_session.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QJsonObject>
#include <QToolButton>
#include <QUuid>
#include <gtest/gtest.h>

using namespace velmora;
using test::ShellHarness;
using test::TestBackend;

namespace {

// Needs at least one row, since first() must not be called on an empty array. That is why the
// INSERT statements passed to sql() here end in RETURNING id.
QString firstId(const QJsonArray& rows) {
    return rows.first().toObject().value(QStringLiteral("id")).toString();
}

// Inserts a school straight into the table and returns its id. An empty reason is stored as NULL
// through NULLIF, so a school can be suspended without giving one.
QString addSchool(const QString& name, const QString& status = QStringLiteral("active"),
                  const QString& reason = {}) {
    // Id128 gives 32 hex digits without braces or dashes, so the code is "S" plus ten of them in
    // upper case, 11 characters in all. A random code keeps schools of the same name apart: two
    // tests here both add a "Lake School".
    const QString code =
        QStringLiteral("S") + QUuid::createUuid().toString(QUuid::Id128).left(10).toUpper();
    return firstId(TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.schools (name, school_code, platform_status, "
                       "suspension_reason) VALUES ($1, $2, $3, NULLIF($4, '')) RETURNING id"),
        {name, code, status, reason}));
}

// A staff account of the school (none for the platform operator) signed in on the process-wide
// client that the shell reads.
backend::BackendClient& signInAs(const QString& schoolId, const QString& role,
                                 const QString& fullName) {
    // The order matters: the account is created first because its id becomes the key of the
    // school_users row, and that row is in place before the sign-in, so a shell opened afterwards
    // finds the role, name and school. An empty schoolId is stored as NULL.
    const TestBackend& backend = TestBackend::get();
    const QString email = TestBackend::uniqueEmail(role);
    const QString password = QStringLiteral("pass-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString userId = backend.createUser(email, password);
    backend.sql(QStringLiteral("INSERT INTO public.school_users (id, school_id, role, full_name) "
                               "VALUES ($1::uuid, NULLIF($2, '')::uuid, $3, $4) RETURNING id"),
                {userId, schoolId, role, fullName});
    // The returned reference is the same client that signs in below, so a test can watch its
    // session disappear after signing out through the shell.
    backend::BackendClient& client = test::useTestBackend();
    test::runTask(client.auth().signInWithPassword(email, password));
    return client;
}

// Counts the session rows held by the server, independently of what the client believes. The count
// query yields one row even when nothing matches, so first() is valid at zero; the cast to int
// keeps the value a plain JSON number for toInt().
int sessionsOf(const QString& userId) {
    return TestBackend::get()
        .sql(QStringLiteral("SELECT count(*)::int AS n FROM auth.sessions "
                            "WHERE user_id = $1::uuid"),
             {userId})
        .first()
        .toObject()
        .value(QStringLiteral("n"))
        .toInt();
}

} // namespace

TEST(ShellProfile, LoadsTheStaffMemberAndSchoolAndSignsOutFromTheSidebar) {
    const QString school = addSchool(QStringLiteral("Ridge School"));
    backend::BackendClient& client =
        signInAs(school, QStringLiteral("school_admin"), QStringLiteral("Ama Mensah"));
    // Taken before signing out, because currentSession() is empty afterwards and the server's rows
    // still have to be counted for this user.
    const QString userId = client.auth().currentSession()->user.id;
    ShellHarness harness;
    app::AppShell* shell = harness.open(QStringLiteral("/marks"));

    EXPECT_EQ(shell->role(), QStringLiteral("school_admin"));
    EXPECT_EQ(shell->fullName(), QStringLiteral("Ama Mensah"));
    // The profile is read from a static notifier rather than from the shell, which checks that
    // opening the shell also published the school to the rest of the application.
    const QJsonObject published =
        app::school::AdminService::schoolProfileNotifier().value().toJsonObject();
    EXPECT_EQ(published.value("id").toString(), school);
    EXPECT_EQ(published.value("platform_status").toString(), QStringLiteral("active"));
    EXPECT_EQ(test::shellTitle(shell), QStringLiteral("Marks entry"));
    // The school's name has to appear in at least two places of the shell, so finding it once is
    // not enough.
    EXPECT_GE(test::findWidgetsByText(shell, QStringLiteral("Ridge School")).size(), 2);
    EXPECT_TRUE(test::showsText(shell, QStringLiteral("Ama Mensah")));
    // The full menu of a school_admin. Adding or removing an entry for this role changes this
    // number; the teacher's menu below is counted separately.
    EXPECT_EQ(
        test::visibleMenu(test::visibleChild(shell, QStringLiteral("shellNavigation"))).size(), 39);

    // The starting point of one session gives the later zero its meaning: without it, a count that
    // never found the session would pass too.
    ASSERT_EQ(sessionsOf(userId), 1);
    // The search is limited to the navigation, so the click cannot land on another "Sign out"
    // elsewhere in the shell.
    ASSERT_TRUE(test::clickText(test::visibleChild(shell, QStringLiteral("shellNavigation")),
                                QStringLiteral("Sign out")));
    // Leaving for /login happens some time after the click, so it is waited for before the client
    // and the server are checked.
    EXPECT_TRUE(test::waitUntil([&] { return harness.currentPath() == "/login"; }));
    EXPECT_FALSE(client.auth().currentSession().has_value());
    EXPECT_EQ(sessionsOf(userId), 0);
}

TEST(ShellProfile, TeacherOnANarrowWindowSignsOutFromTheTopBar) {
    const QString school = addSchool(QStringLiteral("Brook School"));
    backend::BackendClient& client =
        signInAs(school, QStringLiteral("teacher"), QStringLiteral("Kofi Boateng"));
    // The narrow width puts the menu in a drawer behind the "Open menu" button instead of a
    // standing sidebar.
    ShellHarness harness(900);
    app::AppShell* shell = harness.open(QStringLiteral("/dashboard"));
    EXPECT_EQ(test::shellTitle(shell), QStringLiteral("Teacher workspace"));
    test::buttonWithTooltip(shell, QStringLiteral("Open menu"))->click();
    QWidget* drawer = test::visibleChild(shell, QStringLiteral("shellDrawer"));
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(test::showsText(drawer, QStringLiteral("Brook School")));
    EXPECT_EQ(test::visibleMenu(drawer).size(), 16);
    // Closed first, so that the sign-out below is made from the top bar with no drawer over it.
    drawer->close();

    // Found by its tooltip, unlike the sidebar's entry, which is found by its text.
    QToolButton* signOut = test::buttonWithTooltip(shell, QStringLiteral("Sign out"));
    ASSERT_NE(signOut, nullptr);
    signOut->click();
    EXPECT_TRUE(test::waitUntil([&] { return harness.currentPath() == "/login"; }));
    EXPECT_FALSE(client.auth().currentSession().has_value());
}

TEST(ShellProfile, SuspendedSchoolStaffSeeOnlyTheSuspendedPage) {
    const QString school = addSchool(QStringLiteral("Lake School"), QStringLiteral("suspended"),
                                     QStringLiteral("Licence expired"));
    signInAs(school, QStringLiteral("school_admin"), QStringLiteral("Esi Owusu"));
    ShellHarness harness;
    app::AppShell* shell = harness.open(QStringLiteral("/dashboard"));
    // The school was suspended before the sign-in, so this page must already be there once the
    // shell has opened on an ordinary route.
    QWidget* page = test::visibleChild(shell, QStringLiteral("suspendedSchoolPage"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(test::showsText(page, QStringLiteral("Lake School")));
    EXPECT_TRUE(test::showsText(page, QStringLiteral("Reason: Licence expired")));
    // The navigation must not be visible, which leaves the staff member no way from here into the
    // workspace.
    EXPECT_EQ(test::visibleChild(shell, QStringLiteral("shellNavigation")), nullptr);
}

TEST(ShellProfile, PlatformOperatorIsNeverSuspendedAndGetsTheConsoleOnTheDashboard) {
    // The operator is deliberately attached to a suspended school: the missing suspended page must
    // then come from the role, not from having no school.
    const QString school = addSchool(QStringLiteral("Lake School"), QStringLiteral("suspended"));
    signInAs(school, QStringLiteral("platform_admin"), QStringLiteral("Operator"));
    ShellHarness harness;
    app::AppShell* shell = harness.open(QStringLiteral("/dashboard"));
    EXPECT_EQ(test::visibleChild(shell, QStringLiteral("suspendedSchoolPage")), nullptr);
    QWidget* navigation = test::visibleChild(shell, QStringLiteral("shellNavigation"));
    ASSERT_NE(navigation, nullptr);
    EXPECT_TRUE(test::showsText(navigation, QStringLiteral("Velmora Platform")));
    EXPECT_EQ(test::highlightedEntry(navigation), QStringLiteral("Platform Home"));
    // findChild() also returns hidden widgets, so visibility is checked separately below.
    auto* console = shell->findChild<app::PlatformAdminHomePage*>();
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(console->isVisible());
    // The route's own page must not show through: on the dashboard the console takes its place.
    EXPECT_FALSE(test::showsText(shell, QStringLiteral("Page /dashboard")));

    // Navigates within the same shell, so the pointer obtained above is still the one examined.
    harness.open(QStringLiteral("/notifications"));
    EXPECT_TRUE(test::showsText(shell, QStringLiteral("Page /notifications")));
    // Looked up again because the earlier pointer may dangle if the console was destroyed on
    // leaving. Both outcomes are accepted, gone or merely hidden.
    console = shell->findChild<app::PlatformAdminHomePage*>();
    EXPECT_TRUE(!console || !console->isVisible());
}
