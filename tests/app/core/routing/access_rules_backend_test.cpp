/*
 * Checks on a real local backend where the app's router sends each kind of account, and which
 * staff rows the backend lets an account read or change. An Account creates a user and a school,
 * is given its role, invitation or portal rows, and then signs in with its own client. The landing
 * helper opens a path through a new router, waits for the redirects to finish and returns the
 * final location. The rule table compares that location with the expected one, while the last two
 * tests query the backend directly without a router.
 */
#include "app/app_router.h"
#include "app/core/routing/backend_account_lookup.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"
#include "platform/router/router.h"
#include "platform/storage/secure_store.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"

#include <QJsonArray>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>

using namespace velmora;
using test::TestBackend;

namespace {

const QString password = QStringLiteral("Correct-horse-7");

// One signed-in account on the local backend with its own school rows.
class Account {
public:
    // The client is built before this body runs, but it has no session until signIn() is called.
    // The user must be created before the school, because the school code is made from the user
    // id.
    Account()
        : backend(TestBackend::get())
        , email(TestBackend::uniqueEmail(QStringLiteral("router")))
        , client(options()) {
        userId = backend.createUser(email, password);
        schoolId = backend
                       .sql(QStringLiteral(
                                "insert into public.schools (name, school_code) values ($1, $2) "
                                "returning id::text"),
                            {QStringLiteral("Router School"), code()})
                       .first()
                       .toObject()
                       .value(QStringLiteral("id"))
                       .toString();
    }

    // Derived from the user id so that schools made in one run get different codes: an id starting
    // 3fa9c01b gives RT3FA9C01B.
    QString code() const { return QStringLiteral("RT") + userId.left(8).toUpper(); }

    // An empty status adds no staff profile at all, which is a case of its own in the rule table.
    // For a platform administrator the status is ignored.
    void staff(const QString& role, const QString& status = {}) {
        if (role == QLatin1String("platform_admin")) {
            // A platform administrator belongs to no school, so school_id is null and the
            // account's own school stays without staff.
            backend.sql(QStringLiteral(
                            "insert into public.school_users (id, school_id, role, full_name) "
                            "values ($1::uuid, null, 'platform_admin', 'Operator') returning id"),
                        {userId});
            return;
        }
        backend.sql(
            QStringLiteral("insert into public.school_users (id, school_id, role, full_name) "
                           "values ($1::uuid, $2::uuid, $3, 'Staff') returning id"),
            {userId, schoolId, role});
        if (!status.isEmpty())
            backend.sql(QStringLiteral(
                            "insert into public.staff_profiles (staff_user_id, school_id, status) "
                            "values ($1::uuid, $2::uuid, $3) returning staff_user_id"),
                        {userId, schoolId, status});
    }
    // The row carries the email address and no user id, so the address is what ties the invitation
    // to the account.
    void invitation() {
        backend.sql(
            QStringLiteral(
                "insert into public.teacher_invitations (school_id, email, full_name, role) "
                "values ($1::uuid, $2, 'Invited', 'teacher') returning id"),
            {schoolId, email});
    }
    // Tied to the account by email address, like an invitation.
    void portal(const QString& status) {
        backend.sql(
            QStringLiteral(
                "insert into public.portal_access (school_id, email, full_name, role, status) "
                "values ($1::uuid, $2, 'Parent', 'guardian', $3) returning id"),
            {schoolId, email, status});
    }

    void signIn() { test::runTask(client.auth().signInWithPassword(email, password)); }

    const TestBackend& backend;
    QString email;
    QString userId;
    QString schoolId;
    // Must stay declared above the client: members are built in this order and destroyed in
    // reverse, so the store exists before the client receives its address and outlives it. Each
    // account has its own store, which keeps several signed-in accounts in one test apart.
    storage::MemorySecureStore store;
    backend::BackendClient client;

private:
    // Called from the constructor's initialiser list, before userId and schoolId have values, so
    // it must not use them.
    backend::ClientOptions options() {
        backend::ClientOptions result;
        result.baseUrl = QUrl(TestBackend::get().url);
        result.publishableKey = TestBackend::get().publishableKey;
        result.secureStore = &store;
        return result;
    }
};

// The lookup is declared before the router that is given its address, so it is destroyed after it.
QString landing(Account& account, const QString& open) {
    app::BackendAccountLookup lookup(&account.client);
    auto appRouter = app::createAppRouter(true, &lookup);
    appRouter->go(open);
    // The rules read the account from the backend, so the location is not final straight after
    // go(). A navigation still running after 20 seconds fails the check.
    EXPECT_TRUE(
        test::waitUntil([&] { return !appRouter->isNavigating(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(appRouter->lastError().isEmpty()) << appRouter->lastError().toStdString();
    return appRouter->currentLocation().toString();
}

// The expected location is a function and not plain text, because a portal user's address contains
// a school code that exists only once the account is made.
struct RuleCase {
    const char* name;
    std::function<void(Account&)> setup;
    QString open;
    std::function<QString(const Account&)> lands;
};

// For cases whose destination does not depend on the account. Only the pointer is kept, so the
// path must be a string literal or otherwise outlive the case.
std::function<QString(const Account&)> at(const char* path) {
    return [path](const Account&) { return QString::fromLatin1(path); };
}

// Percent-encoded as it appears in the address, for example "pending, suspended" as
// "pending%2C%20suspended".
const QString pendingPortal = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral(
    "Portal access is pending, suspended or unavailable. Contact your school administrator.")));

} // namespace

TEST(AccessRulesOnBackend, RuleTable) {
    // Each row gives a name, the rows to add, the path to open and where it should end. For
    // administrators, a missing profile or the status on_leave still opens the page, while
    // inactive leads to the login page.
    const std::vector<RuleCase> cases = {
        {"admin_root", [](Account& a) { a.staff("school_admin"); }, "/", at("/dashboard")},
        {"admin_without_profile_fees", [](Account& a) { a.staff("school_admin"); }, "/fees",
         at("/fees")},
        {"admin_on_leave_sms", [](Account& a) { a.staff("school_admin", "on_leave"); },
         "/sms-management", at("/sms-management")},
        {"teacher_fees", [](Account& a) { a.staff("teacher", "active"); }, "/fees",
         at("/teacher-workspace")},
        {"teacher_sms", [](Account& a) { a.staff("teacher"); }, "/sms-management",
         at("/dashboard")},
        {"class_teacher_houses", [](Account& a) { a.staff("class_teacher"); }, "/school-houses",
         at("/teacher-workspace")},
        {"teacher_login", [](Account& a) { a.staff("teacher"); }, "/login", at("/dashboard")},
        {"operator_students", [](Account& a) { a.staff("platform_admin"); }, "/students",
         at("/dashboard")},
        {"operator_notifications", [](Account& a) { a.staff("platform_admin"); }, "/notifications",
         at("/notifications")},
        {"new_account", [](Account&) {}, "/", at("/school-setup")},
        {"invited_teacher", [](Account& a) { a.invitation(); }, "/dashboard",
         at("/teacher-invitations")},
        {"portal_user", [](Account& a) { a.portal(QStringLiteral("active")); }, "/",
         [](const Account& a) { return QStringLiteral("/portal?school=") + a.code(); }},
        {"portal_user_signs_in_with_code", [](Account& a) { a.portal(QStringLiteral("active")); },
         "/portal-login?school=lower",
         [](const Account& a) { return QStringLiteral("/portal?school=") + a.code(); }},
        {"portal_pending", [](Account& a) { a.portal(QStringLiteral("pending")); }, "/dashboard",
         at("/portal-login?error=")},
        {"admin_inactive", [](Account& a) { a.staff("school_admin", "inactive"); }, "/dashboard",
         at("/login")},
    };
    for (const RuleCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A new user and school for each case, so no rows or session carry over from the one
        // before.
        Account account;
        // The rows are added before the sign-in, so the account already has its role when the
        // router looks it up.
        entry.setup(account);
        account.signIn();
        QString open = entry.open;
        // Only the case that signs in with a code contains "lower". It opens the link with the
        // code in small letters and must still land on the address with the code in capitals.
        open.replace(QStringLiteral("lower"), account.code().toLower());
        QString expected = entry.lands(account);
        // The table leaves the message off the pending portal case, and it is added here.
        if (expected.endsWith(QLatin1String("error=")))
            expected += pendingPortal;
        EXPECT_EQ(landing(account, open).toStdString(), expected.toStdString());
    }
}

TEST(AccessRulesOnBackend, InactiveStaffIsSignedOut) {
    Account account;
    account.staff(QStringLiteral("teacher"), QStringLiteral("inactive"));
    account.signIn();
    EXPECT_EQ(landing(account, QStringLiteral("/marks")), QStringLiteral("/login"));
    // Landing on the login page is not enough: the session itself must be gone from the client.
    EXPECT_FALSE(account.client.auth().currentSession().has_value());
}

// The account exists but never signs in, so a protected page leads to the login page while the
// manual opens as asked.
TEST(AccessRulesOnBackend, SignedOutAccountMeetsOnlyPublicPages) {
    Account account;
    EXPECT_EQ(landing(account, QStringLiteral("/dashboard")), QStringLiteral("/login"));
    EXPECT_EQ(landing(account, QStringLiteral("/manual")), QStringLiteral("/manual"));
}

TEST(AccessRulesOnBackend, StaffSeeOnlyTheirOwnSchoolsRows) {
    Account first;
    first.staff(QStringLiteral("school_admin"));
    first.signIn();
    Account second;
    second.staff(QStringLiteral("teacher"), QStringLiteral("inactive"));
    second.signIn();
    // Never signs in; it is here only so that its row exists and could be found by the first
    // account.
    Account operatorAccount;
    operatorAccount.staff(QStringLiteral("platform_admin"));

    // All three ids are asked for by name, so the two missing from the reply were held back by the
    // backend and not by the filter.
    const QJsonArray seenByFirst =
        test::runTask(first.client.from(QStringLiteral("school_users"))
                          .select(QStringLiteral("id"))
                          .in(QStringLiteral("id"),
                              QStringList{first.userId, second.userId, operatorAccount.userId})
                          .execute());
    ASSERT_EQ(seenByFirst.size(), 1);
    EXPECT_EQ(seenByFirst.first().toObject().value(QStringLiteral("id")).toString(), first.userId);

    // An inactive staff member still reads its own row and profile, and nothing of its school.
    const QJsonArray own = test::runTask(second.client.from(QStringLiteral("school_users"))
                                             .select(QStringLiteral("role, staff_profiles(status)"))
                                             .execute());
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own.first()
                  .toObject()
                  .value(QStringLiteral("staff_profiles"))
                  .toObject()
                  .value(QStringLiteral("status")),
              QStringLiteral("inactive"));
    EXPECT_TRUE(
        test::runTask(
            second.client.from(QStringLiteral("schools")).select(QStringLiteral("id")).execute())
            .isEmpty());
}

TEST(AccessRulesOnBackend, OnlyAnAdminChangesStaffStatusAndNeverItsOwn) {
    Account admin;
    admin.staff(QStringLiteral("school_admin"), QStringLiteral("active"));
    admin.signIn();
    // Even an administrator may not change its own status, and the attempt is answered with an
    // error.
    EXPECT_THROW(test::runTask(admin.client.from(QStringLiteral("staff_profiles"))
                                   .update({{QStringLiteral("status"), QStringLiteral("inactive")}})
                                   .eq(QStringLiteral("staff_user_id"), admin.userId)
                                   .execute()),
                 velmora::DatabaseError);

    Account teacher;
    teacher.staff(QStringLiteral("teacher"), QStringLiteral("active"));
    teacher.signIn();
    // Unlike the administrator's attempt, this one raises no error: the update matches no row the
    // teacher may change. The select asks for the changed rows, so an empty reply shows that
    // nothing was updated.
    const QJsonArray changed =
        test::runTask(teacher.client.from(QStringLiteral("staff_profiles"))
                          .update({{QStringLiteral("status"), QStringLiteral("on_leave")}})
                          .eq(QStringLiteral("staff_user_id"), teacher.userId)
                          .select(QStringLiteral("status"))
                          .execute());
    EXPECT_TRUE(changed.isEmpty());
}
