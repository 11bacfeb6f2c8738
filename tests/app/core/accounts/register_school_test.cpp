// register_school on the local backend, through the account service: what it creates, and the
// rules it checks again for any caller.
#include "app/core/accounts/auth_service.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"
#include "tests/support/backend_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <gtest/gtest.h>

using namespace velmora;
using app::accounts::AuthService;
using app::accounts::SchoolRegistration;
using test::runTask;
using test::TestBackend;

namespace {

// Takes ten hexadecimal digits of a random UUID, written without braces or hyphens, so tests on
// the same database do not collide. With the default prefix the code has 11 characters, and with
// "hill-" it has 15, both inside the allowed 3 to 30.
QString uniqueCode(const QString& prefix = QStringLiteral("t")) {
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(10);
}

// A registration that passes all the rules, with the optional school email left empty. Tests start
// from it and spoil one field at a time. The values are matched to the fields by position, so
// their order must follow the struct.
SchoolRegistration school(const QString& code) {
    return {QStringLiteral("Hill School"), code,      QStringLiteral("Ashanti"),
            QStringLiteral("Kumasi"),      QString(), QStringLiteral("024-123-4567"),
            QStringLiteral("Ama Mensah")};
}

// A fresh confirmed account, signed in on the process-wide client.
QString signInNewAccount(backend::BackendClient& client) {
    // Calling this again on the same client switches it to another new account, which the
    // duplicate-code test uses to play a second person.
    const QString email = TestBackend::uniqueEmail(QStringLiteral("setup"));
    const QString id = TestBackend::get().createUser(email, QStringLiteral("secret-123"));
    runTask(AuthService(client).signIn(email, QStringLiteral("secret-123")));
    return id;
}

// Queries the database directly and not through the signed-in client, so the result does not
// depend on what the current user may read.
QJsonArray rows(const QString& statement, const QStringList& params) {
    return TestBackend::get().sql(statement, params);
}

// Runs a registration that is expected to fail and hands back the database error for inspection.
// Other kinds of exception pass through to the test. FAIL() cannot be used in a function that
// returns a value, so an unexpected success is recorded with ADD_FAILURE() and an empty error is
// returned, which matches none of the expected codes.
velmora::DatabaseError registrationError(backend::BackendClient& client,
                                         const SchoolRegistration& input) {
    try {
        runTask(AuthService(client).registerSchool(input));
    } catch (const velmora::DatabaseError& error) {
        return error;
    }
    ADD_FAILURE() << "registered " << input.schoolCode.toStdString();
    return velmora::DatabaseError(QString(), QString());
}

} // namespace

TEST(RegisterSchool, CreatesTheSchoolAndMakesTheCallerItsAdministrator) {
    backend::BackendClient& client = test::useTestBackend();
    const QString userId = signInNewAccount(client);
    // The lower-case prefix makes the change to capitals visible: the stored code is compared with
    // code.toUpper().
    const QString code = uniqueCode(QStringLiteral("hill-"));
    const QString schoolId = runTask(AuthService(client).registerSchool(school(code)));

    const QJsonArray schools =
        rows(QStringLiteral("SELECT name, school_code, region, district, phone, email, created_by "
                            "FROM public.schools WHERE id = $1::uuid"),
             {schoolId});
    ASSERT_EQ(schools.size(), 1);
    const QJsonObject row = schools.first().toObject();
    EXPECT_EQ(row.value("school_code").toString(), code.toUpper());
    EXPECT_EQ(row.value("phone").toString(), QStringLiteral("024-123-4567"));
    // The email left empty in the form is stored as NULL, not as an empty string, while the phone
    // number keeps its hyphens.
    EXPECT_TRUE(row.value("email").isNull());
    EXPECT_EQ(row.value("created_by").toString(), userId);

    // The inner join yields a row only if both the school_users and the staff_profiles entries
    // exist, so a size of 1 confirms the two together.
    const QJsonArray staff = rows(
        QStringLiteral("SELECT u.school_id, u.role, u.full_name, p.status FROM public.school_users "
                       "u JOIN public.staff_profiles p ON p.staff_user_id = u.id "
                       "WHERE u.id = $1::uuid"),
        {userId});
    ASSERT_EQ(staff.size(), 1);
    EXPECT_EQ(staff.first().toObject().value("school_id").toString(), schoolId);
    EXPECT_EQ(staff.first().toObject().value("role").toString(), QStringLiteral("school_admin"));
    EXPECT_EQ(staff.first().toObject().value("full_name").toString(), QStringLiteral("Ama Mensah"));
    EXPECT_EQ(staff.first().toObject().value("status").toString(), QStringLiteral("active"));

    // Exactly one audit entry must name both the new school and the caller.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT 1 AS one FROM public.audit_log WHERE school_id = $1::uuid "
                            "AND action = 'school.registered' AND actor_user_id = $2::uuid"),
             {schoolId, userId})
            .size(),
        1);

    // The caller now reads its own staff row through the REST interface.
    ASSERT_TRUE(client.auth().currentSession().has_value());
    // Confirms that the client used here is the process-wide instance, the one the rest of the
    // application would reach.
    ASSERT_EQ(&client, &backend::BackendClient::instance());
    const std::optional<QJsonObject> own = runTask(client.from(QStringLiteral("school_users"))
                                                       .select(QStringLiteral("role"))
                                                       .eq(QStringLiteral("id"), userId)
                                                       .maybeSingle());
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->value("role").toString(), QStringLiteral("school_admin"));
}

TEST(RegisterSchool, ACodeInUseIsRefusedWhateverItsCapitalsAndNothingIsKept) {
    backend::BackendClient& client = test::useTestBackend();
    signInNewAccount(client);
    const QString code = uniqueCode(QStringLiteral("dup"));
    // Registers the code in capitals first; the second account then tries the same code in small
    // letters, so an exact comparison of the typed texts would miss the clash.
    runTask(AuthService(client).registerSchool(school(code.toUpper())));

    const QString secondUser = signInNewAccount(client);
    const velmora::DatabaseError error = registrationError(client, school(code.toLower()));
    // 23505 is PostgreSQL's code for a unique violation. The constraint name in the message shows
    // that the school code caused it and not some other unique column.
    EXPECT_EQ(error.code(), QStringLiteral("23505"));
    EXPECT_TRUE(error.message().contains(QStringLiteral("schools_school_code_key")))
        << error.message().toStdString();
    // The refused attempt must leave no trace: the second user has no staff row, and one school
    // still holds the code when capitals are ignored.
    EXPECT_TRUE(rows(QStringLiteral("SELECT 1 AS one FROM public.school_users WHERE id = $1::uuid"),
                     {secondUser})
                    .isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT 1 AS one FROM public.schools WHERE upper(school_code) = "
                                  "upper($1)"),
                   {code})
                  .size(),
              1);
}

TEST(RegisterSchool, AnAccountThatAlreadyBelongsToASchoolIsRefused) {
    backend::BackendClient& client = test::useTestBackend();
    signInNewAccount(client);
    runTask(AuthService(client).registerSchool(school(uniqueCode())));
    // The second attempt uses a new valid code, so the account's existing school is the one thing
    // left to refuse. P0001 is the code PostgreSQL gives to an error raised by a function.
    const velmora::DatabaseError error = registrationError(client, school(uniqueCode()));
    EXPECT_EQ(error.code(), QStringLiteral("P0001"));
    EXPECT_EQ(error.message(), QStringLiteral("Your account already belongs to a school."));
}

TEST(RegisterSchool, TheServerChecksTheSetUpRulesAgain) {
    // Each case names the rule it breaks, a function that spoils a valid registration, and the
    // expected refusal.
    struct Case {
        const char* what;
        std::function<void(SchoolRegistration&)> change;
        // Null stands for the sentence about name and code, "details" and "code" are keys for the
        // two other shared sentences, and any other text is the expected sentence itself.
        const char* sentence;
    };
    const QString required = QStringLiteral("School name and school code are required.");
    const QString details =
        QStringLiteral("Administrator name, phone, region and district are required.");
    const QString badCode =
        QStringLiteral("The school code must have 3–30 letters, numbers, hyphens or underscores.");
    // Each change breaks a single rule, so the refusal can be traced to it. Blanks are tried as
    // empty text, spaces and a tab. The long code has 31 characters, one above the limit, and
    // "024-123-456" has 9 digits, one below the minimum.
    const std::vector<Case> cases{
        {"blank name", [](auto& s) { s.schoolName = QStringLiteral("   "); }, nullptr},
        {"blank code", [](auto& s) { s.schoolCode = QString(); }, nullptr},
        {"blank administrator", [](auto& s) { s.adminName = QStringLiteral(" "); }, "details"},
        {"blank region", [](auto& s) { s.region = QString(); }, "details"},
        {"blank district", [](auto& s) { s.district = QStringLiteral("\t"); }, "details"},
        {"blank phone", [](auto& s) { s.phone = QString(); }, "details"},
        {"two-letter code", [](auto& s) { s.schoolCode = QStringLiteral("AB"); }, "code"},
        {"code with a dot", [](auto& s) { s.schoolCode = QStringLiteral("AB.CD"); }, "code"},
        {"code with a space", [](auto& s) { s.schoolCode = QStringLiteral("AB CD"); }, "code"},
        {"31-letter code", [](auto& s) { s.schoolCode = QString(31, QLatin1Char('A')); }, "code"},
        {"nine digits", [](auto& s) { s.phone = QStringLiteral("024-123-456"); },
         "The phone number must have at least 10 digits."},
        {"email without @", [](auto& s) { s.schoolEmail = QStringLiteral("office.school.gh"); },
         "The school email must be a valid email address."},
    };
    backend::BackendClient& client = test::useTestBackend();
    // One account serves all the cases, which works because a refused registration does not attach
    // it to a school. If one were accepted by mistake, the later cases would fail as well, with
    // the refusal for an account that already belongs to a school.
    const QString userId = signInNewAccount(client);
    for (const Case& c : cases) {
        // Starts again from a valid registration with a new code, so neither an earlier change nor
        // a code in use can affect this case.
        SchoolRegistration input = school(uniqueCode());
        c.change(input);
        const velmora::DatabaseError error = registrationError(client, input);
        // Turns the key into the full sentence. For "two-letter code" the key is "code", so
        // badCode is expected; for "nine digits" no key matches and the text is used as it stands.
        const QString expected = !c.sentence                              ? required
                                 : QLatin1String(c.sentence) == "details" ? details
                                 : QLatin1String(c.sentence) == "code"
                                     ? badCode
                                     : QString::fromUtf8(c.sentence);
        EXPECT_EQ(error.code(), QStringLiteral("P0001")) << c.what;
        EXPECT_EQ(error.message(), expected) << c.what;
    }
    // Checked once after the loop: none of the refusals may have left a staff row for the account.
    EXPECT_TRUE(rows(QStringLiteral("SELECT 1 AS one FROM public.school_users WHERE id = $1::uuid"),
                     {userId})
                    .isEmpty());
}

TEST(RegisterSchool, IsClosedToSignedOutCallers) {
    backend::BackendClient& client = test::useTestBackend();
    try {
        // Calls the database function directly, because AuthService refuses a signed-out caller
        // before it sends a request and the server's own check would never be reached. The values
        // are valid, so the missing sign-in is what must be refused.
        runTask(
            client.rpc(QStringLiteral("register_school"), QJsonObject{{"school_name", "Hill"},
                                                                      {"school_code", uniqueCode()},
                                                                      {"region", "Ashanti"},
                                                                      {"district", "Kumasi"},
                                                                      {"school_email", ""},
                                                                      {"phone", "0241234567"},
                                                                      {"admin_name", "Ama"}}));
        FAIL() << "registered without an account";
    } catch (const velmora::DatabaseError& error) {
        // 42501 is PostgreSQL's code for insufficient privilege, so the call is turned away for
        // lack of rights and not by one of the set-up rules, which answer with P0001.
        EXPECT_EQ(error.code(), QStringLiteral("42501"));
    }
}
