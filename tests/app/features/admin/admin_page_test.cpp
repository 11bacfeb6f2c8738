// The administration hub against the local backend: the review lists, the new-year dialog, the
// lists read again, and each entry card's button, which opens its area and writes nothing on the
// way.
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Counts within one school, so entries that belong to other schools cannot shift the number
// between two calls.
int auditRows(const QString& schoolId) {
    return int(
        TestBackend::get()
            .sql(QStringLiteral("SELECT id FROM public.audit_log WHERE school_id = $1::uuid"),
                 {schoolId})
            .size());
}

TEST(AdminPage, ListsTheSchoolAndCreatesAYear) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill School"));
    // Added before the page is opened, so that the first read already has a year to list.
    hill.school.addYear(QStringLiteral("2025/2026"));
    AppWindow window(1280, 900);
    QWidget* root = &window.window;
    window.signInAs(hill.school.admin);
    // open() returns the path the window ends on, so being sent to another route fails here and
    // not in a later lookup.
    ASSERT_EQ(window.open(QStringLiteral("/admin")), QStringLiteral("/admin"));
    ASSERT_TRUE(showsSoon(root, "Kofi Boateng"));
    EXPECT_TRUE(
        showsText(root, "Manage school-level configuration and review administrative activity."));
    EXPECT_TRUE(showsText(root, "Head Hill School"));
    EXPECT_TRUE(showsText(root, "school_admin"));
    EXPECT_TRUE(showsText(root, "Not current"));
    EXPECT_EQ(findWidgetsByText(root, "Nothing to show yet.").size(), 1) << "no invitations";

    // The dialog keeps an empty name from the service.
    ASSERT_TRUE(press(root, "Academic year"));
    QWidget* dialog = shownDialog(root);
    ASSERT_TRUE(showsText(dialog, "New academic year"));
    // Three blanks instead of an empty text: a name made of white space has to count as missing
    // too.
    typeInto(dialog, "Academic year", "   ");
    ASSERT_TRUE(press(dialog, "Create"));
    ASSERT_TRUE(showsSoon(dialog, "Academic year is required"));
    typeInto(dialog, "Academic year", "2026/2027");
    ASSERT_TRUE(press(dialog, "Create"));
    // Looked for in the page and not in the whole window, so that nothing drawn in the dialog can
    // pass for the new row.
    ASSERT_TRUE(drawsSoon(window.page(), "2026/2027"));
    // The terms are read from the database because the dialog asked for none of them: creating the
    // year has to bring its three terms along.
    const QJsonArray terms = TestBackend::get().sql(
        QStringLiteral("SELECT t.name, t.start_date, y.is_current FROM public.terms t JOIN "
                       "public.academic_years y ON y.id = t.academic_year_id WHERE y.school_id = "
                       "$1::uuid AND y.name = '2026/2027' ORDER BY t.name"),
        {hill.school.id});
    ASSERT_EQ(terms.size(), 3);
    for (const QJsonValue& term : terms) {
        // The key has to be there with a null value, since isNull() is false for a missing key.
        // The new terms therefore start without a date.
        EXPECT_TRUE(term.toObject().value("start_date").isNull());
        EXPECT_FALSE(term.toObject().value("is_current").toBool());
    }
    // One for 2025/2026 and one for the new year: creating a year does not make it the current
    // one.
    EXPECT_EQ(findWidgetsByText(root, "Not current").size(), 2);

    // Refresh and F5 each read the lists again.
    QToolButton* refresh = toolButtonOnLine(window.page(), "Administration", "Refresh (F5)");
    ASSERT_NE(refresh, nullptr);
    // The button is enabled again once a read has ended. Both changes below wait for that;
    // otherwise a read still running could pick up the new year, and the click or key press would
    // prove nothing.
    const auto readOver = [refresh] { return refresh->isEnabled(); };
    ASSERT_TRUE(waitUntil(readOver));
    // Written straight to the backend, past the page, so the year can appear only through another
    // read.
    hill.school.addYear(QStringLiteral("2027/2028"));
    clickWidget(refresh);
    ASSERT_TRUE(drawsSoon(root, "2027/2028"));
    ASSERT_TRUE(waitUntil(readOver));
    hill.school.addYear(QStringLiteral("2028/2029"));
    window.window.activateWindow(); // F5 goes to the window in front
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
    QTest::keyClick(window.page(), Qt::Key_F5);
    ASSERT_TRUE(drawsSoon(root, "2028/2029"));
}

TEST(AdminPage, EachEntryCardOpensItsArea) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill School"));
    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    // Taken after signing in, so that entries made up to this point are not counted as the cards'
    // doing.
    const int auditBefore = auditRows(hill.school.id);
    const struct {
        const char* title;
        const char* button;
        const char* route;
    } cards[] = {
        {"Admissions & Student Onboarding", "Manage", "/admissions"},
        {"School Communications", "Open", "/communications"},
        {"Parent & Learner Portal", "Manage access", "/portal-access"},
        {"School Timetable", "Manage", "/timetable"},
        {"Staff & HR", "Manage", "/staff"},
        {"Fees & Finance", "Manage", "/fees"},
        {"Payroll & Salary Management", "Manage", "/payroll"},
        {"Fee Statements & Receipts", "Open", "/fee-statements"},
        {"School Library", "Manage", "/library"},
    };
    for (const auto& card : cards) {
        // The previous card has led away from the hub, so each pass starts from it again.
        ASSERT_EQ(window.open(QStringLiteral("/admin")), QStringLiteral("/admin"));
        // The title picks out the card, since the text of the button cannot: six of the nine say
        // "Manage".
        ASSERT_TRUE(clickNear(window.page(), card.title, card.button)) << card.title;
        // A wrong route is reported without ending the loop, so one run shows the result for the
        // remaining cards as well.
        EXPECT_TRUE(waitUntil([&] { return window.currentPath() == card.route; }))
            << card.title << " opened " << window.currentPath().toStdString();
    }
    EXPECT_EQ(auditRows(hill.school.id), auditBefore);
}

} // namespace
} // namespace velmora::test
