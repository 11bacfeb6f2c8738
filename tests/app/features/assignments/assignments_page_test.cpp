// The teacher assignments page offscreen against the local backend: filters and search, a removal
// after its question, one teacher's set changed in the bulk dialog, and a refused save that leaves
// the page showing what the server holds.
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/results_school.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Drives the assignments page as a signed-in administrator and compares what it shows with rows
// read straight from the database. The fixture's members are built in declaration order: the
// school, its second teacher, the proxy, then the window, which takes the proxy's address. SetUp
// then adds Basic 8 and a second assignment before the page is opened, so each test starts from
// two assignments, Kofi's Mathematics and Esi's Science. The app's requests pass through the
// proxy, which lets a test count the saves that were sent.
class AssignmentsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        basic8 = hill.school.addClass(QStringLiteral("Basic 8"), 8);
        // One statement inserts two rows, because unnest turns the pair of subject ids into one
        // row per subject. Basic 8 has to offer both subjects: the bulk dialog tests tick them
        // there, and a subject that is not active for a class is refused.
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.class_subjects (school_id, class_id, subject_id) "
                           "SELECT $1::uuid, $2::uuid, s FROM unnest(ARRAY[$3, $4]::uuid[]) s "
                           "RETURNING id"),
            {hill.school.id, basic8, hill.mathematics, hill.science});
        // Esi's Science in Basic 8 is the second assignment. It belongs to another teacher and
        // another class than Kofi's, so a filter or a search can separate the two.
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.teacher_assignments (school_id, teacher_user_id, "
                           "class_id, subject_id, academic_year_id) VALUES ($1::uuid, $2::uuid, "
                           "$3::uuid, $4::uuid, $5::uuid) RETURNING id"),
            {hill.school.id, esi.userId, basic8, hill.science, hill.year});
        window.signInAs(hill.school.admin);
        // A failed assertion here ends SetUp, and the test body is then skipped instead of running
        // against the wrong page.
        ASSERT_EQ(window.open(QStringLiteral("/assignments")), QStringLiteral("/assignments"));
        // Waiting for the count makes sure the first load is done before a test touches the page.
        ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("2 assignments")));
    }

    // Kofi's pairs as the server holds them: "class name/subject name", sorted.
    QStringList kofisPairs() const {
        QStringList pairs;
        // ORDER BY 1 sorts by the joined text, so a test can compare the whole list without
        // depending on the order of insertion. A teacher without assignments gives an empty list.
        const QJsonArray rows = TestBackend::get().sql(
            QStringLiteral("SELECT c.name || '/' || s.name AS pair FROM public.teacher_assignments "
                           "a JOIN public.classes c ON c.id = a.class_id JOIN public.subjects s ON "
                           "s.id = a.subject_id WHERE a.teacher_user_id = $1::uuid ORDER BY 1"),
            {hill.teacher.userId});
        for (const QJsonValue& row : rows)
            pairs.append(row.toObject().value(QStringLiteral("pair")).toString());
        return pairs;
    }

    // Opens Kofi's bulk dialog for the year.
    QWidget* openKofisDialog() {
        // The checks are EXPECT because ASSERT can only be used in a function that returns void.
        // The dialog may therefore come back null, and callers assert that it is not before they
        // use it. The teacher has to be chosen first, since the dialog edits the one selected on
        // the page.
        EXPECT_TRUE(
            choose(window.page(), QStringLiteral("Teacher"), QStringLiteral("Kofi Boateng")));
        EXPECT_TRUE(press(window.page(), QStringLiteral("Manage assignments")));
        QWidget* dialog = shownDialog(&window.window);
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(showsSoon(dialog, QStringLiteral("Assignments · Kofi Boateng")));
        return dialog;
    }

    const ResultsSchool hill = ResultsSchool::create(QStringLiteral("Hill School"), {});
    const StaffAccount esi =
        hill.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Esi Appiah"));
    QString basic8;
    ForwardingProxy network;
    // Declared after the proxy because it needs its address, and so also destroyed before it.
    AppWindow window{1280, 900, network.url()};
};

TEST_F(AssignmentsPageTest, FiltersSearchAndARemovalAfterItsQuestion) {
    QWidget* page = window.page();
    for (const QString& text :
         {QStringLiteral("Assignments"), QStringLiteral("Teachers active"),
          QStringLiteral("Kofi Boateng · Mathematics"), QStringLiteral("Esi Appiah · Science")})
        EXPECT_TRUE(showsText(page, text)) << text.toStdString();

    // Basic 8 holds Esi's row alone, so the count falls from 2 to 1 and Kofi's row goes.
    ASSERT_TRUE(choose(page, QStringLiteral("Filter class"), QStringLiteral("Basic 8")));
    EXPECT_TRUE(showsSoon(page, QStringLiteral("1 assignment")));
    EXPECT_FALSE(showsText(page, QStringLiteral("Kofi Boateng · Mathematics")));
    ASSERT_TRUE(choose(page, QStringLiteral("Filter class"), QStringLiteral("All classes")));
    // The class filter is back on all classes, so the search alone narrows the list. The typed
    // text has spaces around it and a small "b", yet it finds "Basic 7": the search trims, ignores
    // case and looks at class names too.
    typeInto(page, QStringLiteral("Search assignments"), QStringLiteral("  basic 7 "));
    EXPECT_TRUE(showsSoon(page, QStringLiteral("1 assignment")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Kofi Boateng · Mathematics")));
    typeInto(page, QStringLiteral("Search assignments"), QStringLiteral("geography"));
    EXPECT_TRUE(
        showsSoon(page, QStringLiteral("No teacher assignments match the current filters.")));
    // Blanks alone count as no search, so both rows return.
    typeInto(page, QStringLiteral("Search assignments"), QStringLiteral("   "));
    EXPECT_TRUE(showsSoon(page, QStringLiteral("2 assignments")));

    // "Cancel" keeps the row; "Remove" deletes it.
    ASSERT_TRUE(clickNear(page, QStringLiteral("Esi Appiah · Science"),
                          QStringLiteral("Remove assignment")));
    QWidget* question = shownDialog(&window.window);
    ASSERT_NE(question, nullptr);
    // The question names the teacher, subject, class and year, enough to tell this row from the
    // same subject in another class.
    EXPECT_TRUE(showsText(question, QStringLiteral("Esi Appiah will no longer be assigned Science "
                                                   "for Basic 8 in 2026/2027.")));
    ASSERT_TRUE(press(question, QStringLiteral("Cancel")));
    EXPECT_TRUE(showsSoon(page, QStringLiteral("Esi Appiah · Science")));
    // Cancelling closed the question, so the removal has to be asked for again.
    ASSERT_TRUE(clickNear(page, QStringLiteral("Esi Appiah · Science"),
                          QStringLiteral("Remove assignment")));
    ASSERT_TRUE(press(shownDialog(&window.window), QStringLiteral("Remove")));
    EXPECT_TRUE(showsSoon(&window.window, QStringLiteral("Assignment removed.")));
    EXPECT_TRUE(showsSoon(page, QStringLiteral("1 assignment")));
    // The label is waited for on its own, as the new count does not prove that the old row has
    // left the page.
    EXPECT_TRUE(
        waitUntil([&] { return !showsText(page, QStringLiteral("Esi Appiah · Science")); }));
}

TEST_F(AssignmentsPageTest, ABulkChangeAddsTwoAndRemovesOneInOneSave) {
    QWidget* dialog = openKofisDialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog opens with what Kofi already has, Mathematics in Basic 7.
    EXPECT_TRUE(showsText(dialog, QStringLiteral("1 assignment selected")));
    // A click on a ticked subject clears it. The selection goes from 1 to 0 here, then to 1 and 2
    // with the next clicks. "Mathematics" occurs under both classes, so the class name says which
    // one is meant.
    ASSERT_TRUE(clickNear(dialog, QStringLiteral("Basic 7"), QStringLiteral("Mathematics")));
    ASSERT_TRUE(clickNear(dialog, QStringLiteral("Basic 7"), QStringLiteral("Science")));
    ASSERT_TRUE(clickNear(dialog, QStringLiteral("Basic 8"), QStringLiteral("Mathematics")));
    EXPECT_TRUE(showsText(dialog, QStringLiteral("2 assignments selected")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save assignments")));

    EXPECT_TRUE(
        showsSoon(&window.window, QStringLiteral("Teacher assignments updated successfully.")));
    // Kofi's two new assignments and Esi's untouched one make three.
    EXPECT_TRUE(showsSoon(window.page(), QStringLiteral("3 assignments")));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Kofi Boateng · Science")));
    EXPECT_EQ(kofisPairs(), QStringList({"Basic 7/Science", "Basic 8/Mathematics"}));

    // Nothing changed: nothing is sent.
    const auto changesSent = [this] {
        return std::count_if(network.requests().begin(), network.requests().end(),
                             [](const RecordedRequest& request) {
                                 return request.target.contains(
                                     "velmora_change_teacher_assignments");
                             });
    };
    // Two additions and one removal went out as a single request. This is also the starting value
    // for the check after the second save.
    ASSERT_EQ(changesSent(), 1);
    dialog = openKofisDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(press(dialog, QStringLiteral("Save assignments")));
    EXPECT_TRUE(showsSoon(&window.window, QStringLiteral("No assignment changes were made.")));
    // The button is looked up anew on each try and may be missing for a moment. Waiting until it
    // is enabled gives a request sent by mistake the time to be recorded, so the count below means
    // something.
    ASSERT_TRUE(waitUntil([this] {
        QPushButton* manage = buttonShowing(window.page(), QStringLiteral("Manage assignments"));
        return manage && manage->isEnabled();
    })) << "the page is done saving";
    EXPECT_EQ(changesSent(), 1);
}

TEST_F(AssignmentsPageTest, ARefusedSaveKeepsWhatTheServerHolds) {
    QWidget* dialog = openKofisDialog();
    ASSERT_NE(dialog, nullptr);
    // One removal and two additions take the selection from 1 to 0, 1 and 2. They are ticked while
    // Basic 8 still offers Science, so the dialog accepts them and the refusal has to come from
    // the server.
    ASSERT_TRUE(clickNear(dialog, QStringLiteral("Basic 7"), QStringLiteral("Mathematics")));
    ASSERT_TRUE(clickNear(dialog, QStringLiteral("Basic 8"), QStringLiteral("Mathematics")));
    ASSERT_TRUE(clickNear(dialog, QStringLiteral("Basic 8"), QStringLiteral("Science")));
    // Meanwhile Basic 8 stops offering Science: that addition is refused, and with it the rest.
    TestBackend::get().sql(QStringLiteral("UPDATE public.class_subjects SET active = false WHERE "
                                          "class_id = $1::uuid AND subject_id = $2::uuid "
                                          "RETURNING id"),
                           {basic8, hill.science});
    ASSERT_TRUE(press(dialog, QStringLiteral("Save assignments")));

    // The refusal is told in the dialog, which keeps the ticks until the user leaves it.
    EXPECT_TRUE(showsSoon(dialog, QStringLiteral("Select an active subject for this class.")));
    EXPECT_TRUE(showsText(dialog, QStringLiteral("2 assignments selected")));
    // Neither the valid addition of Mathematics in Basic 8 nor the removal in Basic 7 was kept:
    // the change is stored whole or not at all.
    EXPECT_EQ(kofisPairs(), QStringList({"Basic 7/Mathematics"}));
    ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));
    // The press is tried until it succeeds, because the button may not be ready right after the
    // dialog closes.
    ASSERT_TRUE(waitUntil([&] { return press(window.page(), QStringLiteral("Refresh")); }));
    // The rows are Kofi's Mathematics and Esi's Science, as before the save. Esi keeps hers
    // although Basic 8 no longer offers the subject.
    EXPECT_TRUE(showsSoon(window.page(), QStringLiteral("2 assignments")));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Kofi Boateng · Mathematics")));
    EXPECT_TRUE(buttonShowing(window.page(), QStringLiteral("Manage assignments"))->isEnabled());
}

} // namespace
} // namespace velmora::test
