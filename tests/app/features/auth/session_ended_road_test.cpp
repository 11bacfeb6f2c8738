// The road of a person whose session ends while they work, because the account's password was
// changed on another device (which ends every other session of the account): the next thing the
// application asks of the backend meets the end, and instead of a failure worded as the
// database's, the person is asked to sign in again over the page, with what they typed still
// there under it: an announcement in its dialog, marks in the grid and their device draft. The
// same account signing in again goes on where it was; another account, or signing out, leaves
// nothing of it in sight. A page that could not check the account offers sign-out.
#include "app/core/assessment/marks_draft_service.h"
#include "app/shell/app_shell.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/storage/secure_store.h"
#include "tests/app/features/auth/session_ended.h"
#include "tests/app/features/marks/marks_page_support.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/marks_school.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::SignInAgainDialog;

// The field is found by its accessible name, and a dialog without a "Message" field is left as it
// is. A test that goes through several kinds of dialog can therefore call this on each without
// knowing which of them has one.
void typeMessage(QWidget* dialog, const QString& text) {
    for (QPlainTextEdit* field : dialog->findChildren<QPlainTextEdit*>())
        if (field->accessibleName() == QLatin1String("Message"))
            field->setPlainText(text);
}

// Gives the first matching field's text. Without such a field the result is a null string, which
// differs from any typed sentence, so a comparison fails instead of touching a missing widget.
QString messageIn(QWidget* dialog) {
    for (QPlainTextEdit* field : dialog->findChildren<QPlainTextEdit*>())
        if (field->accessibleName() == QLatin1String("Message"))
            return field->toPlainText();
    return {};
}

// Asks the database itself, so the answer does not depend on what the page shows. No row with that
// title gives an empty string, and the test then fails on the comparison with the typed sentence.
QString storedMessage(const TestSchool& school, const QString& title) {
    const QJsonArray rows =
        TestBackend::get().sql(QStringLiteral("SELECT message FROM public.school_announcements "
                                              "WHERE school_id = $1::uuid AND title = $2"),
                               {school.id, title});
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().value(QStringLiteral("message")).toString();
}

// An administrator with an announcement typed in its dialog, not saved yet.
struct TypedAnnouncement {
    // The order of these members matters, as they are built from top to bottom: the account is
    // copied out of the school made just before it, and open() then signs in with that copy.
    SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Ended Session Basic"));
    StaffAccount admin = hill.school.admin;
    AppWindow window{1366, 768};
    // Becomes null by itself when the dialog is destroyed, so stillTyped() can be asked at any
    // moment, even after the page has closed the dialog.
    QPointer<QWidget> dialog;

    ::testing::AssertionResult open() {
        // Each step needs the one before it, so the first that fails ends the road with its own
        // message, which the caller's ASSERT_TRUE prints.
        window.signInAs(admin);
        if (window.open(QStringLiteral("/communications")) != QLatin1String("/communications"))
            return ::testing::AssertionFailure() << "the page did not open";
        // A new school has no announcements, so this sentence tells that the list has been read.
        // The session is then ended on a page that has finished loading, and the save is what
        // meets the end.
        if (!showsSoon(window.page(), QStringLiteral("No announcements yet.")))
            return ::testing::AssertionFailure() << "the page did not load";
        if (!press(window.page(), QStringLiteral("Create announcement")))
            return ::testing::AssertionFailure() << "no Create announcement";
        dialog = shownDialog(&window.window);
        if (!dialog)
            return ::testing::AssertionFailure() << "no dialog";
        typeInto(dialog, QStringLiteral("Title"), QStringLiteral("Parent meeting"));
        typeMessage(dialog, QStringLiteral("Friday at 2 pm in the school hall."));
        return ::testing::AssertionSuccess();
    }
    // True only while the dialog exists, is visible and holds both typed values. The null check
    // stands first because the later parts use the dialog.
    bool stillTyped() const {
        return dialog && dialog->isVisible() &&
               fieldLabelled(dialog, QStringLiteral("Title"))->text() ==
                   QLatin1String("Parent meeting") &&
               messageIn(dialog) == QLatin1String("Friday at 2 pm in the school hall.");
    }
};

// Follows one save through the whole interruption: refused for want of a session, a wrong password
// in the offer, the right password, and the same save pressed again from the dialog that stayed
// open.
TEST(SessionEndedRoad, AnAnnouncementTypedBeforeTheEndIsSavedOnceTheSameAccountSignsInAgain) {
    TypedAnnouncement typed;
    ASSERT_TRUE(typed.open());
    endSessionElsewhere(typed.admin);

    ASSERT_TRUE(press(typed.dialog, QStringLiteral("Save draft")));
    SignInAgainDialog* again = offerIn(&typed.window.window);
    ASSERT_NE(again, nullptr) << "no sign-in offered";
    EXPECT_TRUE(showsText(again, sessionExpired));
    // The address is already filled in, which is why only the password is typed in the steps
    // below.
    EXPECT_EQ(fieldLabelled(again, QStringLiteral("Email address"))->text(), typed.admin.email);
    // Compared with an empty list rather than asked whether it is empty, so a failure prints the
    // wording that was found.
    EXPECT_EQ(foreignWordingIn(&typed.window.window), QStringList());
    EXPECT_TRUE(typed.stillTyped());
    EXPECT_EQ(typed.window.currentPath(), QStringLiteral("/communications"));

    // A wrong password is refused in the offer itself, which stays.
    typeInto(again, QStringLiteral("Password"), QStringLiteral("not-the-password"));
    ASSERT_TRUE(press(again, QStringLiteral("Sign in")));
    EXPECT_TRUE(showsSoon(again, QStringLiteral("Sign-in failed — Please check your email and "
                                                "password and try again.")));
    EXPECT_TRUE(again->isVisible());

    // The password is read from the same account object that was handed to endSessionElsewhere(),
    // so it has to be the one that is valid after the change on the other device.
    typeInto(again, QStringLiteral("Password"), typed.admin.password);
    ASSERT_TRUE(press(again, QStringLiteral("Sign in")));
    ASSERT_TRUE(offerGone(&typed.window.window));
    EXPECT_EQ(typed.window.currentPath(), QStringLiteral("/communications"));
    ASSERT_TRUE(typed.stillTyped()) << "the typed announcement is still there";

    // The person presses the button a second time; the test does not expect the interrupted save
    // to be sent by the sign-in.
    ASSERT_TRUE(press(typed.dialog, QStringLiteral("Save draft")));
    // Waiting until the title is drawn in the page lets the save finish first, so the database
    // query after it needs no wait of its own.
    EXPECT_TRUE(drawsSoon(typed.window.page(), QStringLiteral("Parent meeting")));
    EXPECT_EQ(storedMessage(typed.hill.school, QStringLiteral("Parent meeting")),
              QStringLiteral("Friday at 2 pm in the school hall."));
}

TEST(SessionEndedRoad, AMoveAfterTheEndAsksToSignInWhereThePersonWasAndGoesOnAfter) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Moving Basic"));
    StaffAccount admin = hill.school.admin;
    AppWindow window(1366, 768);
    window.signInAs(admin);
    ASSERT_EQ(window.open(QStringLiteral("/communications")), QStringLiteral("/communications"));
    // Remembered before the end so that the widget itself can be compared later. The path alone
    // would also match a page that had been built anew at the same address.
    QPointer<QWidget> page = window.page();
    endSessionElsewhere(admin);

    // The next menu entry: its check of the account meets the end.
    ASSERT_TRUE(clickText(window.shell(), QStringLiteral("Classes")));
    SignInAgainDialog* again = offerIn(&window.window);
    ASSERT_NE(again, nullptr) << "no sign-in offered";
    EXPECT_EQ(window.currentPath(), QStringLiteral("/communications"));
    EXPECT_EQ(window.page(), page.data()) << "the page in sight stays";
    EXPECT_EQ(foreignWordingIn(&window.window), QStringList());

    // Back as the same account, the press made meanwhile is carried out.
    typeInto(again, QStringLiteral("Password"), admin.password);
    ASSERT_TRUE(press(again, QStringLiteral("Sign in")));
    ASSERT_TRUE(offerGone(&window.window));
    // Nothing is clicked after the sign-in, so reaching this path shows that the earlier press was
    // kept. It is waited for because the offer may close before the move is finished.
    EXPECT_TRUE(waitUntil([&] { return window.currentPath() == QLatin1String("/classes"); }))
        << window.currentPath().toStdString();
}

TEST(SessionEndedRoad, TypedMarksAndTheirDeviceDraftWaitForTheSameAccount) {
    const QString ama = QStringLiteral("Ama Mensah");
    // The order of the names matters: the last check takes the learner at index 0, who has to be
    // Ama, the one whose mark is typed.
    MarksSchool hill = MarksSchool::create({ama, QStringLiteral("Kofi Boateng")},
                                           QStringLiteral("Ended Marks School"));
    const QString period = hill.addPeriod(hill.termId);
    // Declared before the window, which is given a pointer to it. Locals are destroyed in reverse
    // order, so the store outlives the window that uses it.
    storage::MemorySecureStore store;
    // The key is made of the teacher, the school and the period, the same three the page works
    // with, so the test can look up the very draft that the page writes.
    const QString draftKey =
        app::assessment::MarksDraftService::key(hill.teacher.userId, hill.school.id, period);
    AppWindow window(&store, 1366, 768);
    window.signInAs(hill.teacher);
    window.open(QStringLiteral("/marks?period=") + period);
    ASSERT_TRUE(waitUntil([&] { return markCell(window.page(), ama, classScoreTitle); }));
    typeMark(window.page(), ama, classScoreTitle, QStringLiteral("24"));
    // The session may be ended only after this message. Without the wait, the later check of the
    // draft could run before it had been stored.
    ASSERT_TRUE(eventuallyShows(window.page(), QStringLiteral("Device draft saved.")));
    endSessionElsewhere(hill.teacher);

    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Save marks")));
    SignInAgainDialog* again = offerIn(&window.window);
    ASSERT_NE(again, nullptr) << "no sign-in offered";
    EXPECT_EQ(foreignWordingIn(&window.window), QStringList());
    EXPECT_EQ(markCell(window.page(), ama, classScoreTitle)->text(), QStringLiteral("24"));
    // A new service over the same store reads what was really stored, not something the page still
    // holds in memory.
    EXPECT_TRUE(runTask(app::assessment::MarksDraftService(&store).read(draftKey)).has_value())
        << "the device draft is kept";
    // The interrupted save left nothing on the server, so the mark found at the end can come only
    // from the second save.
    EXPECT_TRUE(hill.storedMarks(period).isEmpty());

    typeInto(again, QStringLiteral("Password"), hill.teacher.password);
    ASSERT_TRUE(press(again, QStringLiteral("Sign in")));
    ASSERT_TRUE(offerGone(&window.window));
    ASSERT_EQ(markCell(window.page(), ama, classScoreTitle)->text(), QStringLiteral("24"));
    // The press is tried until it is taken, as the button need not be ready the moment the offer
    // closes. The first press that succeeds ends the wait, so the marks are not sent twice from
    // here.
    ASSERT_TRUE(waitUntil([&] { return clickText(window.page(), QStringLiteral("Save marks")); }));
    // The press returns before the server has answered, so the stored marks are polled. They are
    // keyed by learner and score type joined with "::", and the value is compared as text.
    ASSERT_TRUE(waitUntil([&] {
        return hill.storedMarks(period).value(hill.learnerIds.at(0) + QStringLiteral("::") +
                                              hill.classScoreId) == QLatin1String("24");
    }));
}

TEST(SessionEndedRoad, AnotherAccountOrASignOutLeavesNothingTypedInSight) {
    // Dialogs a page opens over itself and over the whole window alike.
    const struct {
        // One row for each dialog: where it is opened, the button that opens it, the field to fill
        // and the button that saves. Three dialogs with two ways of leaving make six rounds, each
        // with its own school and window.
        const char* name;
        QString route;
        QString opens;
        QString field;
        QString typed;
        QString saves;
    } dialogs[] = {
        {"an announcement", QStringLiteral("/communications"),
         QStringLiteral("Create announcement"), QStringLiteral("Title"),
         QStringLiteral("Parent meeting"), QStringLiteral("Save draft")},
        {"an admission", QStringLiteral("/admissions"), QStringLiteral("New admission"),
         QStringLiteral("Full name *"), QStringLiteral("Fatima Mensah"),
         QStringLiteral("Save application")},
        {"a learner", QStringLiteral("/students"), QStringLiteral("Add learner"),
         QStringLiteral("Full name (surname first) *"), QStringLiteral("Owusu Abena"),
         QStringLiteral("Save learner")},
    };
    const struct {
        const char* name;
        // Takes the school as well as the offer, because signing in as another account needs the
        // teacher's address and password. Signing out ignores it.
        std::function<void(const SchoolWithStaff&, SignInAgainDialog*)> leave;
        QString landsOn;
    } cases[] = {
        {"another account signs in",
         [](const SchoolWithStaff& hill, SignInAgainDialog* again) {
             // The address has to be typed over here, since the offer comes filled in with the
             // account whose session ended.
             typeInto(again, QStringLiteral("Email address"), hill.teacher.email);
             typeInto(again, QStringLiteral("Password"), hill.teacher.password);
             ASSERT_TRUE(press(again, QStringLiteral("Sign in")));
         },
         QStringLiteral("/dashboard")},
        {"the person signs out",
         [](const SchoolWithStaff&, SignInAgainDialog* again) {
             ASSERT_TRUE(press(again, QStringLiteral("Sign out")));
         },
         QStringLiteral("/login")},
    };
    for (const auto& d : dialogs) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(d.name) + ", " + c.name);
            const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Left Basic"));
            hill.school.addYear(QStringLiteral("2026/2027"));
            hill.school.addClass(QStringLiteral("Basic 4"), 4);
            StaffAccount admin = hill.school.admin;
            AppWindow window(1366, 768);
            window.signInAs(admin);
            ASSERT_EQ(window.open(d.route), d.route);
            // Pressing is repeated until the button can be found, as it may appear only after the
            // route has loaded.
            ASSERT_TRUE(waitUntil([&] { return press(window.page(), d.opens); }));
            QPointer<QWidget> dialog = shownDialog(&window.window);
            ASSERT_TRUE(dialog);
            typeInto(dialog, d.field, d.typed);
            typeMessage(dialog, QStringLiteral("Friday at 2 pm in the school hall."));
            endSessionElsewhere(admin);
            ASSERT_TRUE(press(dialog, d.saves));
            SignInAgainDialog* again = offerIn(&window.window);
            ASSERT_NE(again, nullptr) << "no sign-in offered";
            ASSERT_TRUE(dialog && dialog->isVisible()) << "the dialog waits under the offer";

            // An ASSERT inside the function returns from that function alone, so this wrapper is
            // what stops the test when a step of leaving fails.
            ASSERT_NO_FATAL_FAILURE(c.leave(hill, again));
            ASSERT_TRUE(offerGone(&window.window));
            ASSERT_TRUE(waitUntil([&] { return window.currentPath() == c.landsOn; }))
                << window.currentPath().toStdString();
            // The dialog may be destroyed or merely hidden, and both count as gone. The pointer is
            // looked at afresh on each poll, so destruction during the wait is noticed.
            EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
            EXPECT_FALSE(showsDialog(&window.window));
            EXPECT_FALSE(showsText(&window.window, d.typed));
            // Applies where a shell is shown, which is after the teacher's sign-in. The role is
            // read once loading has ended, so that it is the new account's and not one left from
            // before.
            if (app::AppShell* shell = window.shell()) {
                ASSERT_TRUE(waitUntil([&] { return !shell->isLoading(); }));
                EXPECT_EQ(shell->role(), QStringLiteral("teacher")) << "the shell is the teacher's";
            }
        }
    }
}

TEST(SessionEndedRoad, ThePageThatCouldNotCheckTheAccountOffersSignOut) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Unchecked Basic"));
    // Stands before the window, which is given its address, and so is still there when the window
    // is destroyed.
    ForwardingProxy network;
    // Only answers about school_users are lost. Signing in goes through, and it is the check of
    // the account after it that fails.
    network.loseAnswers([](const RecordedRequest& request) {
        return request.target.startsWith("/rest/v1/school_users");
    });
    AppWindow window(1366, 768, network.url());
    window.signInAs(hill.school.admin);
    // open() gives the path the window ended on, so asking for the dashboard and getting the error
    // page is the expected result.
    ASSERT_EQ(window.open(QStringLiteral("/dashboard")), QStringLiteral("/account-error"));
    EXPECT_TRUE(showsText(&window.window, QStringLiteral("Could not load your account")));

    // Retrying while the account still cannot be checked leaves the way out in place.
    ASSERT_TRUE(press(&window.window, QStringLiteral("Retry account lookup")));
    EXPECT_EQ(window.open(QStringLiteral("/dashboard")), QStringLiteral("/account-error"));
    ASSERT_TRUE(press(&window.window, QStringLiteral("Sign out")));
    ASSERT_TRUE(waitUntil([&] { return window.currentPath() == QLatin1String("/login"); }));
    // Leaving the page is not enough: the session has to be gone from the shared client too, or
    // the next check would find the same account again.
    EXPECT_FALSE(backend::BackendClient::instance().auth().currentSession());
}

} // namespace
} // namespace velmora::test
