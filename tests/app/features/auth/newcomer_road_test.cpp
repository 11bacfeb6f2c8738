// A newcomer's whole road through the running application against the local backend: create an
// account, confirm it, sign in, set up the school, land in the workspace, sign out, recover the
// password through the e-mailed link opened as a deep link, and sign in with the new password.
// The failures a newcomer meets on the way show their sentences where they happen.
#include "app/core/accounts/auth_service.h"
#include "app/core/config/app_config.h"
#include "tests/app/features/auth/running_app.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"

#include <QTest>
#include <QUrlQuery>
#include <QUuid>
#include <gtest/gtest.h>

using namespace velmora;
using test::clickText;
using test::showsText;
using test::TestBackend;
using test::typeInto;
using test::waitUntil;

using NewcomerRoad = test::RunningApp;

// The tests drive the fixture's live application root: clicks and typed text go to its widgets,
// `reaches` waits for the router to come to rest and `shows` waits for a sentence. The database
// and the outbox are read beside it to check what the pages stored or mailed. Steps within a test
// build on each other, because the account, session and page left by one step are where the next
// begins. That is why the waits are ASSERTs: going on from the wrong page would only give
// misleading failures.
TEST_F(NewcomerRoad, FromRegistrationToTheWorkspaceAndBackThroughPasswordRecovery) {
    const QString email = TestBackend::uniqueEmail(QStringLiteral("newcomer"));
    const QString firstPassword = QStringLiteral("first-pass-1");
    const QString newPassword = QStringLiteral("second-pass-2");
    // Eight hex digits of a fresh UUID follow the prefix, as in TAKEN3f9a01bc, so repeated runs on
    // the same database do not trip over each other's rows.
    const QString takenCode =
        QStringLiteral("TAKEN") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.schools (name, school_code) VALUES ('Other', $1) "
                       "RETURNING id"),
        {takenCode});

    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    click(QStringLiteral("Register a school"));
    ASSERT_TRUE(reaches(QStringLiteral("/register")));
    typeInto(root.get(), QStringLiteral("Administrator email"), email);
    typeInto(root.get(), QStringLiteral("Password"), firstPassword);
    typeInto(root.get(), QStringLiteral("Confirm password"), firstPassword);
    click(QStringLiteral("Create account"));
    ASSERT_TRUE(shows(QStringLiteral("Account created successfully. Check your email if "
                                     "confirmation is enabled, then sign in to continue setting "
                                     "up your school.")));

    // The same address a second time: an existing account.
    click(QStringLiteral("Create account"));
    // Nothing is retyped between the two presses, so the second relies on the form still holding
    // the address and both passwords.
    ASSERT_TRUE(shows(QStringLiteral("An account already exists with this email address.")));

    // Signing in before confirming the address.
    click(QStringLiteral("Already have an account? Sign in"));
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    // The password is the right one, so the refusal can only be about the unconfirmed address.
    signIn(email, firstPassword);
    ASSERT_TRUE(shows(QStringLiteral("Email not verified — Please verify your email before "
                                     "signing in.")));

    // The confirmation e-mail's link, opened in the browser, confirms the address.
    EXPECT_TRUE(openEmailedLink(email).isValid());

    // The address is confirmed by now, so a wrong password has to give the credentials sentence
    // and no longer the verification one.
    signIn(email, QStringLiteral("not-the-password"));
    ASSERT_TRUE(shows(QStringLiteral("Sign-in failed — Please check your email and password and "
                                     "try again.")));
    // The account belongs to no school yet, which is why signing in leads to the set-up page and
    // not to the dashboard.
    signIn(email, firstPassword);
    ASSERT_TRUE(reaches(QStringLiteral("/school-setup")));

    typeInto(root.get(), QStringLiteral("School name"), QStringLiteral("Hillside Basic School"));
    // The other school's code is typed in lower case, as taken3f9a01bc, and must still be refused:
    // codes differing only in letter case count as the same.
    typeInto(root.get(), QStringLiteral("School code (unique)"), takenCode.toLower());
    typeInto(root.get(), QStringLiteral("Administrator name"), QStringLiteral("Ama Mensah"));
    typeInto(root.get(), QStringLiteral("School / administrator phone"),
             QStringLiteral("024 123 4567"));
    typeInto(root.get(), QStringLiteral("Region"), QStringLiteral("Ashanti"));
    typeInto(root.get(), QStringLiteral("District"), QStringLiteral("Kumasi"));
    click(QStringLiteral("Create school"));
    ASSERT_TRUE(
        shows(QStringLiteral("This record already exists — Please use a different value.")));

    // The prefix is lower case on purpose: hill-3f9a01bc typed here has to be stored as
    // HILL-3F9A01BC, which the query below checks.
    const QString code =
        QStringLiteral("hill-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // Only the code is typed again; the other fields must have survived the refusal for this
    // second press to succeed.
    typeInto(root.get(), QStringLiteral("School code (unique)"), code);
    click(QStringLiteral("Create school"));
    ASSERT_TRUE(reaches(QStringLiteral("/dashboard")));
    // Reads the membership straight from the database, starting from the address. One row, and not
    // two, also shows that the refused attempt left no membership behind.
    const QJsonArray staff = TestBackend::get().sql(
        QStringLiteral(
            "SELECT u.role, s.school_code FROM public.school_users u JOIN public.schools "
            "s ON s.id = u.school_id JOIN auth.users a ON a.id = u.id "
            "WHERE a.email = lower($1)"),
        {email});
    ASSERT_EQ(staff.size(), 1);
    EXPECT_EQ(staff.first().toObject().value("role").toString(), QStringLiteral("school_admin"));
    EXPECT_EQ(staff.first().toObject().value("school_code").toString(), code.toUpper());

    // Sign out from the workspace.
    test::runTask(app::accounts::AuthService(*client).signOut());
    // The sign-out went through the service on the shared client and not through a button, so
    // arriving here shows that the application follows the client's session.
    ASSERT_TRUE(reaches(QStringLiteral("/login")));

    click(QStringLiteral("Forgot password?"));
    ASSERT_TRUE(reaches(QStringLiteral("/forgot-password")));
    typeInto(root.get(), QStringLiteral("Email address"), email);
    click(QStringLiteral("Send reset link"));
    // This wait also orders the steps: `openEmailedLink` takes the newest e-mail, which would
    // still be the confirmation if the recovery had not been sent yet.
    ASSERT_TRUE(shows(QStringLiteral("If an account exists for ") + email +
                      QStringLiteral(", a password reset link has been sent.")));

    // The recovery e-mail's link returns to the application's deep link.
    const QUrl deepLink = openEmailedLink(email);
    ASSERT_EQ(deepLink.scheme(), QStringLiteral("io.supabase.velmora"))
        << deepLink.toString().toStdString();
    EXPECT_EQ(QUrlQuery(deepLink).queryItemValue(QStringLiteral("recover")), QStringLiteral("1"));
    // One signal serves two sides: the fixture passes the link to the client's auth, and the
    // application listens through the source that the links factory gave it.
    links->open(deepLink);
    ASSERT_TRUE(reaches(QStringLiteral("/reset-password")));
    // The page can show before the link has been turned into a session, and changing the password
    // needs that session.
    ASSERT_TRUE(waitUntil([&] { return client->auth().currentSession().has_value(); }));

    typeInto(root.get(), QStringLiteral("New password"), newPassword);
    typeInto(root.get(), QStringLiteral("Confirm new password"), newPassword);
    click(QStringLiteral("Update password"));
    ASSERT_TRUE(shows(QStringLiteral("Password updated")));
    // The pending recovery is already cleared while the dialog is open, before "Continue" is
    // pressed.
    EXPECT_FALSE(app::app::RecoveryLinkService::hasPendingRecovery());
    click(QStringLiteral("Continue"));
    // Still signed in through the recovery, the administrator goes on to the workspace.
    ASSERT_TRUE(reaches(QStringLiteral("/dashboard")));

    test::runTask(app::accounts::AuthService(*client).signOut());
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    signIn(email, firstPassword);
    ASSERT_TRUE(shows(QStringLiteral("Sign-in failed — Please check your email and password and "
                                     "try again.")));
    // The same account now has a school, so this sign-in goes to the dashboard and skips the
    // set-up page.
    signIn(email, newPassword);
    ASSERT_TRUE(reaches(QStringLiteral("/dashboard")));
}

TEST_F(NewcomerRoad, SignOutFromSchoolSetUpLeadsToTheSignInPageWithoutAMessage) {
    const QString email = TestBackend::uniqueEmail(QStringLiteral("setup-leaver"));
    // The account is made directly on the backend with no school, so its first sign-in lands on
    // the set-up page.
    TestBackend::get().createUser(email, QStringLiteral("secret-123"));
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    signIn(email, QStringLiteral("secret-123"));
    ASSERT_TRUE(reaches(QStringLiteral("/school-setup")));
    click(QStringLiteral("Sign out"));
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    EXPECT_FALSE(client->auth().currentSession().has_value());
    EXPECT_FALSE(test::findWidgetByText(root.get(), QStringLiteral("Sign out")));
}

TEST_F(NewcomerRoad, APortalAccountsFirstPasswordEndsOnThePortalSignInOfItsSchool) {
    const QString email = TestBackend::uniqueEmail(QStringLiteral("guardian"));
    TestBackend::get().createUser(email, QStringLiteral("temporary-1"));
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    // The portal's sign-in page asks for the set-up e-mail with the school's code in its link.
    test::runTask(client->auth().resetPasswordForEmail(
        email, app::AppConfig::passwordResetRedirect(QStringLiteral("HILL 1"))));
    const QUrl deepLink = openEmailedLink(email);
    // The portal's link carries `portal_setup` where the staff recovery above carries `recover`;
    // the rest of the test depends on that difference.
    ASSERT_EQ(QUrlQuery(deepLink).queryItemValue(QStringLiteral("portal_setup")),
              QStringLiteral("1"));
    links->open(deepLink);
    ASSERT_TRUE(reaches(QStringLiteral("/reset-password")));
    // The code contains a space, so it has to come through the encoding of the redirect, the
    // e-mailed link and the route unchanged.
    EXPECT_EQ(root->router()->currentLocation().queryValue(QStringLiteral("school")),
              QStringLiteral("HILL 1"));
    ASSERT_TRUE(waitUntil([&] { return client->auth().currentSession().has_value(); }));

    typeInto(root.get(), QStringLiteral("New password"), QStringLiteral("guardian-pass-1"));
    typeInto(root.get(), QStringLiteral("Confirm new password"), QStringLiteral("guardian-pass-1"));
    click(QStringLiteral("Update password"));
    ASSERT_TRUE(shows(QStringLiteral("Password updated")));
    // Unlike the staff recovery, the session is over as soon as the password is saved, so
    // "Continue" leads to a sign-in page.
    EXPECT_FALSE(client->auth().currentSession().has_value());
    // Only "Continue" closes the dialog.
    QWidget* dialog = test::findWidgetByText(root.get(), QStringLiteral("Continue"))->window();
    // Escape goes to the top-level widget holding the button and the click to the root's corner,
    // the two usual ways of dismissing a dialog.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::mouseClick(root.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(showsText(root.get(), QStringLiteral("Password updated")));
    EXPECT_EQ(path(), QStringLiteral("/reset-password"));
    click(QStringLiteral("Continue"));
    ASSERT_TRUE(reaches(QStringLiteral("/portal-login")));
    EXPECT_EQ(root->router()->currentLocation().queryValue(QStringLiteral("school")),
              QStringLiteral("HILL 1"));
}
