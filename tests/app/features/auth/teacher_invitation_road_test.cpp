// Invited teachers' roads through the running application against the local backend: the
// e-mailed link opened as a deep link and accepted with a new password, with an existing
// account's password or by an account already signed in; and the pending invitations of an
// account that signed up by itself with the invited address. Refusals show the server's
// sentences where the teacher meets them, and nothing is accepted twice.
#include "app/core/staff/teachers_service.h"
#include "tests/app/features/auth/running_app.h"
#include "tests/support/dialog_keys.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"
#include "tests/support/school_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

using namespace velmora;
using test::clickText;
using test::returnOn;
using test::runTask;
using test::shownDialog;
using test::showsText;
using test::TestBackend;
using test::typeInto;
using test::waitUntil;

namespace {

// Used for the accounts these tests create and sign in with. At 14 characters it passes the form's
// minimum of 8.
const QString kPassword = QStringLiteral("teacher-pass-1");

class TeacherInvitationRoad : public test::RunningApp {
protected:
    // Invites the address as the school's administrator and answers the e-mailed link.
    QUrl invite(const QString& email, const QString& fullName,
                const QString& role = QStringLiteral("teacher")) {
        // The invitation is made through the application's own service as the administrator, so
        // the server writes the row and sends the e-mail as it would for a school.
        runTask(app::staff::TeachersService(*hill.admin.client).addTeacher(email, fullName, role));
        // The link is looked up by address, which is one reason the tests take a fresh address for
        // each invited person.
        const QUrl link(TestBackend::get().lastEmailLink(email));
        // A UUID written out has 32 digits and 4 hyphens, 36 characters. EXPECT is used because a
        // function that returns a value cannot contain ASSERT.
        EXPECT_EQ(QUrlQuery(link).queryItemValue(QStringLiteral("invitation")).size(), 36)
            << link.toString().toStdString();
        return link;
    }
    QString invitationId(const QUrl& link) const {
        return QUrlQuery(link).queryItemValue(QStringLiteral("invitation"));
    }
    // The statement must use $1 for the id and have no RETURNING of its own, as one is appended
    // here so that an update gives back a row.
    void sql(const QString& statement, const QString& id) {
        TestBackend::get().sql(statement + QStringLiteral(" RETURNING 1"), {id});
    }
    // Staff rows of the address and audit rows of its accepted invitation.
    std::pair<int, int> acceptanceRows(const QString& email) {
        // Both counts come from one query and so describe the same moment. Nothing accepted reads
        // as {0, 0} and one acceptance as {1, 1}; a second acceptance written to the log would
        // raise the second number to 2. The address is lowered before it is compared.
        const QJsonArray rows = TestBackend::get().sql(
            QStringLiteral(
                "SELECT (SELECT count(*) FROM public.school_users u JOIN auth.users a "
                "ON a.id = u.id WHERE a.email = lower($1))::int AS staff, "
                "(SELECT count(*) FROM public.audit_log l JOIN public.teacher_invitations i "
                "ON l.entity_id = i.id::text WHERE i.email = lower($1) "
                "AND l.action = 'teacher_invitation.accepted')::int AS audits"),
            {email});
        const QJsonObject row = rows.first().toObject();
        return {row.value(QStringLiteral("staff")).toInt(),
                row.value(QStringLiteral("audits")).toInt()};
    }
    // The teacher's menu in the shell: their own pages and none of the administrator's.
    ::testing::AssertionResult inTeacherWorkspace() {
        // The teacher's menu is looked for first. The absence of the administrator's entry proves
        // something only once a menu is drawn, as a window still empty would lack it too.
        if (!shows(QStringLiteral("Teacher Workspace")))
            return ::testing::AssertionFailure() << "no teacher menu";
        if (showsText(root.get(), QStringLiteral("Fees & Finance")))
            return ::testing::AssertionFailure() << "the administrator's menu is shown";
        return ::testing::AssertionSuccess();
    }
    QPushButton* buttonShowing(const QString& text) {
        return test::buttonShowing(root.get(), text);
    }
    // An account holding a seat of the school that waits for its owner's word, as a seat made
    // through a link someone else could open is left by the owner's first proof: its id.
    QString waitingSeat(const QString& email) {
        // The account comes first because its id is the key of the three rows that follow: the
        // seat, the staff profile and the mark that the seat is waiting. The name and role written
        // here are the ones meetWaitingSeat() looks for on the page.
        const QString userId = TestBackend::get().createUser(email, kPassword);
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.school_users (id, school_id, role, full_name) "
                           "VALUES ($1::uuid, $2::uuid, 'teacher', 'Yaw Darko') RETURNING id"),
            {userId, hill.id});
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.staff_profiles (staff_user_id, school_id) "
                           "VALUES ($1::uuid, $2::uuid) RETURNING staff_user_id"),
            {userId, hill.id});
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO velmora_private.waiting_seats (user_id, school_id) "
                           "VALUES ($1::uuid, $2::uuid) RETURNING user_id"),
            {userId, hill.id});
        return userId;
    }
    // Whether the account still holds a seat, and whether it still waits.
    std::pair<bool, bool> seat(const QString& userId) {
        // The first value tells whether the seat is held, the second whether it waits. Unanswered
        // is {true, true}, accepted {true, false} and declined {false, false}.
        const QJsonObject row =
            TestBackend::get()
                .sql(QStringLiteral(
                         "SELECT EXISTS (SELECT FROM public.school_users WHERE id = $1::uuid) "
                         "AS held, EXISTS (SELECT FROM velmora_private.waiting_seats "
                         "WHERE user_id = $1::uuid) AS waits"),
                     {userId})
                .first()
                .toObject();
        return {row.value(QStringLiteral("held")).toBool(),
                row.value(QStringLiteral("waits")).toBool()};
    }
    // Signs in as the seat's owner, who meets the waiting seat among the pending invitations.
    void meetWaitingSeat(const QString& email) {
        ASSERT_TRUE(reaches(QStringLiteral("/login")));
        signIn(email, kPassword);
        ASSERT_TRUE(reaches(QStringLiteral("/teacher-invitations")));
        ASSERT_TRUE(shows(QStringLiteral("A school seat waits for your answer")));
        EXPECT_TRUE(showsText(root.get(), QStringLiteral("Hill School")));
        EXPECT_TRUE(showsText(root.get(), QStringLiteral("School code: ") + hill.code));
        EXPECT_TRUE(showsText(root.get(), QStringLiteral("Yaw Darko · teacher")));
    }

    // The fixture is built anew for each test, so each has a school of its own and may suspend it
    // without touching the others.
    test::TestSchool hill = test::TestSchool::create(QStringLiteral("Hill School"));
};

} // namespace

// The whole road of an address that has no account yet: the form's own refusals, one acceptance,
// the rows it leaves on the server, and the link refused when it is opened again.
TEST_F(TeacherInvitationRoad, ANewTeacherAcceptsTheEmailedLinkWithANewPasswordOnce) {
    const QString email = TestBackend::uniqueEmail(QStringLiteral("kofi"));
    const QUrl link =
        invite(email, QStringLiteral("Kofi Boateng"), QStringLiteral("class_teacher"));
    // The application has to have come to rest on its first page before the link is opened, or its
    // own first move could take the place of the link's.
    ASSERT_TRUE(reaches(QStringLiteral("/login")));

    links->open(link);
    ASSERT_TRUE(reaches(QStringLiteral("/teacher-invitation")));
    ASSERT_TRUE(shows(QStringLiteral("Teacher Invitation")));
    for (const QString& value : {QStringLiteral("Kofi Boateng"), email,
                                 QStringLiteral("Hill School"), QStringLiteral("Class Teacher")})
        EXPECT_TRUE(showsText(root.get(), value)) << value.toStdString();

    click(QStringLiteral("Continue with a password"));
    ASSERT_TRUE(shows(QStringLiteral("Create Teacher Account")));
    // The form's own checks send nothing. Return in a field sends the form, as the button does.
    const struct {
        // Each row breaks one rule. "short-7" has 7 characters, one too few, and is confirmed
        // correctly; the second pair is long enough and differs in its last character.
        const char* password;
        const char* confirmation;
        const char* sentence;
    } checks[] = {
        {"short-7", "short-7", "Password must contain at least 8 characters."},
        {"teacher-pass-1", "teacher-pass-2", "The passwords do not match."},
    };
    for (const auto& check : checks) {
        typeInto(root.get(), QStringLiteral("Password"), QString::fromUtf8(check.password));
        typeInto(root.get(), QStringLiteral("Confirm password"),
                 QString::fromUtf8(check.confirmation));
        QLineEdit* confirmation =
            test::fieldLabelled(root.get(), QStringLiteral("Confirm password"));
        // Puts the focus in the field the way a person does before Return is pressed there.
        test::clickWidget(confirmation);
        QTest::keyClick(confirmation, Qt::Key_Return);
        EXPECT_TRUE(shows(QString::fromUtf8(check.sentence))) << check.sentence;
    }
    // Read before the valid attempt, so that the single acceptance counted later cannot have come
    // from a refused one.
    EXPECT_EQ(acceptanceRows(email), std::make_pair(0, 0));

    typeInto(root.get(), QStringLiteral("Password"), kPassword);
    typeInto(root.get(), QStringLiteral("Confirm password"), kPassword);
    QPushButton* create = buttonShowing(QStringLiteral("Create Teacher Account"));
    ASSERT_TRUE(create);
    // A double click: the second lands on a disabled button.
    QTest::mouseClick(create, Qt::LeftButton);
    // Checked without waiting: the button must be disabled while the first click is being handled,
    // not when the server answers. Otherwise the second click would send the form again.
    EXPECT_FALSE(create->isEnabled());
    EXPECT_FALSE(buttonShowing(QStringLiteral("Continue with Google"))->isEnabled());
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(shows(QStringLiteral("Your teacher access is ready.")));
    EXPECT_EQ(path(), QStringLiteral("/teacher-invitation")); // the success shows first
    // The page leaves by itself after the success has been shown; nothing is clicked here.
    ASSERT_TRUE(waitUntil([&] { return path() != QStringLiteral("/teacher-invitation"); }));
    EXPECT_TRUE(inTeacherWorkspace());
    // Accepting with a new password also signs the new account in, as the test has made no sign-in
    // of its own.
    EXPECT_EQ(client->auth().currentSession()->user.email, email);
    EXPECT_EQ(acceptanceRows(email), std::make_pair(1, 1));
    // The inner joins give a row only if the account, its seat and its staff profile all exist, so
    // one row proves all three. The role is the one the invitation was made with.
    const QJsonArray staff = TestBackend::get().sql(
        QStringLiteral("SELECT u.role, u.full_name, p.status FROM public.school_users u "
                       "JOIN auth.users a ON a.id = u.id JOIN public.staff_profiles p "
                       "ON p.staff_user_id = u.id WHERE a.email = lower($1)"),
        {email});
    ASSERT_EQ(staff.size(), 1);
    EXPECT_EQ(staff.first().toObject().value("role").toString(), QStringLiteral("class_teacher"));
    EXPECT_EQ(staff.first().toObject().value("full_name").toString(),
              QStringLiteral("Kofi Boateng"));
    EXPECT_EQ(staff.first().toObject().value("status").toString(), QStringLiteral("active"));

    // The same link a second time is spent.
    runTask(client->auth().signOut());
    // Signing out first matters, as the link should be refused for being spent and not be met by a
    // teacher who is already in the workspace.
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    links->open(link);
    ASSERT_TRUE(shows(QStringLiteral("Invitation unavailable")));
    EXPECT_TRUE(shows(QStringLiteral("This invitation is no longer valid.")));
    click(QStringLiteral("Return to login"));
    EXPECT_TRUE(reaches(QStringLiteral("/login")));
}

TEST_F(TeacherInvitationRoad, AnExistingAccountAcceptsWithItsOwnPasswordOnly) {
    const QString email = TestBackend::uniqueEmail(QStringLiteral("abena"));
    // The account exists before the invitation does, which is what makes the attempt to create one
    // fail below.
    TestBackend::get().createUser(email, kPassword);
    const QUrl link = invite(email, QStringLiteral("Abena Owusu"));
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    links->open(link);
    ASSERT_TRUE(shows(QStringLiteral("Abena Owusu")));
    EXPECT_TRUE(showsText(root.get(), QStringLiteral("Teacher")));

    click(QStringLiteral("Continue with a password"));
    // A new account for an address that has one is refused by the server.
    typeInto(root.get(), QStringLiteral("Password"), kPassword);
    typeInto(root.get(), QStringLiteral("Confirm password"), kPassword);
    click(QStringLiteral("Create Teacher Account"));
    ASSERT_TRUE(shows(QStringLiteral("An account already exists for this email. Sign in with your "
                                     "existing password instead.")));

    ASSERT_TRUE(clickText(root.get(), QStringLiteral("I already have a Velmora account")));
    // Changing to the other form takes away the confirmation field and also the refusal that
    // belonged to the form before it.
    EXPECT_FALSE(showsText(root.get(), QStringLiteral("Confirm password")));
    EXPECT_FALSE(showsText(root.get(), QStringLiteral("An account already exists")));
    // An empty password gets the form's own sentence, while the wrong one below gets the sentence
    // for an account that does not match.
    typeInto(root.get(), QStringLiteral("Password"), QString());
    click(QStringLiteral("Sign in and accept invitation"));
    ASSERT_TRUE(shows(QStringLiteral("Enter your current password.")));
    typeInto(root.get(), QStringLiteral("Password"), QStringLiteral("not-my-password"));
    click(QStringLiteral("Sign in and accept invitation"));
    ASSERT_TRUE(shows(QStringLiteral("The password does not match the invited account.")));
    // A refused password must leave nobody signed in, or the application could go on with an
    // account that has not accepted.
    EXPECT_FALSE(client->auth().currentSession().has_value());

    typeInto(root.get(), QStringLiteral("Password"), kPassword);
    click(QStringLiteral("Sign in and accept invitation"));
    ASSERT_TRUE(shows(QStringLiteral("Your teacher access is ready.")));
    EXPECT_TRUE(inTeacherWorkspace());
    // One seat and one acceptance after three refused attempts: none of them left anything behind.
    EXPECT_EQ(acceptanceRows(email), std::make_pair(1, 1));
}

TEST_F(TeacherInvitationRoad, ASignedInAccountCompletesOnlyItsOwnInvitationAndOnlyOnce) {
    const QString invited = TestBackend::uniqueEmail(QStringLiteral("esi"));
    TestBackend::get().createUser(invited, kPassword);
    const QString other = TestBackend::uniqueEmail(QStringLiteral("yaw"));
    TestBackend::get().createUser(other, kPassword);
    const QUrl link = invite(invited, QStringLiteral("Esi Mensah"));

    // Another account signed in sees the invitation and nothing is sent for it.
    runTask(client->auth().signInWithPassword(other, kPassword));
    // Where this account lands does not matter here. The wait lets the move that follows its
    // sign-in finish before the link is opened, so that the two do not compete.
    ASSERT_TRUE(waitUntil([&] { return path() != QStringLiteral("/login"); }));
    links->open(link);
    ASSERT_TRUE(reaches(QStringLiteral("/teacher-invitation")));
    ASSERT_TRUE(shows(QStringLiteral("Esi Mensah")));
    (void)waitUntil([] { return false; }, std::chrono::milliseconds(300));
    // Looked for after a short fixed wait, since an acceptance wrongly sent for the other account
    // would need a moment to show. The enabled Google button tells that no acceptance is under
    // way.
    EXPECT_FALSE(showsText(root.get(), QStringLiteral("Your teacher account")));
    EXPECT_TRUE(buttonShowing(QStringLiteral("Continue with Google"))->isEnabled());
    // Both accounts are counted: the one signed in must not have gained a seat, and the invitation
    // must not have been used up for the one invited.
    EXPECT_EQ(acceptanceRows(other), std::make_pair(0, 0));
    EXPECT_EQ(acceptanceRows(invited), std::make_pair(0, 0));

    // Signing in as the invited address, twice in a row as a returning browser may, completes
    // the invitation once: the second event neither sends again nor shows a refusal.
    runTask(client->auth().signInWithPassword(invited, kPassword));
    runTask(client->auth().signInWithPassword(invited, kPassword));
    ASSERT_TRUE(shows(QStringLiteral("Your teacher account has been created successfully.")));
    EXPECT_FALSE(showsText(root.get(), QStringLiteral("no longer valid")));
    EXPECT_TRUE(inTeacherWorkspace());
    // The sentence on the page could hide a second acceptance, but the log could not: it would
    // count 2 for this address.
    EXPECT_EQ(acceptanceRows(invited), std::make_pair(1, 1));
    EXPECT_EQ(acceptanceRows(other), std::make_pair(0, 0));
}

TEST_F(TeacherInvitationRoad, AnAccountSignedInWithTheInvitedAddressCompletesOnOpeningTheLink) {
    const QString email = TestBackend::uniqueEmail(QStringLiteral("ama"));
    TestBackend::get().createUser(email, kPassword);
    const QUrl link = invite(email, QStringLiteral("Ama Darko"));
    runTask(client->auth().signInWithPassword(email, kPassword));
    // An invited account without a school is led to its pending invitations. The link is opened
    // from there, so the page already in sight has to give way to it.
    ASSERT_TRUE(reaches(QStringLiteral("/teacher-invitations")));
    links->open(link);
    // No button is pressed: the session's address is the invited one, so opening the link is
    // enough to complete it.
    ASSERT_TRUE(shows(QStringLiteral("Your teacher account has been created successfully.")));
    EXPECT_TRUE(inTeacherWorkspace());
    EXPECT_EQ(acceptanceRows(email), std::make_pair(1, 1));
}

TEST_F(TeacherInvitationRoad, LinksThatCannotBeUsedShowWhy) {
    const QString expired = TestBackend::uniqueEmail(QStringLiteral("late"));
    const QUrl expiredLink = invite(expired, QStringLiteral("Late Teacher"));
    // Everything else about this invitation stays valid, so the date, one minute in the past, is
    // the only reason to refuse it.
    sql(QStringLiteral("UPDATE public.teacher_invitations SET expires_at = now() - interval '1 "
                       "minute' WHERE id = $1::uuid"),
        invitationId(expiredLink));
    QUrl wrongToken =
        invite(TestBackend::uniqueEmail(QStringLiteral("guess")), QStringLiteral("G"));
    QUrlQuery query(wrongToken);
    // The old token is removed before the new one is added, because adding alone would leave two
    // items of that name. The query is a copy, so it has to be put back into the link afterwards.
    query.removeQueryItem(QStringLiteral("token"));
    query.addQueryItem(QStringLiteral("token"), QStringLiteral("0").repeated(64));
    wrongToken.setQuery(query);

    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    for (const QUrl& link : {expiredLink, wrongToken}) {
        links->open(link);
        EXPECT_TRUE(shows(QStringLiteral("This invitation is no longer valid.")))
            << link.toString().toStdString();
        click(QStringLiteral("Return to login"));
        ASSERT_TRUE(reaches(QStringLiteral("/login")));
    }

    // A suspended school's invitation is no longer valid either.
    const QString suspended = TestBackend::uniqueEmail(QStringLiteral("shut"));
    // Invited while the school is still active, so that the suspension after it is the one thing
    // wrong with the link.
    const QUrl suspendedLink = invite(suspended, QStringLiteral("Shut Teacher"));
    // Comes last because the three invitations belong to the same school. Suspended earlier, it
    // would give the other links a second reason for the same sentence.
    sql(QStringLiteral(
            "UPDATE public.schools SET platform_status = 'suspended' WHERE id = $1::uuid"),
        hill.id);
    links->open(suspendedLink);
    EXPECT_TRUE(shows(QStringLiteral("This invitation is no longer valid.")));
}

TEST_F(TeacherInvitationRoad, AnAccountThatSignedUpByItselfAcceptsFromItsPendingInvitations) {
    const QString email = TestBackend::uniqueEmail(QStringLiteral("kwame"));
    TestBackend::get().createUser(email, kPassword);
    // The link it returns is left unused on purpose: this teacher finds the invitation through the
    // address of the account, not through the e-mail.
    invite(email, QStringLiteral("Kwame Asante"));

    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    signIn(email, kPassword);
    ASSERT_TRUE(reaches(QStringLiteral("/teacher-invitations")));
    ASSERT_TRUE(shows(QStringLiteral("Hill School")));
    EXPECT_TRUE(showsText(root.get(), QStringLiteral("School code: ") + hill.code));
    EXPECT_TRUE(showsText(root.get(), QStringLiteral("Kwame Asante · teacher")));
    EXPECT_TRUE(showsText(root.get(),
                          QStringLiteral("Confirm below to join this school with your signed-in "
                                         "account.")));

    // Dismissing the question changes nothing, nor does Return, which gives its safe answer:
    // joining a school is not taken back from here.
    for (const bool byReturn : {false, true}) {
        SCOPED_TRACE(byReturn ? "Return" : "Cancel");
        click(QStringLiteral("Review and accept invitation"));
        // The question names the school, its code and the role, so the teacher can tell what is
        // being joined before answering.
        ASSERT_TRUE(shows(QStringLiteral("Join Hill School (") + hill.code +
                          QStringLiteral(") as teacher?")));
        if (byReturn)
            EXPECT_EQ(returnOn(shownDialog(root.get())), QStringLiteral("Cancel"));
        else
            click(QStringLiteral("Cancel"));
        // The question has to be gone before the next round opens it again, and before the rows
        // are counted as unchanged.
        EXPECT_TRUE(waitUntil(
            [&] { return !showsText(root.get(), QStringLiteral("Accept teacher invitation?")); }));
        EXPECT_EQ(acceptanceRows(email), std::make_pair(0, 0));
    }

    click(QStringLiteral("Review and accept invitation"));
    click(QStringLiteral("Accept invitation"));
    EXPECT_TRUE(inTeacherWorkspace());
    // One acceptance in all, although the question was opened three times.
    EXPECT_EQ(acceptanceRows(email), std::make_pair(1, 1));
}

// The owner of a seat that waits for the owner's word meets it after signing in, and one "Accept"
// keeps it as it was: the teacher's workspace opens.
TEST_F(TeacherInvitationRoad, AWaitingSeatAcceptedOpensTheWorkspace) {
    const QString email = TestBackend::uniqueEmail(QStringLiteral("kept-seat"));
    const QString userId = waitingSeat(email);
    meetWaitingSeat(email);
    click(QStringLiteral("Accept"));
    EXPECT_TRUE(inTeacherWorkspace());
    // The seat is still held and no longer waits: accepting removes the waiting mark and leaves
    // the seat itself.
    EXPECT_EQ(seat(userId), std::make_pair(true, false));
}

// "Decline", confirmed, lets the waiting seat go and leads where an account of no school goes;
// dismissing the question keeps it waiting.
TEST_F(TeacherInvitationRoad, AWaitingSeatDeclinedLetsTheOwnerGo) {
    const QString email = TestBackend::uniqueEmail(QStringLiteral("declined-seat"));
    const QString userId = waitingSeat(email);
    meetWaitingSeat(email);
    click(QStringLiteral("Decline"));
    ASSERT_TRUE(shows(QStringLiteral("Decline this seat?")));
    click(QStringLiteral("Cancel"));
    EXPECT_TRUE(
        waitUntil([&] { return !showsText(root.get(), QStringLiteral("Decline this seat?")); }));
    // Cancelling answers nothing: the seat is held and waits as before, so the teacher can still
    // choose either way.
    EXPECT_EQ(seat(userId), std::make_pair(true, true));

    click(QStringLiteral("Decline"));
    click(QStringLiteral("Decline seat"));
    EXPECT_TRUE(reaches(QStringLiteral("/school-setup")));
    // Declining removes the seat along with its waiting mark, which is why the account is then led
    // to the setup of a school.
    EXPECT_EQ(seat(userId), std::make_pair(false, false));
}

// What changed on the server between the list and the teacher's confirmation reaches the page as
// the server's refusal, and the invitation stays listed.
TEST_F(TeacherInvitationRoad, PendingInvitationsThatChangedBeforeAcceptanceAreRefused) {
    // Each row holds a change made behind the page's back, the sentence expected when the teacher
    // accepts all the same, and what the page says after a refresh. The two sentences can differ:
    // an invitation already accepted is refused as such at first, and after the refresh it is not
    // listed at all.
    const struct {
        const char* change;
        const char* sentence;
        const char* afterRefresh;
    } cases[] = {
        {"UPDATE public.teacher_invitations SET expires_at = now() - interval '1 minute' "
         "WHERE id = $1::uuid",
         "This invitation has expired. Ask your school administrator to resend it.",
         "This invitation expired. Ask your school administrator to resend it."},
        {"UPDATE public.schools SET platform_status = 'suspended' WHERE id = (SELECT school_id "
         "FROM public.teacher_invitations WHERE id = $1::uuid)",
         "This school is unavailable. Contact its administrator.",
         "This school is unavailable. Contact its administrator."},
        {"UPDATE public.teacher_invitations SET accepted_at = now() WHERE id = $1::uuid",
         "This invitation has already been accepted.", "No pending invitation was found."},
        {"UPDATE auth.users SET email_confirmed_at = NULL WHERE email = (SELECT email FROM "
         "public.teacher_invitations WHERE id = $1::uuid)",
         "Verify your email, then sign in again to accept.",
         "Verify your email, then sign in again to accept."},
    };
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    for (const auto& refusal : cases) {
        SCOPED_TRACE(refusal.sentence);
        // Each round has its own school because one of the changes suspends it. With a shared
        // school the rounds after that would be refused for the suspension instead of their own
        // reason.
        const test::TestSchool school = test::TestSchool::create(QStringLiteral("Ridge School"));
        const QString email = TestBackend::uniqueEmail(QStringLiteral("pending"));
        TestBackend::get().createUser(email, kPassword);
        // Sent through this round's administrator, as invite() works for the fixture's school.
        runTask(
            app::staff::TeachersService(*school.admin.client)
                .addTeacher(email, QStringLiteral("Pending Teacher"), QStringLiteral("teacher")));
        const QString id = invitationId(QUrl(TestBackend::get().lastEmailLink(email)));

        signIn(email, kPassword);
        ASSERT_TRUE(reaches(QStringLiteral("/teacher-invitations")));
        ASSERT_TRUE(shows(QStringLiteral("Ridge School")));
        // Made after the card is in sight, so the page still offers what the server would now
        // refuse. A change made before signing in would show in the list from the start.
        sql(QString::fromUtf8(refusal.change), id);
        click(QStringLiteral("Review and accept invitation"));
        click(QStringLiteral("Accept invitation"));
        EXPECT_TRUE(shows(QString::fromUtf8(refusal.sentence)));
        EXPECT_EQ(path(), QStringLiteral("/teacher-invitations"));
        EXPECT_TRUE(showsText(root.get(), QStringLiteral("Ridge School")));
        // Only the seats are compared, as a refusal must not give the account one whatever the
        // change was.
        EXPECT_EQ(acceptanceRows(email).first, 0);

        // Refreshing shows what the server now reports, and nothing left to accept.
        click(QStringLiteral("Refresh invitation"));
        // The button is enabled again when the load has ended, which keeps the checks below from
        // reading the cards of before the refresh.
        ASSERT_TRUE(waitUntil(
            [&] { return buttonShowing(QStringLiteral("Refresh invitation"))->isEnabled(); }));
        // The refreshed cards are shown one event after the load ends.
        EXPECT_TRUE(shows(QString::fromUtf8(refusal.afterRefresh)));
        // The button may be missing, as when no invitation is listed, or be there and disabled.
        // Both mean that nothing can be accepted.
        QPushButton* accept = buttonShowing(QStringLiteral("Review and accept invitation"));
        EXPECT_TRUE(!accept || !accept->isEnabled());

        // Besides being checked itself, signing out brings the application back to the login page,
        // where the next round signs in with another account.
        click(QStringLiteral("Sign out to use another email"));
        ASSERT_TRUE(reaches(QStringLiteral("/login")));
        EXPECT_FALSE(client->auth().currentSession().has_value());
    }
}
