// Dialogs that refuse what was typed, before they send it or as the service refuses it, offscreen:
// the field the refusal speaks of takes the focus from the button pressed, whether the refusal
// shows in the dialog or in a snack bar over it.
#include "app/features/assessments/create_period_dialog.h"
#include "app/features/exams/exam_paper_dialog.h"
#include "app/features/platform_admin/school_status_dialog.h"
#include "app/features/portal/portal_account_dialog.h"
#include "app/features/teachers/invitation_dialogs.h"
#include "platform/base/errors.h"
#include "tests/support/page_helpers.h"
#include "tests/support/run_task.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace velmora::test {
namespace {

using namespace velmora::app;

// A coroutine that finishes at once, like a send that succeeds. With it in place, a refusal can
// come only from the dialog's own checks.
QCoro::Task<void> sendNothing() {
    co_return;
}

// What the invitation service answers an address it cannot use.
QCoro::Task<void> refuseTheAddress() {
    // The co_return below is never reached but makes this function a coroutine. The exception is
    // therefore kept in the task and rethrown where the dialog awaits it, instead of escaping from
    // the call itself.
    throw FormatError(QStringLiteral("Enter a valid email address for the teacher."));
    co_return;
}

// Each case opens a dialog, types, presses the main action, expects the refusal and the focus,
// then cancels. Several refusals name two fields at once, so the text alone can't tell which one
// is wrong; the focus has to.
TEST(RefusedField, TheFieldARefusalSpeaksOfTakesTheFocus) {
    const QString missingTeacher =
        QStringLiteral("Please enter the teacher name and email address.");
    const QString holder =
        QStringLiteral("Enter the account holder name and a valid email address.");
    // The dialogs that run themselves (as their page runs them) are waited for until closed.
    std::optional<QCoro::Task<bool>> running;
    // The dialogs are made on the heap with the window as parent and opened without blocking, so
    // the test goes on to type into them.
    const std::function<void(QWidget*)> invite = [](QWidget* window) {
        (new InviteTeacherDialog(window, {}, {}, QStringLiteral("teacher"),
                                 [](QString, QString, QString) { return sendNothing(); }))
            ->open();
    };
    // The same dialog, but its send fails. The typed form has to pass the dialog's own checks for
    // this refusal to appear.
    const std::function<void(QWidget*)> inviteRefused = [](QWidget* window) {
        (new InviteTeacherDialog(window, {}, {}, QStringLiteral("teacher"),
                                 [](QString, QString, QString) { return refuseTheAddress(); }))
            ->open();
    };
    const std::function<void(QWidget*)> examPaper = [](QWidget* window) {
        (new ExamPaperDialog(window, QJsonArray{QJsonObject{{QStringLiteral("id"), "p1"}}},
                             [](NewPaperInput) { return sendNothing(); }))
            ->open();
    };
    // create() is a coroutine that ends when its dialog closes, so its task is kept outside the
    // lambda and collected at the end of the case.
    const std::function<void(QWidget*)> portalAccount = [&running](QWidget* window) {
        running.emplace(PortalAccountDialog::create(window));
    };
    const std::function<void(QWidget*)> suspension = [](QWidget* window) {
        (new SchoolStatusDialog(window, QJsonObject{{QStringLiteral("school_name"), "Hill"}},
                                [](bool, std::optional<QString>) { return sendNothing(); }))
            ->open();
    };
    // Every list is empty and nothing is preselected, so pressing the action must be refused for
    // want of an assignment.
    const std::function<void(QWidget*)> period = [](QWidget* window) {
        (new CreatePeriodDialog(window, {}, {}, {}, std::nullopt, [](PeriodChoice) {
            return sendNothing();
        }))->open();
    };
    // One row is one refusal. For "invitation without an address" only the teacher name is typed,
    // "Send invitation" is pressed, the shared message about name and address appears, and the
    // focus must land on "Email address" because the name is already there.
    const struct {
        const char* what;
        std::function<void(QWidget*)> open;
        // Pairs of field name and text, typed in this order. A field left out keeps what the
        // dialog opened with, and an empty list means the action is pressed straight away.
        QList<std::pair<QString, QString>> typed;
        QString press;
        QString refusal;
        // Compared with the accessible name of the focused widget, so the control that takes the
        // focus must carry the caption itself.
        QString focused;
    } cases[] = {
        {"invitation without a name",
         invite,
         {{QStringLiteral("Email address"), QStringLiteral("ama@hill.test")}},
         QStringLiteral("Send invitation"),
         missingTeacher,
         QStringLiteral("Teacher name")},
        {"invitation without an address",
         invite,
         {{QStringLiteral("Teacher name"), QStringLiteral("Ama Mensah")}},
         QStringLiteral("Send invitation"),
         missingTeacher,
         QStringLiteral("Email address")},
        {"invitation to an address the service refuses",
         inviteRefused,
         {{QStringLiteral("Teacher name"), QStringLiteral("Ama Mensah")},
          {QStringLiteral("Email address"), QStringLiteral("ama@hill")}},
         QStringLiteral("Send invitation"),
         QStringLiteral("Enter a valid email address for the teacher."),
         QStringLiteral("Email address")},
        {"paper of no minutes",
         examPaper,
         {{QStringLiteral("Duration (minutes)"), QStringLiteral("0")}},
         QStringLiteral("Create paper"),
         QStringLiteral("Enter a duration from 1 to 1440 minutes."),
         QStringLiteral("Duration (minutes)")},
        {"paper of no marks",
         examPaper,
         {{QStringLiteral("Total marks"), QStringLiteral("0")}},
         QStringLiteral("Create paper"),
         QStringLiteral("Enter total marks above 0 and up to 10000."),
         QStringLiteral("Total marks")},
        {"portal account without a name",
         portalAccount,
         {{QStringLiteral("Email address"), QStringLiteral("ama@hill.test")}},
         QStringLiteral("Create"),
         holder,
         QStringLiteral("Parent / learner name")},
        {"portal account without an address",
         portalAccount,
         {{QStringLiteral("Parent / learner name"), QStringLiteral("Ama Mensah")},
          {QStringLiteral("Email address"), QStringLiteral("ama@hill")}},
         QStringLiteral("Create"),
         holder,
         QStringLiteral("Email address")},
        {"suspension without a reason",
         suspension,
         {},
         QStringLiteral("Suspend"),
         QStringLiteral("Enter a suspension reason."),
         QStringLiteral("Reason")},
        {"period without an assignment",
         period,
         {},
         QStringLiteral("Create period"),
         QStringLiteral("Select a teaching assignment, term and assessment scheme."),
         QStringLiteral("Teaching assignment")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case, so no dialog, snack bar or focus is left over from the case
        // before.
        QWidget window;
        window.resize(1366, 900);
        window.show();
        // Focus is settled only in an active window, so the test does not go on without one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        c.open(&window);
        // Guarded, because the dialog may be deleted once it closes and is still looked at after
        // Cancel.
        const QPointer<QWidget> dialog = shownDialog(&window);
        ASSERT_NE(dialog, nullptr);
        for (const auto& [field, text] : c.typed)
            typeInto(dialog, field, text);

        ASSERT_TRUE(press(dialog, c.press));
        // Looked for in the whole window rather than the dialog, since a snack bar lies over the
        // dialog and not inside it.
        EXPECT_TRUE(waitUntil([&] { return showsText(&window, c.refusal); }));
        // Waited for separately, because the focus may move only after the refusal is shown.
        EXPECT_TRUE(waitUntil([&] {
            return dialog->focusWidget() && dialog->focusWidget()->accessibleName() == c.focused;
        })) << "focused: "
            << (dialog->focusWidget() ? dialog->focusWidget()->metaObject()->className()
                                      : "nothing");
        EXPECT_TRUE(dialog->isVisible()) << "a refusal keeps the dialog open";

        ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));
        // A dialog already deleted and one merely hidden both count as closed.
        ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        // Set only by the portal account cases. The dialog has to be closed first, or the task
        // would wait for an answer nobody gives; cancelling makes it return false.
        if (running) {
            EXPECT_FALSE(runTask(std::move(*running)));
            // An optional whose value was moved out still counts as set, so without the reset the
            // next case would run a spent task.
            running.reset();
        }
    }
}

} // namespace
} // namespace velmora::test
