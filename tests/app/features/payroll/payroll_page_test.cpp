// The payroll page against the local backend, clicking what an administrator sees: a salary
// set-up, a run generated, a deduction changed (never above the gross pay), approved and paid, a
// payslip printed under its file name; voiding asks first.
#include "app/widgets/dialog_base.h"
#include "tests/support/file_printer.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/pdf_text.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velmora;
using test::clickNear;
using test::clickText;
using test::shownDialog;
using test::showsDialog;
using test::TestBackend;
using test::waitUntil;

namespace {

// Clicks the page's tab showing name, as a user would; false when there is none.
bool clickTab(QWidget* root, const QString& name) {
    // The whole search runs again on each try, so a tab bar that is still being built is found on
    // a later round. False comes back only once the wait has run out without a tab of that name
    // becoming current.
    return waitUntil([&] {
        for (QTabBar* bar : root->findChildren<QTabBar*>()) {
            // A hidden bar fails the loop's condition at i = 0, so its tabs are passed over even
            // when one bears the name.
            for (int i = 0; bar->isVisible() && i < bar->count(); ++i) {
                if (bar->tabText(i) == name) {
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                    // The click counts only if the bar really moved to that tab; otherwise this
                    // try fails and the next one clicks again.
                    return bar->currentIndex() == i;
                }
            }
        }
        return false;
    });
}

// Presses the button showing text once it is shown and enabled (the page may still be loading).
bool pressSoon(QWidget* root, const QString& text) {
    // The wait ends at the first press that succeeds, so the button is pressed once and not again
    // on later rounds.
    return waitUntil([&] { return test::press(root, text); });
}

// Reads one value from the backend: the query must name it "v" and give it as text, since
// toString() turns a JSON number into an empty string. No row gives an empty string too, and
// further rows are ignored.
QString stored(const QString& query, const QStringList& parameters) {
    const QJsonArray rows = TestBackend::get().sql(query, parameters);
    return rows.isEmpty() ? QString() : rows.first()[QStringLiteral("v")].toString();
}

} // namespace

// One payroll carried from set-up to payslip, each step building on what the one before stored.
// The money traces through: 3,000 + 500 + 200 is 3,700.00 gross, generating the run leaves
// 3,025.62 net, and another deduction of 25.62 makes it 3,000.00. Changing one amount therefore
// means changing the expectations after it.
TEST(PayrollPage, AnAdministratorPaysTheStaff) {
    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    // The name has letters outside ASCII and a full stop on purpose: the payslip's file name, its
    // title and its printed text are each checked against it at the end.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.school_users SET full_name = 'Ɛsi A. Ŋkansa' "
                       "WHERE id = $1::uuid RETURNING id"),
        {hill.teacher.userId});
    // Set before the window opens, because the dialogs take their dates from it: 5 Jun 2026 in the
    // salary set-up, and June 2026 with its first and last day in the new run.
    const test::FixedClock clock(QDateTime(QDate(2026, 6, 5), QTime(9, 0), QTimeZone::utc()));
    // Declared before the window, so it is destroyed after it and is still there for whatever the
    // page prints.
    test::FilePrinter printer;
    test::AppWindow window{1280, 900};
    QWidget* root = &window.window;
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/payroll")), QStringLiteral("/payroll"));
    ASSERT_TRUE(test::showsSoon(root, QStringLiteral("Ɛsi A. Ŋkansa")));
    EXPECT_TRUE(test::showsSoon(root, QStringLiteral("Not configured")));

    // A salary set-up: amounts as typed, never a thousands separator; dates without a leading 0.
    ASSERT_TRUE(clickNear(root, QStringLiteral("Ɛsi A. Ŋkansa"), QStringLiteral("Manage")));
    QWidget* dialog = shownDialog(root);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(test::findWidgetByText(dialog, QStringLiteral("5 Jun 2026")));
    // The refusal leaves the dialog open, so the same pointer serves for the corrected amounts
    // below.
    test::typeInto(dialog, QStringLiteral("Basic salary"), QStringLiteral("1,000"));
    ASSERT_TRUE(test::press(dialog, QStringLiteral("Save")));
    EXPECT_TRUE(test::showsSoon(dialog, QStringLiteral("Enter a valid amount")));
    test::typeInto(dialog, QStringLiteral("Basic salary"), QStringLiteral("3000"));
    test::typeInto(dialog, QStringLiteral("Housing allowance"), QStringLiteral("500"));
    test::typeInto(dialog, QStringLiteral("Transport allowance"), QStringLiteral("200"));
    ASSERT_TRUE(test::press(dialog, QStringLiteral("Save")));
    // 3000 + 500 + 200, now shown with the currency, a thousands separator and two decimals,
    // though the separator is refused when typed.
    ASSERT_TRUE(test::showsSoon(root, QStringLiteral("GHS 3,700.00")));

    // A run: created, generated, a deduction changed, approved and paid.
    ASSERT_TRUE(clickText(root, QStringLiteral("New payroll run")));
    dialog = shownDialog(root);
    ASSERT_NE(dialog, nullptr);
    // Read before anything is typed into the field, so this is the label the dialog itself
    // proposes for the clock's month.
    EXPECT_EQ(test::fieldLabelled(dialog, QStringLiteral("Payroll label"))->text(),
              QStringLiteral("June 2026"));
    EXPECT_TRUE(test::findWidgetByText(dialog, QStringLiteral("1 Jun 2026")));
    EXPECT_TRUE(test::findWidgetByText(dialog, QStringLiteral("30 Jun 2026")));
    test::typeInto(dialog, QStringLiteral("Payroll label"), QStringLiteral("June 2026"));
    ASSERT_TRUE(test::press(dialog, QStringLiteral("Create")));
    ASSERT_TRUE(test::showsSoon(root, QStringLiteral("June 2026")));
    ASSERT_TRUE(pressSoon(root, QStringLiteral("Generate / refresh")));
    EXPECT_EQ(test::snackBarSaying(
                  root, QStringLiteral("Payroll draft generated from active staff compensation.")),
              QStringLiteral("Payroll draft generated from active staff compensation."));
    // The gross pay of 3,700.00 less 674.38, which generating the run has already deducted before
    // any other deduction is entered.
    ASSERT_TRUE(test::showsSoon(root, QStringLiteral("Net GHS 3,025.62")));

    // The net amount is the landmark for finding the staff member's button, so it has to be on the
    // page already; the line above waits for it.
    ASSERT_TRUE(clickNear(root, QStringLiteral("Net GHS 3,025.62"), QStringLiteral("Deductions")));
    dialog = shownDialog(root);
    ASSERT_NE(dialog, nullptr);
    // Deductions above the gross pay would leave a negative net pay: refused in the dialog.
    test::typeInto(dialog, QStringLiteral("Other deductions"), QStringLiteral("50000"));
    ASSERT_TRUE(test::press(dialog, QStringLiteral("Save")));
    // 50000 is well past the limit, and the message names the gross pay of 3,700.00, not the net
    // of 3,025.62.
    EXPECT_TRUE(test::showsSoon(
        dialog,
        QStringLiteral("Deductions cannot add up to more than the gross pay of GHS 3,700.00.")));
    // 3,025.62 - 25.62 = 3,000.00, so the new net proves the amount came off on top of the
    // deductions already there, to the last pesewa.
    test::typeInto(dialog, QStringLiteral("Other deductions"), QStringLiteral("25.62"));
    ASSERT_TRUE(test::press(dialog, QStringLiteral("Save")));
    ASSERT_TRUE(test::showsSoon(root, QStringLiteral("Net GHS 3,000.00")));

    ASSERT_TRUE(clickTab(root, QStringLiteral("Payroll Runs")));
    // Approving comes before paying, and each label is waited for before the next press, because
    // the button of the next step appears only after the page has taken in the last one.
    ASSERT_TRUE(pressSoon(root, QStringLiteral("Approve")));
    ASSERT_TRUE(test::showsSoon(root, QStringLiteral("APPROVED")));
    ASSERT_TRUE(pressSoon(root, QStringLiteral("Mark paid")));
    ASSERT_TRUE(test::showsSoon(root, QStringLiteral("PAID")));
    // Status and total come back as one string, so a single comparison covers both. The cast to
    // text keeps the two decimals, and the school is new, so this is its only run.
    EXPECT_EQ(stored(QStringLiteral(
                         "SELECT status || ' ' || total_net::text AS v FROM public.payroll_runs "
                         "WHERE school_id = $1::uuid"),
                     {hill.school.id}),
              QStringLiteral("paid 3000.00"));

    // A paid run offers no deductions, but still its payslips.
    ASSERT_TRUE(clickTab(root, QStringLiteral("Payslips")));
    ASSERT_TRUE(test::showsSoon(root, QStringLiteral("Net GHS 3,000.00")));
    EXPECT_EQ(test::buttonShowing(root, QStringLiteral("Deductions")), nullptr);
    ASSERT_TRUE(pressSoon(root, QStringLiteral("Payslip")));
    ASSERT_TRUE(waitUntil([&] { return printer.jobs == 1; }));
    // Each run of characters outside plain letters becomes one underscore: "Ɛ" gives the first,
    // the space after "si" the second, and the full stop, space and "Ŋ" together the third.
    EXPECT_EQ(printer.jobName, QStringLiteral("Velmora-Payslip-_si_A_kansa.pdf"));
    // The title inside the document keeps the name as it is written; only the file name is
    // reduced.
    EXPECT_EQ(test::pdfInfoField(printer.path(), QStringLiteral("Title")),
              QStringLiteral("Payslip - Ɛsi A. Ŋkansa"));
    const QString text = test::pdfText(printer.path());
    EXPECT_TRUE(text.contains(QStringLiteral("Ɛsi A. Ŋkansa")));
    EXPECT_TRUE(text.contains(QStringLiteral("3,000.00")));
}

// The run is inserted without a status, so the "draft" read after cancelling is the column's
// default. The dialog is answered both ways: Cancel must leave the stored row alone, and only the
// confirmation may change it.
TEST(PayrollPage, VoidingADraftAsksFirst) {
    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    TestBackend::get().sql(
        QStringLiteral(
            "INSERT INTO public.payroll_runs (school_id, label, period_start, period_end) "
            "VALUES ($1::uuid, 'May 2026', '2026-05-01', '2026-05-31') RETURNING id"),
        {hill.school.id});
    test::AppWindow window{420, 900};
    QWidget* root = &window.window;
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/payroll")), QStringLiteral("/payroll"));
    ASSERT_TRUE(clickTab(root, QStringLiteral("Payroll Runs")));
    ASSERT_TRUE(test::showsSoon(root, QStringLiteral("May 2026")));
    ASSERT_TRUE(clickNear(root, QStringLiteral("May 2026"), QStringLiteral("Void draft")));
    ASSERT_TRUE(test::press(shownDialog(root), QStringLiteral("Cancel")));
    const QString query =
        QStringLiteral("SELECT status AS v FROM public.payroll_runs WHERE school_id = $1::uuid");
    EXPECT_EQ(stored(query, {hill.school.id}), QStringLiteral("draft"));
    ASSERT_TRUE(clickNear(root, QStringLiteral("May 2026"), QStringLiteral("Void draft")));
    // The button on the page and the one that confirms bear the same text, so this one is looked
    // up in the dialog and not from the root.
    ASSERT_TRUE(test::press(shownDialog(root), QStringLiteral("Void draft")));
    ASSERT_TRUE(test::showsSoon(root, QStringLiteral("VOID")));
    // Read only after the page shows VOID, when the change has reached the backend.
    EXPECT_EQ(stored(query, {hill.school.id}), QStringLiteral("void"));
}

// A staff row stands on one line where it is at least 620 pixels wide; narrower, its parts stack
// under the name and "Manage" spans the whole row. The salary set-up it opens fits every width.
TEST(PayrollPage, ANarrowStaffRowStacksWithManageAcrossIt) {
    // One window is taken through all the widths, so the row has to rearrange itself on a resize
    // and not just be right when first drawn.
    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    TestBackend::get().sql(QStringLiteral("UPDATE public.school_users SET full_name = 'Kofi Asare' "
                                          "WHERE id = $1::uuid RETURNING id"),
                           {hill.teacher.userId});
    test::AppWindow window{1366, 900};
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/payroll")), QStringLiteral("/payroll"));
    ASSERT_TRUE(test::showsSoon(window.page(), QStringLiteral("Kofi Asare")));
    const struct {
        int width;
        bool stacked;
    } widths[] = {{1366, false}, {800, false}, {420, true}};
    for (const auto& [width, stacked] : widths) {
        window.resize(width, 900);
        // The page and its widgets are looked up afresh for each width, so no pointer from before
        // the resize is used.
        QWidget* page = window.page();
        QWidget* name = test::findWidgetByText(page, QStringLiteral("Kofi Asare"));
        QAbstractButton* manage =
            test::buttonNear(page, QStringLiteral("Kofi Asare"), QStringLiteral("Manage"));
        ASSERT_TRUE(name && manage) << width;
        // The button's parent is taken as the row. Both rectangles are mapped to the page's
        // coordinates, without which their edges could not be compared.
        const QRect row(manage->parentWidget()->mapTo(page, QPoint()),
                        manage->parentWidget()->size());
        const QRect button(manage->mapTo(page, QPoint()), manage->size());
        // Comparing with the flag checks both ways: stacked rows need the button under the name,
        // wide rows must not have it there. With a name at y 100 and 20 high, a button whose top
        // is 120 counts as stacked and one at 104 does not.
        EXPECT_EQ(button.top() >= name->mapTo(page, QPoint(0, name->height())).y(), stacked)
            << width;
        // Both edges must meet the row's for "Manage" to span it; on a wide row at least one of
        // them has to differ.
        EXPECT_EQ(button.left() == row.left() && button.right() == row.right(), stacked) << width;
        EXPECT_EQ(test::cutAtRightEdge(page), QStringList()) << width;

        // The salary set-up keeps its margins, and an amount it refuses is said in sight with
        // the field to correct focused, though it stands below what the form first shows.
        test::clickWidget(manage);
        auto* dialog = qobject_cast<app::DialogBase*>(shownDialog(&window.window));
        ASSERT_NE(dialog, nullptr) << width;
        // The margins are measured from real positions, so the dialog's layout must have come to
        // rest first.
        ASSERT_TRUE(test::layoutSettles(&window.window)) << width;
        EXPECT_EQ(test::inSideMargins(dialog->panel(), dialog->panelLayout()->contentsMargins()),
                  QStringList())
            << width;
        test::typeInto(dialog, QStringLiteral("Other allowance"), QStringLiteral("1,000"));
        ASSERT_TRUE(test::press(dialog, QStringLiteral("Save")));
        EXPECT_TRUE(waitUntil([&] {
            return test::showsTextInView(dialog, QStringLiteral("Enter a valid amount"));
        })) << width;
        QLineEdit* other = test::fieldLabelled(dialog, QStringLiteral("Other allowance"));
        // Asks the dialog for its own focus child, which does not depend on the window being the
        // active one on the platform.
        EXPECT_TRUE(waitUntil([&] { return dialog->focusWidget() == other; })) << width;
        ASSERT_TRUE(test::press(dialog, QStringLiteral("Cancel")));
        // The dialog must be gone before the next width, or shownDialog could return this one
        // again.
        ASSERT_TRUE(waitUntil([&] { return !showsDialog(&window.window); })) << width;
    }
}
