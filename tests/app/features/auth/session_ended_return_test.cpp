// The way back after a session ended elsewhere, clicking and typing as a person does against the
// local backend: the sign-in offered takes the keys wherever it appears; back as the same account,
// what failed for want of the session reads again (or says it could not be read, and nothing
// unread is saved), the focus is where it was and the line saying the session ended goes; and a
// person who gives up instead keeps the account's drafts, and may ask for a new password first.
#include "app/core/assessment/marks_draft_service.h"
#include "platform/storage/secure_store.h"
#include "tests/app/features/auth/session_ended.h"
#include "tests/app/features/marks/marks_page_support.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/marks_school.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_backend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::SignInAgainDialog;

// A school whose teacher Kofi Boateng teaches two subjects in Basic 5 this year.
struct AssignedSchool {
    // Must stay declared before `admin`, which is initialised from it.
    SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Assigned Basic"));
    // A copy of its own, because `endSessionElsewhere` writes the new password into the account it
    // is given. After that call this copy has the password that works, while the one inside `hill`
    // still has the old one.
    StaffAccount admin = hill.school.admin;

    // Sets up three class subjects, Science and English in Basic 5 and Science in Basic 6, but
    // assigns the teacher only the two in Basic 5. The grid therefore has one box that must stay
    // unticked, and "2 selected" cannot come from ticking everything.
    AssignedSchool() {
        const QString year = hill.school.addYear(QStringLiteral("2026/2027"));
        const QString basic5 = hill.school.addClass(QStringLiteral("Basic 5"), 5);
        const QString basic6 = hill.school.addClass(QStringLiteral("Basic 6"), 6);
        const QJsonArray subjects = TestBackend::get().sql(
            "INSERT INTO public.subjects (school_id, name, code, phase) VALUES "
            "($1::uuid, 'Science', 'SCI', 'Basic 2–9'), ($1::uuid, 'English', 'ENG', 'Basic 2–9') "
            "RETURNING id, name",
            {hill.school.id});
        QString science, english;
        // The ids are matched by name, so the order of the returned rows does not matter. Whatever
        // is not Science is taken for English, which holds only while exactly these two subjects
        // are inserted.
        for (const QJsonValue& row : subjects)
            (row.toObject().value("name").toString() == "Science" ? science : english) =
                row.toObject().value("id").toString();
        TestBackend::get().sql(
            "INSERT INTO public.class_subjects (school_id, class_id, subject_id) VALUES "
            "($1::uuid, $2::uuid, $3::uuid), ($1::uuid, $2::uuid, $4::uuid), "
            "($1::uuid, $5::uuid, $3::uuid) RETURNING id",
            {hill.school.id, basic5, science, english, basic6});
        // The numbering differs from the insert above: here $4 is Science, $5 is English and $6 is
        // the year, shared by both rows.
        TestBackend::get().sql(
            "INSERT INTO public.teacher_assignments (school_id, teacher_user_id, class_id, "
            "subject_id, academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, "
            "$6::uuid), ($1::uuid, $2::uuid, $3::uuid, $5::uuid, $6::uuid) RETURNING id",
            {hill.school.id, hill.teacher.userId, basic5, science, english, year});
    }
    // Counts in the database itself, past the window and its network, so the number holds even
    // when the application's own requests fail.
    qsizetype storedAssignments() const {
        return TestBackend::get()
            .sql("SELECT id FROM public.teacher_assignments WHERE teacher_user_id = $1::uuid",
                 {hill.teacher.userId})
            .size();
    }
};

// Finds a visible button by its accessible name and gives null when there is none, so it can serve
// as the condition of a wait. Wait for a box this way before dereferencing the result.
QAbstractButton* box(QWidget* dialog, const QString& name) {
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == name && button->isVisible())
            return button;
    }
    return nullptr;
}

// Types text where the window's keyboard focus is, as a person does who looks at the window.
void typeWhereTheFocusIs(QWidget* window, const QString& text) {
    // The window's own focus widget is asked for, not the application's, so this works even when
    // the test window is not the active one. The ASSERT below leaves only this helper, which is
    // why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    QWidget* focused = window->focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClicks(focused, text);
}

TEST(SessionEndedReturn, TeachingAssignmentsOpenedAfterTheEndReadAgainOnceTheAccountIsBack) {
    AssignedSchool school;
    AppWindow window(1366, 768);
    window.signInAs(school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/teachers")), QStringLiteral("/teachers"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Kofi Boateng")));
    // The list of teachers was read while the session was alive, so the first thing to meet its
    // end is what the dialog reads when "Manage" is pressed. From here on `school.admin.password`
    // is the new password.
    endSessionElsewhere(school.admin);

    ASSERT_TRUE(clickNear(window.page(), QStringLiteral("Kofi Boateng"), QStringLiteral("Manage")));
    SignInAgainDialog* again = offerIn(&window.window);
    ASSERT_NE(again, nullptr) << "no sign-in offered";
    QPointer<QWidget> grid;
    // The offer and the assignments dialog are visible together, so the offer is left out and the
    // other is known by its title. The QPointer turns null if the dialog is destroyed during the
    // sign-in, which is checked again afterwards.
    for (QWidget* dialog : window.window.findChildren<app::DialogBase*>()) {
        if (dialog != again && dialog->isVisible() &&
            showsText(dialog, QStringLiteral("Teaching assignments")))
            grid = dialog;
    }
    ASSERT_TRUE(grid && grid != again) << "the dialog waits under the offer";
    // The password typed goes into the offer, whatever the dialog under it does meanwhile.
    ASSERT_NO_FATAL_FAILURE(typeWhereTheFocusIs(&window.window, school.admin.password));
    // The dialog underneath was opened first and may still be loading; had it kept or taken back
    // the focus, part of the password would be missing here.
    EXPECT_EQ(fieldLabelled(again, QStringLiteral("Password"))->text(), school.admin.password);
    ASSERT_TRUE(press(again, QStringLiteral("Sign in")));
    ASSERT_TRUE(offerGone(&window.window));

    ASSERT_TRUE(grid);
    // The offer closes before the second read has to be complete, so the first box is waited for
    // and the checks after it can look at once.
    ASSERT_TRUE(waitUntil([&] { return box(grid, QStringLiteral("Science in Basic 5")); }))
        << "the classes are read again";
    EXPECT_TRUE(showsText(grid, QStringLiteral("2 selected")));
    EXPECT_TRUE(box(grid, QStringLiteral("Science in Basic 5"))->isChecked());
    EXPECT_TRUE(box(grid, QStringLiteral("English in Basic 5"))->isChecked());
    // A failed read must not pass for a school without classes.
    EXPECT_FALSE(showsText(grid, QStringLiteral("No active classes have been configured yet.")));
    ASSERT_TRUE(press(grid, QStringLiteral("Save assignments")));
    ASSERT_TRUE(
        showsSoon(&window.window, QStringLiteral("2 teaching assignments saved successfully.")));
    // Two rows were there before the save and two after it: the assignments were neither lost nor
    // doubled.
    EXPECT_EQ(school.storedAssignments(), 2);
}

TEST(SessionEndedReturn, TeachingAssignmentsThatCouldNotBeReadSaySoAndSaveNothing) {
    AssignedSchool school;
    // The window reaches the backend through this proxy while the test's own queries go directly,
    // so answers can be lost for the application alone. The session stays alive in this test; only
    // the read fails.
    ForwardingProxy network;
    AppWindow window(1366, 768, network.url());
    window.signInAs(school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/teachers")), QStringLiteral("/teachers"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Kofi Boateng")));
    // Set only after the page has loaded, and limited to the class subjects, so the dialog opens
    // normally and just this one read goes unanswered.
    network.loseAnswers([](const RecordedRequest& request) {
        return request.target.startsWith("/rest/v1/class_subjects");
    });

    ASSERT_TRUE(clickNear(window.page(), QStringLiteral("Kofi Boateng"), QStringLiteral("Manage")));
    QWidget* grid = shownDialog(&window.window);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(showsSoon(grid, QStringLiteral("The classes and subjects could not be read")));
    EXPECT_FALSE(showsText(grid, QStringLiteral("No active classes have been configured yet.")));
    // Saving must not be possible here: a grid that was never filled has no ticks, and storing
    // that would mean no assignments at all.
    EXPECT_FALSE(press(grid, QStringLiteral("Save assignments"))) << "nothing read to save";
    // Still the two rows from the set-up, so opening the dialog and trying to save changed
    // nothing.
    EXPECT_EQ(school.storedAssignments(), 2);
    ASSERT_TRUE(press(grid, QStringLiteral("Cancel")));
}

TEST(SessionEndedReturn, APressMadeWhileTheSessionHadEndedIsCarriedOutOnceBack) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Pressed Basic"));
    hill.school.addYear(QStringLiteral("2026/2027"));
    hill.school.addClass(QStringLiteral("Basic 4 Gold"), 4);
    // `hill` is const, and ending the session needs an account it can write the new password to.
    StaffAccount admin = hill.school.admin;
    AppWindow window(1366, 768);
    window.signInAs(admin);
    ASSERT_EQ(window.open(QStringLiteral("/classes")), QStringLiteral("/classes"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Basic 4 Gold")));
    endSessionElsewhere(admin);

    // The only press on "Class teacher" in this test. It meets the ended session, and nothing
    // presses it again after the sign-in, so the dialog awaited at the end can only come from this
    // press being carried out late.
    ASSERT_TRUE(
        clickNear(window.page(), QStringLiteral("Basic 4 Gold"), QStringLiteral("Class teacher")));
    SignInAgainDialog* again = offerIn(&window.window);
    ASSERT_NE(again, nullptr) << "no sign-in offered";
    typeInto(again, QStringLiteral("Password"), admin.password);
    ASSERT_TRUE(press(again, QStringLiteral("Sign in")));
    ASSERT_TRUE(offerGone(&window.window));
    // The dialogs are looked up afresh on each try, since the awaited one does not exist until the
    // press is repeated. Either a text field or a drop-down with the label is accepted, so the
    // test does not depend on which control the dialog uses.
    EXPECT_TRUE(waitUntil([&] {
        for (app::DialogBase* shown : window.window.findChildren<app::DialogBase*>()) {
            if (shown->isVisible() && fieldLabelled(shown, QStringLiteral("Class teacher")))
                return true;
            if (shown->isVisible() && dropDownLabelled(shown, QStringLiteral("Class teacher")))
                return true;
        }
        return false;
    })) << "the class teacher's dialog opens";
}

// Gives an empty string both for an empty field and for a missing one, so compare it with the text
// expected and not with emptiness.
QString messageIn(QWidget* dialog) {
    for (QPlainTextEdit* field : dialog->findChildren<QPlainTextEdit*>())
        if (field->accessibleName() == QLatin1String("Message"))
            return field->toPlainText();
    return {};
}

TEST(SessionEndedReturn, BackAsTheSameAccountTheFocusIsWhereItWasAndTheEndIsNoLongerTold) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Returning Basic"));
    StaffAccount admin = hill.school.admin;
    AppWindow window(1366, 768);
    window.signInAs(admin);
    ASSERT_EQ(window.open(QStringLiteral("/communications")), QStringLiteral("/communications"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("No announcements yet.")));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Create announcement")));
    // Guarded, because the check after the sign-in has to notice a dialog that was closed and
    // deleted in the meantime.
    QPointer<QWidget> dialog = shownDialog(&window.window);
    ASSERT_TRUE(dialog);
    typeInto(dialog, QStringLiteral("Title"), QStringLiteral("Sports day postponed"));
    for (QPlainTextEdit* field : dialog->findChildren<QPlainTextEdit*>())
        if (field->accessibleName() == QLatin1String("Message"))
            field->setPlainText(QStringLiteral("It moves to next Friday."));
    endSessionElsewhere(admin);

    // Looked up before the press so that the focus can be compared with this very button once the
    // offer has gone.
    QPushButton* save = buttonShowing(dialog, QStringLiteral("Save draft"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save draft")));
    SignInAgainDialog* again = offerIn(&window.window);
    ASSERT_NE(again, nullptr) << "no sign-in offered";
    ASSERT_NO_FATAL_FAILURE(typeWhereTheFocusIs(&window.window, admin.password));
    // Return goes to the field just typed in, so the sign-in is completed from the keyboard alone
    // and the mouse never moves the focus.
    QTest::keyClick(window.window.focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(offerGone(&window.window));

    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(window.window.focusWidget(), save) << "the focus is back on the press it left";
    QLineEdit* title = fieldLabelled(dialog, QStringLiteral("Title"));
    // With the focus on the title and its text selected, the next key typed would wipe out what
    // was written.
    EXPECT_FALSE(title->hasSelectedText()) << "no key replaces the title";
    // Waited for, since the line may go a moment after the offer closes.
    EXPECT_TRUE(waitUntil([&] { return !showsText(dialog, sessionExpired); }))
        << "the ended session is no longer told";
    // Title and message were typed before the session ended and never saved, so they survive only
    // if the dialog itself was kept.
    EXPECT_EQ(title->text(), QStringLiteral("Sports day postponed"));
    EXPECT_EQ(messageIn(dialog), QStringLiteral("It moves to next Friday."));
}

TEST(SessionEndedReturn, TheOfferAsksForAResetLinkAndComesBackAndASignOutKeepsTheDrafts) {
    const QString ama = QStringLiteral("Ama Mensah");
    MarksSchool hill = MarksSchool::create({ama, QStringLiteral("Kofi Boateng")},
                                           QStringLiteral("Forgetful Marks School"));
    const QString period = hill.addPeriod(hill.termId);
    // Declared before the window, which holds a pointer to it: locals are destroyed in reverse
    // order, so the store outlives the window.
    storage::MemorySecureStore store;
    // Built from the same teacher, school and period as the page opened below, so the last check
    // reads the very draft that the page wrote.
    const QString draftKey =
        app::assessment::MarksDraftService::key(hill.teacher.userId, hill.school.id, period);
    AppWindow window(&store, 1366, 768);
    window.signInAs(hill.teacher);
    window.open(QStringLiteral("/marks?period=") + period);
    ASSERT_TRUE(waitUntil([&] { return markCell(window.page(), ama, classScoreTitle); }));
    typeMark(window.page(), ama, classScoreTitle, QStringLiteral("24"));
    // The draft must be on the device before the session ends; otherwise the last check would
    // depend on timing.
    ASSERT_TRUE(eventuallyShows(window.page(), QStringLiteral("Device draft saved.")));
    endSessionElsewhere(hill.teacher);
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Save marks")));
    SignInAgainDialog* again = offerIn(&window.window);
    ASSERT_NE(again, nullptr) << "no sign-in offered";

    // The new password is not known here: a reset link is asked for, and the offer comes back.
    ASSERT_TRUE(press(again, QStringLiteral("Forgot password?")));
    QPointer<QWidget> reset;
    // The offer may still be visible as well, so the reset dialog is recognised by its "Send reset
    // link" text.
    ASSERT_TRUE(waitUntil([&] {
        for (app::DialogBase* shown : window.window.findChildren<app::DialogBase*>()) {
            if (shown->isVisible() && showsText(shown, QStringLiteral("Send reset link")))
                reset = shown;
        }
        return !reset.isNull();
    }));
    // The address is filled in already, so the person need not type it again.
    EXPECT_EQ(fieldLabelled(reset, QStringLiteral("Email address"))->text(), hill.teacher.email);
    ASSERT_TRUE(press(reset, QStringLiteral("Send reset link")));
    // Waiting for the sentence first matters, because the outbox is read only once, just below.
    ASSERT_TRUE(showsSoon(reset, QStringLiteral("a password reset link has been sent.")));
    EXPECT_FALSE(TestBackend::get().lastEmailLink(hill.teacher.email.toLower()).isEmpty())
        << "the link is in the outbox";
    ASSERT_TRUE(press(reset, QStringLiteral("Back")));
    // Closing may either hide the dialog or delete it, and the guarded pointer covers both.
    ASSERT_TRUE(waitUntil([&] { return !reset || !reset->isVisible(); }));
    // The same offer object is expected to be showing again, not a new one, so `again` stays
    // usable for the sign-out below.
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(window.window.focusWidget(), buttonShowing(again, QStringLiteral("Forgot password?")))
        << "the focus is back where it was";
    // The mark is still in its cell beneath both dialogs, so asking for the link did not reload
    // the page.
    EXPECT_EQ(markCell(window.page(), ama, classScoreTitle)->text(), QStringLiteral("24"));

    // Signing out instead: the marks typed wait on the device for the account.
    ASSERT_TRUE(press(again, QStringLiteral("Sign out")));
    ASSERT_TRUE(waitUntil([&] { return window.currentPath() == QLatin1String("/login"); }));
    // Read straight from the store with the key made at the start, because the marks page is gone
    // by now. The session had ended before "Save marks", so this draft is where the 24 is kept.
    EXPECT_TRUE(runTask(app::assessment::MarksDraftService(&store).read(draftKey)).has_value())
        << "the device draft is kept";
}

} // namespace
} // namespace velmora::test
