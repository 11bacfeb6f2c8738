// The administrator's side of the portal service against the local backend: creating accounts,
// linking learners, status changes, the SMS contact, revocation and both invitations as the
// outboxes hold them.
#include "app/core/common/friendly_error.h"
#include "app/core/portal/portal_service.h"
#include "tests/support/run_task.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::portal::PortalAccountDraft;
using app::portal::PortalService;

// Sets the three fields each account needs and leaves phone, SMS agreement and the active flag at
// the draft's own defaults. By default an account is active: the guardian below never sets the
// flag and is stored as "active".
PortalAccountDraft draft(const QString& name, const QString& email, const QString& role) {
    PortalAccountDraft made;
    made.fullName = name;
    made.email = email;
    made.role = role;
    return made;
}

// The sentence the user reads for a failed call.
template <typename T> QString shownFailure(QCoro::Task<T> task) {
    // A call that succeeds gives an empty string, so a comparison with a sentence fails when the
    // expected failure does not happen.
    try {
        // A QCoro task cannot be copied, so it is moved into the runner.
        runTask(std::move(task));
    } catch (const std::exception& error) {
        return app::FriendlyError::message(error);
    }
    return {};
}

// Asks the server for the list again on each call, so a lookup after a change sees the stored
// state and not an earlier copy. The address is compared exactly, letter case included, and an
// unknown one gives an empty object.
QJsonObject accountOf(PortalService& service, const QString& email) {
    for (const QJsonObject& account : runTask(service.adminAccounts()))
        if (account["email"] == email)
            return account;
    return {};
}

// The steps follow one guardian and one learner account from creation to removal, and later steps
// use the state the earlier ones leave, so their order matters.
TEST(PortalAccountsServiceTest, AnAdministratorKeepsAccountsLinksAndStatus) {
    const TestSchool school = TestSchool::create(QStringLiteral("Hill View Basic School"));
    const QString ama = school.addStudent(QStringLiteral("Ama Mensah"));
    const QString kofi = school.addStudent(QStringLiteral("Kofi Mensah"));
    PortalService admin(*school.admin.client);

    // The name and address are checked before anything is sent; the rest is stored as typed.
    EXPECT_EQ(failureOf(admin.createAccount(draft(QStringLiteral("  "), QStringLiteral("a@b.gh"),
                                                  QStringLiteral("guardian")))),
              QStringLiteral("Enter the account holder name and a valid email address."));
    // This address has an "@" but no dot in its domain, which is enough to refuse it. The call
    // before it had a valid address and failed on the blank name alone.
    EXPECT_EQ(failureOf(admin.createAccount(draft(QStringLiteral("Akosua"),
                                                  QStringLiteral("akosua@school"),
                                                  QStringLiteral("guardian")))),
              QStringLiteral("Enter the account holder name and a valid email address."));
    const QString guardianEmail = TestBackend::uniqueEmail(QStringLiteral("guardian"));
    // Name, address and phone are typed with stray spaces, and the address in capitals. The lookup
    // by guardianEmail further down works because the address is stored trimmed and in small
    // letters.
    PortalAccountDraft guardian =
        draft(QStringLiteral(" Akosua Mensah "), QStringLiteral(" ") + guardianEmail.toUpper(),
              QStringLiteral("guardian"));
    guardian.phone = QStringLiteral(" 024 412 3456 ");
    guardian.smsOptIn = true;
    runTask(admin.createAccount(guardian));
    PortalAccountDraft learner =
        draft(QStringLiteral("Ama Mensah"), TestBackend::uniqueEmail(QStringLiteral("learner")),
              QStringLiteral("learner"));
    // An account created inactive is stored as "pending", not as "suspended".
    learner.active = false;
    learner.smsOptIn = true; // without a phone the consent is not stored
    runTask(admin.createAccount(learner));

    QJsonObject account = accountOf(admin, guardianEmail);
    // Without the account the steps that follow have no id to work with, so the test stops here.
    ASSERT_FALSE(account.isEmpty());
    EXPECT_EQ(account["full_name"], QStringLiteral("Akosua Mensah"));
    EXPECT_EQ(account["phone"], QStringLiteral("024 412 3456"));
    EXPECT_EQ(account["status"], QStringLiteral("active"));
    QJsonObject learnerAccount = accountOf(admin, learner.email);
    EXPECT_EQ(learnerAccount["status"], QStringLiteral("pending"));
    EXPECT_EQ(learnerAccount["sms_opt_in"], false);
    // The phone must be present and null; a missing key would read as undefined and fail the
    // comparison.
    EXPECT_EQ(learnerAccount["phone"], QJsonValue());

    const QString guardianId = account["id"].toString();
    // A guardian may be linked to several learners at once, here two, while the learner account
    // below is refused with the same two.
    runTask(admin.saveAccountAccess(guardianId, QStringLiteral("active"), {kofi, ama}, {}));
    EXPECT_EQ(accountOf(admin, guardianEmail)["portal_access_students"].toArray().size(), 2);
    EXPECT_EQ(failureOf(admin.saveAccountAccess(learnerAccount["id"].toString(),
                                                QStringLiteral("active"), {ama, kofi}, {})),
              QStringLiteral("A learner account can be linked to one learner only."));

    // Suspends and then reactivates, passing the same links each time. The loop ends on "active"
    // because the invitations further down go to this account.
    for (const QString& status : {QStringLiteral("suspended"), QStringLiteral("active")}) {
        runTask(admin.saveAccountAccess(guardianId, status, {kofi, ama}, {}));
        EXPECT_EQ(accountOf(admin, guardianEmail)["status"], status);
    }

    // The SMS contact: a Ghana mobile number as typed, or nothing at all.
    EXPECT_EQ(failureOf(admin.updateSmsContact(guardianId, true, QStringLiteral("0141234567"))),
              QStringLiteral("Enter a valid Ghanaian phone number."));
    // The spaces typed stay in the stored phone. They are taken out when a message is queued, as
    // the outbox row shows below.
    runTask(admin.updateSmsContact(guardianId, true, QStringLiteral("+233 24 412 3456")));
    EXPECT_EQ(accountOf(admin, guardianEmail)["phone"], QStringLiteral("+233 24 412 3456"));

    // Invitations: the e-mail names the configured sign-in address; the SMS goes to the number.
    runTask(admin.sendAccountInvitation(guardianId));
    // Compares the end of the link alone, since the part before it depends on the configured
    // website.
    EXPECT_TRUE(TestBackend::get()
                    .lastEmailLink(guardianEmail)
                    .endsWith(QStringLiteral("/#/portal-login?school=") + school.code));
    // The refused save above left this account pending and without a learner, so no invitation may
    // go out.
    EXPECT_EQ(shownFailure(admin.sendAccountInvitation(learnerAccount["id"].toString())),
              QStringLiteral("Activate the account and link a learner before inviting."));
    const QJsonObject sms = runTask(admin.sendSmsInvitation(guardianId));
    EXPECT_EQ(sms["submitted"].toInt(), 1);
    // Narrowed to this account and to invitations, so messages queued for others do not change the
    // count.
    const QJsonArray outbox = TestBackend::get().sql(
        "SELECT to_phone, message FROM velmora_private.sms_outbox WHERE portal_access_id = $1 "
        "AND kind = 'invite'",
        {guardianId});
    ASSERT_EQ(outbox.size(), 1);
    // "+233 24 412 3456" has become "+233244123456", the form without spaces.
    EXPECT_EQ(outbox[0]["to_phone"], QStringLiteral("+233244123456"));
    EXPECT_TRUE(outbox[0]["message"].toString().contains(school.code));
    // Checks that the call fails, without fixing the sentence; the account has no phone and is not
    // active.
    EXPECT_FALSE(failureOf(admin.sendSmsInvitation(learnerAccount["id"].toString())).isEmpty());

    // A teacher manages nothing; revocation removes the account only.
    const StaffAccount teacher = school.addStaff(QStringLiteral("teacher"), QStringLiteral("Yaw"));
    PortalService asTeacher(*teacher.client);
    // Listing gives a teacher an empty list and no failure, while the attempt to change an account
    // is refused with a sentence.
    EXPECT_TRUE(runTask(asTeacher.adminAccounts()).isEmpty());
    EXPECT_EQ(
        failureOf(asTeacher.saveAccountAccess(guardianId, QStringLiteral("suspended"), {}, {})),
        QStringLiteral("Only a school administrator can manage portal access."));
    runTask(admin.deleteAccount(guardianId));
    EXPECT_TRUE(accountOf(admin, guardianEmail).isEmpty());
    // Both learners remain after the guardian's account and its links are gone.
    EXPECT_EQ(runTask(admin.adminStudents()).size(), 2);
}

} // namespace
} // namespace velmora::test
