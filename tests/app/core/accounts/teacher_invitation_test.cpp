// The send-teacher-invitation edge function through TeachersService and as the acceptance page
// calls it.
#include "app/core/common/caller.h"
#include "app/core/common/friendly_error.h"
#include "app/core/staff/teachers_service.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/functions_client.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QUrlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::staff::TeachersService;

// Builds the request through a static function, without the fixture, a client or a server. The
// address is trimmed and lower-cased, while the name is only trimmed and keeps its capital.
TEST(TeacherInvitationRequest, NormalisesTheAddressAndAsksForTheAppLink) {
    const QJsonObject request = TeachersService::invitationCreateRequest(
        QStringLiteral("  Kofi.Boateng@Example.COM "), QStringLiteral(" Kofi "),
        QStringLiteral("teacher"));
    EXPECT_EQ(request.value(QStringLiteral("action")).toString(), QStringLiteral("create"));
    EXPECT_EQ(request.value(QStringLiteral("linkTarget")).toString(), QStringLiteral("native"));
    EXPECT_EQ(request.value(QStringLiteral("email")).toString(),
              QStringLiteral("kofi.boateng@example.com"));
    EXPECT_EQ(request.value(QStringLiteral("fullName")).toString(), QStringLiteral("Kofi"));
    EXPECT_EQ(request.value(QStringLiteral("role")).toString(), QStringLiteral("teacher"));
    // Only the scheme is checked, so the test doesn't depend on which web address the build is set
    // up with.
    EXPECT_TRUE(
        request.value(QStringLiteral("appUrl")).toString().startsWith(QStringLiteral("https://")));
}

// GoogleTest builds a new fixture for each test, so each one starts with its own school and
// administrator and shares no invitations with the others. The administrator acts through the
// service, and the invited person through call() and accept().
class TeacherInvitationTest : public ::testing::Test {
protected:
    // The invitation id and token of the link e-mailed to the address.
    std::pair<QString, QString> emailedLink(const QString& email) {
        // Reads the latest e-mail to this address, so it must run after addTeacher() and before a
        // second invitation to the same address.
        const QUrl link(TestBackend::get().lastEmailLink(email));
        // The query is dropped before comparing because the id and token differ for each
        // invitation. This is an EXPECT because the ASSERT macros can't be used in a function that
        // returns a value.
        EXPECT_EQ(link.toString(QUrl::RemoveQuery),
                  QStringLiteral("io.supabase.velmora://login-callback/"));
        const QUrlQuery query(link);
        return {query.queryItemValue(QStringLiteral("invitation")),
                query.queryItemValue(QStringLiteral("token"))};
    }

    // The reply, or the body of a refusal answered with 200.
    QJsonObject call(backend::BackendClient& client, const QJsonObject& body) {
        // A refusal arrives as an exception even when its status is 200; its details then hold the
        // body. Returning that body lets a test read "error" and "success" from the same kind of
        // object.
        try {
            return runTask(
                       client.functions().invoke(QStringLiteral("send-teacher-invitation"), body))
                .toObject();
        } catch (const velmora::FunctionError& error) {
            // Other statuses go on to the test unchanged, which is how the anonymous list at the
            // end of the file can check for 401.
            if (error.status() != 200)
                throw;
            return error.details().toObject();
        }
    }

    QJsonObject accept(const QString& id, const QString& token, const QString& password,
                       bool existing) {
        // Sent by the signed-out client, since someone accepting an invitation need not have a
        // session. With existing false the password is meant for a new account; with true it must
        // match the account that is already there.
        return call(*anonymous, {{QStringLiteral("action"), QStringLiteral("accept")},
                                 {QStringLiteral("invitationId"), id},
                                 {QStringLiteral("token"), token},
                                 {QStringLiteral("password"), password},
                                 {QStringLiteral("existingAccount"), existing}});
    }

    // The order of these members matters: they are initialised as declared, and the service is
    // built from the client of the school's administrator.
    TestSchool school = TestSchool::create(QStringLiteral("Hill School"));
    TeachersService service{*school.admin.client};
    std::shared_ptr<backend::BackendClient> anonymous = signedOutClient();
};

// Follows one invitation from creation to use. Each step relies on the state left by the one
// before, so the steps can't be reordered freely.
TEST_F(TeacherInvitationTest, CreateListValidateAcceptOnce) {
    const QString email = TestBackend::uniqueEmail(QStringLiteral("teacher"));
    // An address of two spaces counts as missing, although a name is given.
    EXPECT_EQ(failureOf(service.addTeacher(QStringLiteral("  "), QStringLiteral("Kofi"),
                                           QStringLiteral("teacher"))),
              QStringLiteral("Teacher name and email are required."));
    // The address goes in upper-cased and padded. The message, the e-mail lookup and the list
    // below all expect it in the plain form made by uniqueEmail().
    const QJsonObject created = runTask(
        service.addTeacher(QStringLiteral("  ") + email.toUpper() + QStringLiteral(" "),
                           QStringLiteral(" Kofi Boateng "), QStringLiteral("class_teacher")));
    EXPECT_EQ(created.value(QStringLiteral("message")).toString(),
              QStringLiteral("Invitation created and emailed to ") + email + QStringLiteral("."));
    const auto [id, token] = emailedLink(email);
    // The administrator gets the very link that was e-mailed, so it can also be passed on by hand.
    EXPECT_EQ(created.value(QStringLiteral("invitationUrl")).toString(),
              TestBackend::get().lastEmailLink(email));
    EXPECT_EQ(
        TestBackend::get()
            .sql(QStringLiteral("SELECT token_hash FROM velmora_private.teacher_invitation_tokens "
                                "WHERE token_hash = $1"),
                 {token})
            .size(),
        0); // only the hash is kept

    const QList<QJsonObject> listed = runTask(service.invitations());
    // Stops here on any other count, because first() must not be called on an empty list.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().value(QStringLiteral("email")).toString(), email);
    EXPECT_TRUE(listed.first().value(QStringLiteral("email_sent")).toBool());
    EXPECT_EQ(
        failureOf(service.addTeacher(email, QStringLiteral("Kofi"), QStringLiteral("teacher"))),
        QStringLiteral("An active invitation already exists for this teacher."));

    // The id is right and the token is one character too long. The refusal must not use up the
    // invitation, as the next call validates it with the proper token.
    const QJsonObject wrong =
        call(*anonymous, {{QStringLiteral("action"), QStringLiteral("validate")},
                          {QStringLiteral("invitationId"), id},
                          {QStringLiteral("token"), token + QStringLiteral("0")}});
    EXPECT_EQ(wrong.value(QStringLiteral("error")).toString(),
              QStringLiteral("This invitation is no longer valid."));
    // Validating works without a session and names the inviting school. It doesn't spend the token
    // either, since accept() still succeeds with it below.
    const QJsonObject valid =
        call(*anonymous, {{QStringLiteral("action"), QStringLiteral("validate")},
                          {QStringLiteral("invitationId"), id},
                          {QStringLiteral("token"), token}});
    EXPECT_EQ(valid.value(QStringLiteral("invitation"))
                  .toObject()
                  .value(QStringLiteral("school"))
                  .toObject()
                  .value(QStringLiteral("name"))
                  .toString(),
              QStringLiteral("Hill School"));

    // Three characters fall short of the minimum of six. The invitation stays open after this
    // refusal, so the same id and token work on the next try.
    EXPECT_EQ(
        accept(id, token, QStringLiteral("123"), false).value(QStringLiteral("error")).toString(),
        QStringLiteral("Password should be at least 6 characters."));
    EXPECT_TRUE(accept(id, token, QStringLiteral("secret-1"), false)
                    .value(QStringLiteral("success"))
                    .toBool());
    // The account exists by now, so this passes true with the correct password. With false, the
    // refusal could come from the existing account instead of the spent invitation.
    EXPECT_EQ(accept(id, token, QStringLiteral("secret-1"), true)
                  .value(QStringLiteral("error"))
                  .toString(),
              QStringLiteral("This invitation is no longer valid.")); // single use
    // Signing in with the password given to accept() shows that the account was really made. Its
    // profile must carry the role and the trimmed name from the invitation.
    auto teacherClient = signedInClient(email, QStringLiteral("secret-1"));
    const app::Caller profile = runTask(app::Caller::read(*teacherClient));
    ASSERT_TRUE(profile.hasProfile());
    EXPECT_EQ(profile.role(), QStringLiteral("class_teacher"));
    EXPECT_EQ(profile.fullName(), QStringLiteral("Kofi Boateng"));
    EXPECT_EQ(failureOf(service.deletePendingInvitation(id)),
              QStringLiteral("This invitation has already been accepted."));
    // Having a profile in the school is not enough to see its invitations: this caller is a class
    // teacher.
    EXPECT_EQ(failureOf(TeachersService(*teacherClient).invitations()),
              QStringLiteral("Only a school administrator can manage teacher invitations."));
}

// Uses two addresses: one whose invitation runs out, and one that already has an account. The
// second invitation survives three refusals and is accepted at the end with the same id and token.
TEST_F(TeacherInvitationTest, ExpiredWrongEmailAndWrongPasswordAreRefused) {
    const QString expiredEmail = TestBackend::uniqueEmail(QStringLiteral("late"));
    runTask(service.addTeacher(expiredEmail, QStringLiteral("Late"), QStringLiteral("teacher")));
    const auto [expiredId, expiredToken] = emailedLink(expiredEmail);
    // Moves the expiry one minute into the past instead of waiting for it. Only the row with this
    // id changes.
    TestBackend::get().sql(
        QStringLiteral(
            "UPDATE public.teacher_invitations SET expires_at = now() - interval '1 minute' "
            "WHERE id = $1::uuid RETURNING id"),
        {expiredId});
    // The text is the same as for a wrong or used token, so the reply doesn't say which of them
    // applies.
    EXPECT_EQ(accept(expiredId, expiredToken, QStringLiteral("secret-1"), false)
                  .value(QStringLiteral("error"))
                  .toString(),
              QStringLiteral("This invitation is no longer valid."));
    // Needs no EXPECT: a refusal would be thrown by runTask() and fail the test. Only an
    // invitation that is still open blocks a new one for the same address.
    runTask(service.addTeacher(expiredEmail, QStringLiteral("Late"),
                               QStringLiteral("teacher"))); // expired gives way

    const QString email = TestBackend::uniqueEmail(QStringLiteral("invited"));
    // The account is made before the invitation, so accepting as a new user is refused below and
    // the existing password is asked for.
    TestBackend::get().createUser(email, QStringLiteral("right-pass"));
    runTask(service.addTeacher(email, QStringLiteral("Abena"), QStringLiteral("teacher")));
    const auto [id, token] = emailedLink(email);
    EXPECT_EQ(accept(id, token, QStringLiteral("secret-1"), false)
                  .value(QStringLiteral("error"))
                  .toString(),
              QStringLiteral("An account already exists for this email. Sign in with your existing "
                             "password instead."));
    EXPECT_EQ(accept(id, token, QStringLiteral("wrong-pass"), true)
                  .value(QStringLiteral("error"))
                  .toString(),
              QStringLiteral("The password does not match the invited account."));

    // This user holds the right id and token but is signed in under another address, which is what
    // the refusal is about.
    const QString other = TestBackend::uniqueEmail(QStringLiteral("google"));
    TestBackend::get().createUser(other, QStringLiteral("other-pass"));
    auto otherClient = signedInClient(other, QStringLiteral("other-pass"));
    const QJsonObject google =
        call(*otherClient, {{QStringLiteral("action"), QStringLiteral("accept_google")},
                            {QStringLiteral("invitationId"), id},
                            {QStringLiteral("token"), token}});
    EXPECT_EQ(google.value(QStringLiteral("error")).toString(),
              QStringLiteral("Sign in with the Google account of the invited email address."));
    // Both sessions were opened with a password. The one that differs in succeeding belongs to the
    // invited address.
    auto invitedClient = signedInClient(email, QStringLiteral("right-pass"));
    EXPECT_TRUE(call(*invitedClient, {{QStringLiteral("action"), QStringLiteral("accept_google")},
                                      {QStringLiteral("invitationId"), id},
                                      {QStringLiteral("token"), token}})
                    .value(QStringLiteral("success"))
                    .toBool());
}

// An address of about the given length that no compression shortens, as a pasted one.
static QString longAddress(int length) {
    // Each round adds 32 random hex digits. For 2900 it takes 91 rounds to reach 2912, which is
    // cut back to 2900; the domain then adds 15 more characters.
    QString local;
    while (local.size() < length)
        local += QUuid::createUuid().toString(QUuid::Id128);
    return local.left(length) + QStringLiteral("@school.example");
}

// The invitation service's refusals reach the user as it wrote them, not as a generic failure.
TEST_F(TeacherInvitationTest, RefusalsOfTheInvitationServiceAreShownAsWritten) {
    // This first invitation must succeed, so that the second case below meets one that is already
    // open.
    const QString invited = TestBackend::uniqueEmail(QStringLiteral("invited"));
    runTask(service.addTeacher(invited, QStringLiteral("Efua"), QStringLiteral("teacher")));
    const struct {
        QString email;
        const char* shown;
    } cases[] = {
        {school.admin.email, "This email already belongs to a member of your school."},
        {invited, "An active invitation already exists for this teacher."},
        {QStringLiteral("efua@nowhere"), "Enter a valid email address for the teacher."},
        // Longer than any address, and than the open invitations' index can hold.
        {longAddress(2900), "Enter a valid email address for the teacher."},
    };
    for (const auto& c : cases) {
        // Stays empty if the service accepts the address, so a missing refusal fails the
        // comparison as well as a wrong text does.
        QString shown;
        try {
            runTask(service.addTeacher(c.email, QStringLiteral("Efua"), QStringLiteral("teacher")));
        } catch (const std::exception& error) {
            shown = app::FriendlyError::message(error);
        }
        // The address is cut to 80 characters in the failure output, as the longest one has over
        // 2900.
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.email.left(80).toStdString();
    }
}

TEST_F(TeacherInvitationTest, DeletePendingOnlyInTheOwnSchool) {
    const QString email = TestBackend::uniqueEmail(QStringLiteral("pending"));
    runTask(service.addTeacher(email, QStringLiteral("Yaa"), QStringLiteral("teacher")));
    const QString id = emailedLink(email).first;
    TestSchool other = TestSchool::create(QStringLiteral("Other School"));
    // The other administrator is told that the invitation can't be found, not that it belongs to
    // another school. The owner's deletion further down succeeds, so this attempt left it in
    // place.
    EXPECT_EQ(failureOf(TeachersService(*other.admin.client).deletePendingInvitation(id)),
              QStringLiteral("This invitation could not be found."));
    EXPECT_EQ(runTask(TeachersService(*other.admin.client).invitations()).size(), 0);
    runTask(service.deletePendingInvitation(id));
    EXPECT_EQ(runTask(service.invitations()).size(), 0);
    // Without a session the list is refused with 401, which call() rethrows. If a reply came back,
    // or a refusal with status 200, call() would return and ADD_FAILURE would be reached.
    try {
        call(*anonymous, {{QStringLiteral("action"), QStringLiteral("list")}});
        ADD_FAILURE() << "an anonymous list was answered";
    } catch (const velmora::FunctionError& error) {
        EXPECT_EQ(error.status(), 401);
    }
}

} // namespace
} // namespace velmora::test
