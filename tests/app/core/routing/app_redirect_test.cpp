/*
 * Opens addresses on the router that app::createAppRouter builds and checks where its redirect
 * rules send them. A Setup function first fills a FakeAccountLookup with the session, staff row,
 * portal data or failures of one kind of user, because the rules consult that account while they
 * navigate. The router then opens an address, the test waits until navigation has settled, and the
 * final location is compared with the expected one. The later tests keep one router alive while
 * the session changes beneath it. The router is handed a pointer to the fake, so the account is
 * declared first and outlives it.
 */
#include "app/app_router.h"
#include "platform/router/router.h"
#include "tests/support/fake_account_lookup.h"
#include "tests/support/run_task.h"
#include "tests/support/wait_until.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace velmora;
using router::Location;
using test::FakeAccountLookup;

namespace {

// Expected as the error query value when a signed-in account without portal access is sent to the
// portal login. It must match the application's sentence exactly, since whole locations are
// compared.
const QString pendingPortal = QStringLiteral(
    "Portal access is pending, suspended or unavailable. Contact your school administrator.");

// Builds the staff row the fake account returns. The school is fixed to s1, and only the role and
// the profile status vary between cases.
QJsonObject staffRow(const QString& role, const QJsonValue& status = QJsonValue::Null) {
    QJsonObject row{{QStringLiteral("role"), role},
                    {QStringLiteral("school_id"), QStringLiteral("s1")}};
    // A null status stands for a staff member with no profile at all, so the key holds JSON null
    // and not an object with an empty status. The rows without a status show that such staff still
    // reach their pages.
    row.insert(QStringLiteral("staff_profiles"),
               status.isNull() ? QJsonValue(QJsonValue::Null)
                               : QJsonValue(QJsonObject{{QStringLiteral("status"), status}}));
    return row;
}

using Setup = std::function<void(FakeAccountLookup&)>;

// Leaves the fake as constructed, which the rules treat as nobody being signed in.
Setup signedOut() {
    return [](FakeAccountLookup&) {};
}
// The lambda captures by value because it runs later, from the case table, when the role and
// status parameters no longer exist.
Setup staff(const QString& role, const QJsonValue& status = QJsonValue::Null) {
    return [=](FakeAccountLookup& account) {
        account.userId = QStringLiteral("u1");
        account.staff = staffRow(role, status);
    };
}
// A signed-in user with no staff row. The extra step runs after the user id is set, so it can add
// invitations, portal data or a failing lookup on top; an empty function is skipped, as calling
// one would throw.
Setup newAccount(std::function<void(FakeAccountLookup&)> more = {}) {
    return [=](FakeAccountLookup& account) {
        account.userId = QStringLiteral("u1");
        if (more)
            more(account);
    };
}
Setup portalUser() {
    return newAccount([](FakeAccountLookup& account) {
        account.portalAccess =
            QJsonArray{QJsonObject{{QStringLiteral("school_id"), QStringLiteral("s1")}}};
        // The access row names the school only by its id, s1, and this entry turns it into the
        // code ABC. That is why opening /portal-login?school=abc lands on /portal?school=ABC: the
        // address gets the code looked up, not the one typed.
        account.schoolCodes.insert(QStringLiteral("s1"), QStringLiteral("ABC"));
        account.portalIdentity = true;
    });
}

// One row of the table: who is signed in, the address opened and the full address, query included,
// where the router must come to rest.
struct RuleCase {
    const char* name;
    Setup setup;
    QString open;
    QString lands;
    // False builds the router without an account, so whatever the setup put into the fake has no
    // effect. The not_configured_root row shows this: a school administrator still lands on
    // /login.
    bool configured = true;
};

// Opens one address on a fresh router and returns the settled location. The checks use EXPECT
// because the fatal ASSERT macros only work in functions that return void.
Location landing(bool configured, FakeAccountLookup& account, const QString& open) {
    auto appRouter = app::createAppRouter(configured, configured ? &account : nullptr);
    appRouter->go(open);
    // Redirects depend on asynchronous lookups, so reading the location straight after go() could
    // catch it before the rules have finished.
    EXPECT_TRUE(test::waitUntil([&] { return !appRouter->isNavigating(); }));
    // A failed lookup must end in a redirect such as /account-error, not in a router error, so
    // this has to hold for the failing cases too.
    EXPECT_TRUE(appRouter->lastError().isEmpty()) << appRouter->lastError().toStdString();
    return appRouter->currentLocation();
}

} // namespace

// The claim's refusal of an account whose address is not proven: shown where a parent signs in.
constexpr const char* proveFirst = "Confirm that this email address is yours first: choose \"Set "
                                   "or reset my password\" on the portal's sign-in page.";

TEST(AppRedirect, RuleTable) {
    // The sentence travels inside a query, so the expected address needs its encoded form:
    // "pending, suspended" becomes "pending%2C%20suspended".
    const QString error = QString::fromLatin1(QUrl::toPercentEncoding(pendingPortal));
    const std::vector<RuleCase> cases = {
        {"signed_out_dashboard", signedOut(), "/dashboard", "/login"},
        {"signed_out_manual", signedOut(), "/manual", "/manual"},
        {"signed_out_vote", signedOut(), "/student-vote?election=E", "/student-vote?election=E"},
        {"signed_out_root", signedOut(), "/", "/login"},
        {"signed_out_portal_setup", signedOut(), "/login?portal_setup=1&school=ABC",
         "/reset-password?portal_setup=1&school=ABC"},
        {"signed_out_portal_login_keeps_setup", signedOut(),
         "/portal-login?portal_setup=1&school=ABC", "/portal-login?portal_setup=1&school=ABC"},
        {"signed_out_invitation", signedOut(), "/dashboard?invitation=A&token=B&google=complete",
         "/teacher-invitation?invitation=A&token=B&google=complete"},
        {"signed_out_empty_token", signedOut(),
         "/teacher-invitation?invitation=A&token=", "/teacher-invitation?invitation=A&token="},
        {"not_configured_dashboard", signedOut(), "/dashboard", "/login", false},
        {"not_configured_root", staff("school_admin"), "/", "/login", false},
        {"not_configured_manual", signedOut(), "/manual", "/manual", false},
        {"admin_root", staff("school_admin"), "/", "/dashboard"},
        {"admin_portal_setup", staff("school_admin"), "/login?portal_setup=1&school=ABC",
         "/reset-password?portal_setup=1&school=ABC"},
        {"admin_invitation", staff("school_admin"), "/dashboard?invitation=A&token=B",
         "/teacher-invitation?invitation=A&token=B"},
        {"admin_login", staff("school_admin"), "/login", "/dashboard"},
        {"admin_register", staff("school_admin"), "/register", "/dashboard"},
        {"admin_forgot", staff("school_admin"), "/forgot-password", "/dashboard"},
        {"admin_reset_stays", staff("school_admin"), "/reset-password", "/reset-password"},
        {"admin_school_setup", staff("school_admin"), "/school-setup", "/dashboard"},
        {"admin_account_error", staff("school_admin"), "/account-error", "/dashboard"},
        {"admin_sms", staff("school_admin"), "/sms-management", "/sms-management"},
        {"admin_houses", staff("school_admin"), "/school-houses", "/school-houses"},
        {"admin_fees", staff("school_admin"), "/fees", "/fees"},
        {"admin_on_leave", staff("school_admin", "on_leave"), "/fees", "/fees"},
        {"admin_inactive", staff("school_admin", "inactive"), "/dashboard", "/login"},
        {"teacher_inactive", staff("teacher", "inactive"), "/marks", "/login"},
        {"teacher_fees", staff("teacher"), "/fees", "/teacher-workspace"},
        {"teacher_sms", staff("teacher"), "/sms-management", "/dashboard"},
        {"teacher_houses", staff("teacher"), "/school-houses", "/teacher-workspace"},
        {"teacher_marks", staff("teacher"), "/marks?period=p1", "/marks?period=p1"},
        {"class_teacher_students", staff("class_teacher"), "/students", "/teacher-workspace"},
        {"class_teacher_learners", staff("class_teacher"), "/class-learners", "/class-learners"},
        {"operator_inactive", staff("platform_admin", "inactive"), "/dashboard", "/dashboard"},
        {"operator_students", staff("platform_admin"), "/students", "/dashboard"},
        {"operator_help", staff("platform_admin"), "/help", "/help"},
        {"operator_houses", staff("platform_admin"), "/school-houses", "/dashboard"},
        {"other_role_houses", staff("accountant"), "/school-houses", "/dashboard"},
        {"new_account", newAccount(), "/", "/school-setup"},
        {"new_account_invited", newAccount([](FakeAccountLookup& account) {
             // One open invitation is enough to change the destination: without it a new account
             // is sent to /school-setup, with it to /teacher-invitations.
             account.invitations =
                 QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("i1")}}};
         }),
         "/dashboard", "/teacher-invitations"},
        {"new_account_reset_stays", newAccount(), "/reset-password", "/reset-password"},
        {"portal_user_root", portalUser(), "/", "/portal?school=ABC"},
        {"portal_user_portal_with_school", portalUser(), "/portal?school=XYZ",
         "/portal?school=XYZ"},
        {"portal_user_portal_login", portalUser(), "/portal-login?school=abc",
         "/portal?school=ABC"},
        {"portal_user_school_setup", portalUser(), "/school-setup", "/portal?school=ABC"},
        {"portal_identity_without_access",
         newAccount([](FakeAccountLookup& account) { account.portalIdentity = true; }),
         "/dashboard?school=ABC", "/portal-login?school=ABC&error=" + error},
        {"portal_without_access", newAccount(), "/portal", "/portal-login?error=" + error},
        {"portal_login_without_access", newAccount(), "/portal-login", "/portal-login"},
        {"staff_lookup_fails",
         newAccount([](FakeAccountLookup& account) { account.failStaffRow = true; }), "/dashboard",
         "/account-error"},
        {"invitation_lookup_fails",
         newAccount([](FakeAccountLookup& account) { account.failInvitations = true; }),
         "/students", "/account-error"},
        {"portal_claim_fails",
         newAccount([](FakeAccountLookup& account) { account.failPortalAccess = true; }),
         "/dashboard", "/account-error"},
        {"portal_claim_refused_with_a_sentence", newAccount([](FakeAccountLookup& account) {
             // A refusal that carries a sentence is not handled as a failed lookup. The user goes
             // to the portal login with that sentence as the error, in place of the pending text,
             // and the school from the opened address is kept.
             account.portalClaimRefusal = QString::fromLatin1(proveFirst);
         }),
         "/dashboard?school=ABC",
         "/portal-login?school=ABC&error=" +
             QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(proveFirst)))},
        {"portal_identity_fails",
         newAccount([](FakeAccountLookup& account) { account.failPortalIdentity = true; }),
         "/dashboard", "/account-error"},
        {"school_code_fails", newAccount([](FakeAccountLookup& account) {
             portalUser()(account);
             // Unlike the other failing lookups, this one does not lead to /account-error. Access
             // is already established, so the portal opens without the school code in its address.
             account.failSchoolCode = true;
         }),
         "/portal-login", "/portal"},
    };
    for (const RuleCase& entry : cases) {
        // Adds the row's name to a failure message, since all rows share the same assertion line.
        SCOPED_TRACE(entry.name);
        // A new fake for each row keeps user ids, failure flags and claimed codes from leaking
        // into the next one.
        FakeAccountLookup account;
        entry.setup(account);
        EXPECT_EQ(landing(entry.configured, account, entry.open).toString().toStdString(),
                  entry.lands.toStdString());
    }
}

// Landing pages alone cannot show whether the session was ended, so this test counts the
// sign-outs. An inactive profile ends an administrator's session but leaves a platform_admin
// signed in.
TEST(AppRedirect, InactiveStaffIsSignedOutButTheOperatorIsNot) {
    FakeAccountLookup admin;
    staff("school_admin", "inactive")(admin);
    landing(true, admin, QStringLiteral("/dashboard"));
    // Only a lower bound is checked, so the test does not depend on how often the rules run on the
    // way to /login.
    EXPECT_GE(admin.signOutCount, 1);

    FakeAccountLookup operatorAccount;
    staff("platform_admin", "inactive")(operatorAccount);
    landing(true, operatorAccount, QStringLiteral("/dashboard"));
    EXPECT_EQ(operatorAccount.signOutCount, 0);
}

TEST(AppRedirect, PortalSignInClaimsWithTheSchoolCode) {
    FakeAccountLookup account;
    portalUser()(account);
    landing(true, account, QStringLiteral("/portal-login?school=abc"));
    // Stops the test here when no claim was made, because first() on an empty list is undefined.
    ASSERT_FALSE(account.claimedCodes.isEmpty());
    // The claim receives the code as typed, in lower case, although the final address shows ABC.
    EXPECT_EQ(account.claimedCodes.first(), QStringLiteral("abc"));
}

// Here the moves to /dashboard and back to /login come from sign-in and sign-out events alone,
// with no go() call to trigger them.
TEST(AppRedirect, EveryAuthEventRunsTheRulesAgain) {
    FakeAccountLookup account;
    auto appRouter = app::createAppRouter(true, &account);
    appRouter->start();
    ASSERT_TRUE(test::waitUntil(
        [&] { return appRouter->currentLocation().path == QLatin1String("/login"); }));

    // The staff row is set before signIn() so that the rules run by that event already find it;
    // otherwise the user would look like a new account.
    account.staff = staffRow(QStringLiteral("school_admin"));
    account.signIn(QStringLiteral("u1"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return appRouter->currentLocation().path == QLatin1String("/dashboard"); }));

    appRouter->go(QStringLiteral("/fees"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return appRouter->currentLocation().path == QLatin1String("/fees"); }));
    test::runTask(account.signOut());
    EXPECT_TRUE(test::waitUntil(
        [&] { return appRouter->currentLocation().path == QLatin1String("/login"); }));
}

// After endSession() the router stays where it is for protected addresses instead of redirecting
// to /login, until a public page is opened or the user signs in again.
TEST(AppRedirect, AnEndedSessionHoldsEveryMoveButToAPublicPage) {
    FakeAccountLookup account;
    account.staff = staffRow(QStringLiteral("school_admin"));
    account.userId = QStringLiteral("u1");
    auto appRouter = app::createAppRouter(true, &account);
    // Waits for both conditions. When a move is held back the path already equals the expected
    // one, so checking the path alone would succeed before the router had decided anything.
    const auto settlesAt = [&](const QString& path) {
        return test::waitUntil([&] {
            return !appRouter->isNavigating() && appRouter->currentLocation().path == path;
        });
    };
    appRouter->go(QStringLiteral("/fees"));
    ASSERT_TRUE(settlesAt(QStringLiteral("/fees")));

    account.endSession();
    // The list includes /account-error and the root, so neither an error page nor the start
    // redirect is a way off the held page.
    for (const char* elsewhere : {"/dashboard", "/", "/account-error", "/students"}) {
        appRouter->go(QString::fromLatin1(elsewhere));
        EXPECT_TRUE(settlesAt(QStringLiteral("/fees"))) << elsewhere;
    }
    // Ending the session is not the same as signing out: none of the refused moves may have called
    // signOut().
    EXPECT_EQ(account.signOutCount, 0);

    appRouter->go(QStringLiteral("/manual"));
    EXPECT_TRUE(settlesAt(QStringLiteral("/manual")));
    // The hold applies to the page now shown, so the user stays on /manual and is not returned to
    // /fees, where the session ended.
    appRouter->go(QStringLiteral("/fees"));
    EXPECT_TRUE(settlesAt(QStringLiteral("/manual")));

    // A new sign-in lifts the hold, and the same address that was just refused opens.
    account.signIn(QStringLiteral("u1"));
    appRouter->go(QStringLiteral("/fees"));
    EXPECT_TRUE(settlesAt(QStringLiteral("/fees")));
}
