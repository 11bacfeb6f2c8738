// The platform console as the operator uses it: find a school, suspend it with a reason (a short
// one is refused in the dialog), read its details, restore it; the school's administrator sees
// the suspended page with the reason meanwhile.
#include "app/features/platform_admin/platform_admin_home_page.h"
#include "app/features/platform_admin/platform_school_detail_sheet.h"
#include "app/widgets/snack_bar.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

using namespace velmora;
using test::clickText;
using test::showsText;
using test::waitUntil;

namespace {

// Gives an empty string when no bar is showing, so a missing message fails the comparison instead
// of crashing the test.
QString snack(QWidget* anywhere) {
    app::SnackBar* bar = app::SnackBar::current(anywhere);
    return bar ? bar->message() : QString();
}

// Returns null when the dashboard opens without a console, so callers assert on it before use.
// Otherwise it waits for the first load to end, since the list of schools is not complete until
// then.
app::PlatformAdminHomePage* openConsole(test::AppWindow& window) {
    window.open(QStringLiteral("/dashboard"));
    auto* console = window.window.findChild<app::PlatformAdminHomePage*>();
    if (console)
        waitUntil([console] { return !console->isLoading(); });
    return console;
}

// The search as pasted: the registry holds every school the other tests made, and each keystroke
// would filter all of them again.
void search(app::PlatformAdminHomePage* console, const QString& text) {
    test::fieldLabelled(console, QStringLiteral("Search schools…"))->setText(text);
}

TEST(PlatformConsoleTest, TheOperatorSuspendsAndRestoresASchool) {
    // A name of its own, so that the search finds this school alone in a backend other tests (or
    // an earlier run) have filled.
    const QString town = QUuid::createUuid().toString(QUuid::Id128).left(8);
    // The eight hex digits stand in the middle of the name, so a search for "lakeside" and the
    // digits has to match across two words.
    const test::SchoolWithStaff lake = test::SchoolWithStaff::create(
        QStringLiteral("Lakeside ") + town + QStringLiteral(" Basic"));
    const test::StaffAccount support = test::platformOperator(QStringLiteral("Esi Support"));
    {
        // Each of the three windows lives in its own block and is destroyed before the next opens.
        // What passes between them is only what the backend holds: the first suspends the school,
        // the second sees it as the school's administrator, the third lifts it.
        test::AppWindow window;
        window.signInAs(support);
        app::PlatformAdminHomePage* console = openConsole(window);
        ASSERT_NE(console, nullptr);
        EXPECT_TRUE(showsText(console, QStringLiteral("Platform Administration")));
        EXPECT_TRUE(showsText(console, QStringLiteral("Open support")));
        // Capitals and spaces at both ends, as a careless paste would have them; the school must
        // be found all the same.
        search(console, QStringLiteral("  LAKESIDE ") + town.toUpper() + QLatin1Char(' '));
        // An assertion, not an expectation: the clicks below go by button text alone and would hit
        // another school if more than one were listed.
        ASSERT_EQ(console->filteredSchools().size(), 1);
        // The administrator and the teacher that the school was created with.
        EXPECT_TRUE(showsText(console, QStringLiteral("2 staff")));
        EXPECT_TRUE(showsText(console, QStringLiteral("ACTIVE")));

        ASSERT_TRUE(clickText(console, QStringLiteral("Suspend")));
        QWidget* dialog = test::shownDialog(&window.window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(showsText(dialog, QStringLiteral("Suspend school?")));
        // Five characters but only two once the spaces are trimmed, so this is refused only if the
        // length is taken after trimming.
        dialog->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("ab   "));
        ASSERT_TRUE(clickText(dialog, QStringLiteral("Suspend")));
        EXPECT_EQ(snack(dialog), QStringLiteral("Enter a suspension reason."));
        EXPECT_TRUE(dialog->isVisible()) << "a short reason keeps the dialog open";
        // The spaces around the reason must be gone wherever it is shown later: on the card, in
        // the details and on the administrator's page.
        dialog->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("  Fees unpaid  "));
        ASSERT_TRUE(clickText(dialog, QStringLiteral("Suspend")));
        // The card changes only after the suspension is stored and the list reloaded, so this wait
        // comes before the checks on the reason and the search.
        ASSERT_TRUE(
            waitUntil([console] { return showsText(console, QStringLiteral("SUSPENDED")); }));
        EXPECT_TRUE(showsText(console, QStringLiteral("Reason: Fees unpaid")));
        EXPECT_EQ(snack(console), QStringLiteral("School suspended."));
        EXPECT_EQ(console->filteredSchools().size(), 1) << "the search survives the reload";

        ASSERT_TRUE(clickText(console, QStringLiteral("Details")));
        auto* details = window.window.findChild<app::PlatformSchoolDetailSheet*>();
        ASSERT_NE(details, nullptr);
        // The sheet opens first and loads its contents afterwards; read too early, it would lack
        // the texts below.
        ASSERT_TRUE(waitUntil([details] { return !details->isLoading(); }));
        EXPECT_TRUE(showsText(details, QStringLiteral("Platform access: Suspended")));
        EXPECT_TRUE(showsText(details, QStringLiteral("Suspension reason: Fees unpaid")));
        EXPECT_TRUE(showsText(details, QStringLiteral("Email: —")));
        // The suspension made a moment ago is already listed in the sheet under the name of its
        // action.
        EXPECT_TRUE(showsText(details, QStringLiteral("platform.school_suspended")));
        EXPECT_TRUE(showsText(details, QStringLiteral("Teacher · ") + lake.teacher.email));
    }
    {
        test::AppWindow window;
        window.signInAs(lake.school.admin);
        window.open(QStringLiteral("/dashboard"));
        // Searched in the whole window, because a suspended school's administrator is not given
        // the usual dashboard.
        EXPECT_TRUE(waitUntil([&window] {
            return showsText(&window.window, QStringLiteral("Reason: Fees unpaid"));
        }));
    }
    {
        test::AppWindow window;
        window.signInAs(support);
        app::PlatformAdminHomePage* console = openConsole(window);
        ASSERT_NE(console, nullptr);
        search(console, QStringLiteral("lakeside ") + town);
        // With this filter on, the school is listed only while it is suspended, which the check
        // after the restore relies on.
        ASSERT_TRUE(
            test::choose(console, QStringLiteral("Platform access"), QStringLiteral("Suspended")));
        ASSERT_TRUE(clickText(console, QStringLiteral("Restore access")));
        QWidget* dialog = test::shownDialog(&window.window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(showsText(
            dialog, QStringLiteral("Staff will regain normal Velmora workspace access.")));
        ASSERT_TRUE(clickText(dialog, QStringLiteral("Restore access")));
        ASSERT_TRUE(waitUntil(
            [console] { return snack(console) == QStringLiteral("School access restored."); }));
        // The message can show while the list is still being reloaded, so the list is read only
        // after the load has ended.
        ASSERT_TRUE(waitUntil([console] { return !console->isLoading(); }));
        EXPECT_TRUE(console->filteredSchools().isEmpty()) << "the school left the suspended filter";
        EXPECT_TRUE(showsText(console, QStringLiteral("No schools found.")));
    }
    // The page could show the right thing from its own state, so the stored status is read as
    // well.
    EXPECT_EQ(
        test::TestBackend::get()
            .sql("SELECT platform_status FROM public.schools WHERE id = $1::uuid", {lake.school.id})
            .at(0)["platform_status"],
        "active");
}

// A registry longer than the window, as the operator works it: each key typed filters the cards
// at once with the search keeping the focus, the cards far down come into view as the page is
// scrolled and their buttons work, and the access filter keeps only suspended schools.
TEST(PlatformConsoleTest, ALongRegistryFiltersAsTheOperatorTypes) {
    // Makes the names and codes unique to this run, so the exact counts below hold in a backend
    // that already has schools.
    const QString town = QUuid::createUuid().toString(QUuid::Id128).left(8);
    // Numbers 1 to 60 are padded to two digits, so sorting by name is sorting by number. Every
    // tenth school is suspended: 07 is active with no reason, since a CASE without ELSE gives
    // null, while 10, 20 and so on to 60 carry one.
    test::TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.schools (name, school_code, region, district, "
                       "platform_status, suspension_reason) SELECT 'Ridge ' || $1 || ' Basic ' || "
                       "lpad(n::text, 2, '0'), 'R' || $1 || lpad(n::text, 2, '0'), 'Volta', "
                       "'Ho', CASE WHEN n % 10 = 0 THEN 'suspended' ELSE 'active' END, CASE WHEN "
                       "n % 10 = 0 THEN 'Licence lapsed' END FROM generate_series(1, 60) n "
                       "RETURNING id"),
        {town});
    const test::StaffAccount support = test::platformOperator(QStringLiteral("Kojo Support"));
    test::AppWindow window(1366, 900);
    window.signInAs(support);
    app::PlatformAdminHomePage* console = openConsole(window);
    ASSERT_NE(console, nullptr);
    QLineEdit* field = test::fieldLabelled(console, QStringLiteral("Search schools…"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Real key presses, unlike search() above: the list is filtered after each of them, which is
    // what could take the focus away.
    QTest::keyClicks(field, QStringLiteral("ridge ") + town);
    ASSERT_TRUE(test::layoutSettles(&window.window));
    EXPECT_EQ(QApplication::focusWidget(), field) << "typing keeps the focus in the search";
    ASSERT_EQ(console->filteredSchools().size(), 60);
    const QString first = QStringLiteral("Ridge ") + town + QStringLiteral(" Basic 01");
    const QString last = QStringLiteral("Ridge ") + town + QStringLiteral(" Basic 60");
    EXPECT_TRUE(test::showsTextInView(console, first));

    // Scrolled as a user scrolls, a screen at a time, the last card comes into view.
    QScrollBar* bar = console->findChild<QScrollArea*>()->verticalScrollBar();
    // Stops at the card or at the end of the bar. setValue() holds the value within the range, so
    // the loop always ends, and the assertion after it tells which of the two it was. The maximum
    // is read anew each time, after the layout has settled.
    while (!test::showsTextInView(console, last) && bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + 400);
        ASSERT_TRUE(test::layoutSettles(&window.window));
    }
    ASSERT_TRUE(test::showsTextInView(console, last));
    // The last school is number 60, one of the suspended, so its reason must be in view along with
    // its name.
    EXPECT_TRUE(test::showsTextInView(console, QStringLiteral("Reason: Licence lapsed")));
    ASSERT_TRUE(test::clickNear(console, last, QStringLiteral("Details")));
    auto* details = window.window.findChild<app::PlatformSchoolDetailSheet*>();
    ASSERT_NE(details, nullptr);
    // The code was inserted with the digits in lower case but is shown in capitals: a town of
    // 1a2b3c4d gives R1A2B3C4D60.
    EXPECT_TRUE(test::showsSoon(details, QStringLiteral("School code: R") + town.toUpper() +
                                             QStringLiteral("60")));
    auto* sheet = qobject_cast<QDialog*>(test::shownDialog(&window.window));
    ASSERT_NE(sheet, nullptr);
    sheet->reject();
    // The sheet has to be gone before the typing goes on in the search field behind it.
    ASSERT_TRUE(waitUntil([&] { return !test::showsDialog(&window.window); }));

    // One more key keeps the ten schools of the fifties; the access filter the one suspended.
    field->setFocus();
    // These keys are added to what the field already holds, making "ridge", the town and "basic
    // 5". That matches Basic 50 to 59 but not Basic 05, where a 0 stands before the 5.
    QTest::keyClicks(field, QStringLiteral(" basic 5"));
    // The filtered list is right as soon as the last key is in; only the cards need the layout to
    // settle before they are looked at.
    EXPECT_EQ(console->filteredSchools().size(), 10);
    ASSERT_TRUE(test::layoutSettles(&window.window));
    EXPECT_TRUE(
        test::showsText(console, QStringLiteral("Ridge ") + town + QStringLiteral(" Basic 55")));
    EXPECT_FALSE(test::showsText(console, first));
    ASSERT_TRUE(
        test::choose(console, QStringLiteral("Platform access"), QStringLiteral("Suspended")));
    // Of 50 to 59 only 50 is a multiple of ten, so the search and the access filter must both
    // apply to leave one school.
    ASSERT_EQ(console->filteredSchools().size(), 1);
    ASSERT_TRUE(test::layoutSettles(&window.window));
    EXPECT_TRUE(
        test::showsText(console, QStringLiteral("Ridge ") + town + QStringLiteral(" Basic 50")));
    EXPECT_FALSE(
        test::showsText(console, QStringLiteral("Ridge ") + town + QStringLiteral(" Basic 55")));
    // A suspended school's card offers this in place of "Suspend".
    EXPECT_TRUE(test::showsText(console, QStringLiteral("Restore access")));
}

} // namespace
