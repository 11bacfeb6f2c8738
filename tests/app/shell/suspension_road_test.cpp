// A school suspended while its administrator works: the next change the backend refuses brings the
// suspended view with its reason, whichever way the refusal comes (a row the rules refuse, a
// procedure's refusal, an edge function's, a change the rules turn into one of no rows), and
// nothing of the workspace stays over it: not the dialog or sheet the refused change was made in,
// nor the failure it told.
#include "app/shell/app_shell.h"
#include "app/widgets/snack_bar.h"
#include "app/widgets/velmora_support_sheet.h"
#include "tests/app/shell/shell_harness.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Changes the row directly in the database, behind the running application. An empty reason
// becomes NULL, and the CASE has no ELSE, so a status other than 'suspended' also clears
// suspended_at.
void setStatus(const QString& schoolId, const QString& status, const QString& reason) {
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.schools SET platform_status = $2, suspension_reason = "
                       "nullif($3, ''), suspended_at = CASE WHEN $2 = 'suspended' THEN now() END "
                       "WHERE id = $1::uuid RETURNING id"),
        {schoolId, status, reason});
}

// Each case takes a different route to a refused change, then goes through the same checks. The
// page is loaded while the school is still active, and only then is the school suspended.
TEST(SuspensionRoad, ARefusedChangeShowsTheSuspendedViewWithItsReason) {
    const struct {
        const char* name;
        QString page;
        QString ready; // shown once the page has loaded
        // Makes the change through the widgets as a user would. True means that the steps could be
        // carried out, not that the backend accepted the change.
        std::function<bool(QWidget*)> change;
    } cases[] = {
        {"a new row the rules refuse", QStringLiteral("/classes"), QStringLiteral("Add class"),
         [](QWidget* root) {
             if (!clickText(root, QStringLiteral("Add class")))
                 return false;
             // The page's button and the dialog's confirming button share the text "Add class", so
             // the second press is limited to the dialog.
             QWidget* editor = shownDialog(root);
             typeInto(editor, QStringLiteral("Class name"), QStringLiteral("Basic 4 Gold"));
             return press(editor, QStringLiteral("Add class"));
         }},
        {"a procedure's refusal", QStringLiteral("/settings"), QStringLiteral("Set active"),
         [](QWidget* root) {
             // Picks the "Set active" that stands by the year 2025/2026, the one added to the
             // school below.
             return clickNear(root, QStringLiteral("2025/2026"), QStringLiteral("Set active"));
         }},
        {"an edge function's refusal", QStringLiteral("/teachers"),
         QStringLiteral("Invite teacher"),
         [](QWidget* root) {
             if (!press(root, QStringLiteral("Invite teacher")))
                 return false;
             // Only the final press sends anything; opening and filling in the invitation just
             // prepares the call.
             QWidget* invitation = shownDialog(root);
             typeInto(invitation, QStringLiteral("Teacher name"), QStringLiteral("Esi Ofori"));
             typeInto(invitation, QStringLiteral("Email address"), QStringLiteral("esi@t.test"));
             return press(invitation, QStringLiteral("Send invitation"));
         }},
        {"a change of a row by id the rules turn into none", QStringLiteral("/classes"),
         QStringLiteral("Basic 6 Blue"),
         [](QWidget* root) {
             if (!clickNear(root, QStringLiteral("Basic 6 Blue"), QStringLiteral("Archive class")))
                 return false;
             // Archiving asks for confirmation first, so the change is sent by the dialog's
             // "Archive", not by the button on the class.
             QWidget* question = shownDialog(root);
             return question && press(question, QStringLiteral("Archive"));
         }},
        {"a change of the school's own row the rules turn into none", QStringLiteral("/settings"),
         QStringLiteral("Save school profile"),
         [](QWidget* root) { return press(root, QStringLiteral("Save school profile")); }},
        {"a ticket raised in the help sheet", QStringLiteral("/classes"),
         QStringLiteral("Add class"),
         [](QWidget* root) {
             QToolButton* help = buttonWithTooltip(root, QStringLiteral("Help and support"));
             // Looked up by object name under the window, before the help button is clicked.
             auto* menu = root->findChild<QMenu*>(QStringLiteral("shellHelpMenu"));
             if (!help || !menu)
                 return false;
             help->click();
             // If no entry has this text nothing is triggered, no sheet is found below, and the
             // case fails as a change that could not be made.
             for (QAction* entry : menu->actions()) {
                 if (entry->text() == QLatin1String("Contact support"))
                     entry->trigger();
             }
             menu->close();
             auto* sheet = root->findChild<app::VelmoraSupportSheet*>();
             // The sheet loads its content first; the fields are filled in only once that has
             // ended.
             if (!sheet || !waitUntil([sheet] { return !sheet->isLoading(); }))
                 return false;
             typeInto(sheet, QStringLiteral("Subject"), QStringLiteral("Saving is refused"));
             // The message goes into the sheet's multi-line editor, found by type, while the
             // subject is found by its label.
             QTest::keyClicks(sheet->findChild<QPlainTextEdit*>(),
                              QStringLiteral("Every change I save is refused."));
             return press(sheet, QStringLiteral("Submit ticket"));
         }},
    };
    // A failed ASSERT leaves the whole test, so the cases after it do not run; a failed EXPECT
    // lets them go on. The trace names the case in either message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new school for each case, because the previous one has been left suspended. The year
        // and the class are the rows that the "Set active" and "Archive class" cases act on.
        const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill School"));
        hill.school.addYear(QStringLiteral("2025/2026"));
        hill.school.addClass(QStringLiteral("Basic 6 Blue"), 6);
        AppWindow window(1280, 900);
        window.signInAs(hill.school.admin);
        // open() returns the path actually reached, so being redirected fails here rather than
        // later as a missing button.
        ASSERT_EQ(window.open(c.page), c.page);
        ASSERT_TRUE(showsSoon(window.page(), c.ready));
        // Shows that the suspended page is not there beforehand, so its later appearance follows
        // from the change.
        ASSERT_EQ(visibleChild(window.shell(), QStringLiteral("suspendedSchoolPage")), nullptr);

        setStatus(hill.school.id, QStringLiteral("suspended"), QStringLiteral("Licence unpaid"));
        // The whole window is passed, not just the page, because the dialogs, the help menu and
        // the support sheet are searched for from it.
        ASSERT_TRUE(c.change(&window.window));
        QWidget* suspended = nullptr;
        // The condition also stores the page it finds, which the checks below then use.
        ASSERT_TRUE(waitUntil([&] {
            return (suspended = visibleChild(window.shell(),
                                             QStringLiteral("suspendedSchoolPage"))) != nullptr;
        }));
        EXPECT_TRUE(showsText(suspended, QStringLiteral("School workspace suspended")));
        EXPECT_TRUE(showsText(suspended, QStringLiteral("Hill School")));
        EXPECT_TRUE(showsText(suspended, QStringLiteral("Reason: Licence unpaid")));
        EXPECT_EQ(visibleChild(window.shell(), QStringLiteral("shellNavigation")), nullptr);
        const app::SnackBar* told = app::SnackBar::current(&window.window);
        // The streamed message is evaluated only when the check fails, and it can fail only with a
        // snack bar present, so a null pointer is not followed here.
        EXPECT_FALSE(told && told->isVisible()) << told->message().toStdString();
        // Dialogs and sheets are drawn inside the window, over the view.
        for (QDialog* over : window.window.findChildren<QDialog*>())
            EXPECT_FALSE(over->isVisible())
                << drawnTexts(over).join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
} // namespace velmora::test
