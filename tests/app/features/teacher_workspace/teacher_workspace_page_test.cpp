// The teacher workspace offscreen against the local backend: a teacher saves from a tool and from
// the Marking Assistant, finds and deletes resources, keeps what was typed when a save is refused,
// saves the school's teaching context, and an unassigned teacher reads why it is empty.
#include "tests/support/fixed_clock.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/results_school.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Drives the teacher workspace through the labels a teacher sees and then reads the database, so
// that a check covers both the screen and the stored rows. The fixture signs in the teacher of a
// newly created school and waits until the greeting and the assignment count show; its tests open
// a dialog from there, fill it in and press its button. Multi-line fields are filled by accessible
// name, and saved titles are read for one school, which keeps the rows of other schools out. The
// last test does without the fixture, because it needs a teacher with no assignments.
void typeNotes(QWidget* root, const QString& label, const QString& text) {
    for (QPlainTextEdit* edit : root->findChildren<QPlainTextEdit*>()) {
        if (edit->accessibleName() == label && edit->isVisible()) {
            edit->setPlainText(text);
            return;
        }
    }
    // This failure does not stop the test: it goes on with the field unfilled, so later checks may
    // fail as well. The first failure names the cause.
    ADD_FAILURE() << "no notes field " << label.toStdString();
}

// Reads the table directly, so an empty list means that nothing was stored, not merely that
// nothing is shown. Sorting by title makes the result independent of the order of saving, and
// tests can compare it with a fixed list.
QStringList savedTitles(const QString& schoolId) {
    QStringList titles;
    for (const QJsonValue& row : TestBackend::get().sql(
             QStringLiteral("SELECT title FROM public.teacher_resources WHERE school_id = $1::uuid "
                            "ORDER BY title"),
             {schoolId}))
        titles.append(row.toObject().value(QStringLiteral("title")).toString());
    return titles;
}

class TeacherWorkspacePageTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. Waiting for both texts matters: the
    // tests click tools at once and would otherwise race the loading of the page.
    void SetUp() override {
        window.signInAs(hill.teacher);
        ASSERT_EQ(window.open(QStringLiteral("/teacher-workspace")),
                  QStringLiteral("/teacher-workspace"));
        ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Good morning, Kofi Boateng")));
        ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("1 assignment")));
    }

    // The click is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value. Callers must therefore test the returned dialog for null before they type into it.
    QWidget* openTool(const QString& title) {
        EXPECT_TRUE(clickText(window.page(), title));
        return shownDialog(&window.window);
    }

    // Members are constructed in this order, so the clock is in place before the school and the
    // window. Half past nine is what makes the greeting "Good morning", and the date reappears in
    // the title "Marking feedback 2026-10-14".
    FixedClock clock{QDateTime(QDate(2026, 10, 14), QTime(9, 30), Qt::UTC)};
    const ResultsSchool hill = ResultsSchool::create(QStringLiteral("Hill School"), {});
    AppWindow window{1280, 900};
};

// The steps build on one another: the lesson plan and the feedback saved first are the two rows
// that the search narrows down and the deletion tells apart.
TEST_F(TeacherWorkspacePageTest, ToolsSaveResourcesThatTheListFindsAndDeletes) {
    QWidget* dialog = openTool(QStringLiteral("Lesson Planner"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(showsText(dialog, QStringLiteral("For Basic 7 · Mathematics · 2026/2027")));
    typeInto(dialog, QStringLiteral("Title"), QStringLiteral("Fractions"));
    typeNotes(dialog, QStringLiteral("Content / teacher notes"), QStringLiteral("Halves."));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save")));
    EXPECT_TRUE(showsSoon(&window.window, QStringLiteral("Saved to your teaching workspace.")));
    EXPECT_TRUE(showsSoon(window.page(), QStringLiteral("lesson_plan · Basic 7 · Mathematics")));

    // A blank title closes the form and saves nothing.
    dialog = openTool(QStringLiteral("Worksheet Builder"));
    ASSERT_NE(dialog, nullptr);
    typeInto(dialog, QStringLiteral("Title"), QStringLiteral("   "));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save")));
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));

    dialog = openTool(QStringLiteral("Marking Assistant"));
    ASSERT_NE(dialog, nullptr);
    // 17 out of 20 is 85 percent, which earns the "Strong work" sentence. No Save is pressed in
    // this tool: preparing the feedback also stores it as a resource.
    typeInto(dialog, QStringLiteral("Score"), QStringLiteral("17"));
    typeInto(dialog, QStringLiteral("Maximum"), QStringLiteral("20"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Prepare feedback")));
    EXPECT_TRUE(showsSoon(&window.window,
                          QStringLiteral("Strong work. Keep building on this understanding.")));
    EXPECT_TRUE(showsSoon(window.page(), QStringLiteral("Marking feedback 2026-10-14")));
    // The worksheet with the blank title would be a third entry here, so this also proves that
    // closing that form stored nothing.
    EXPECT_EQ(savedTitles(hill.school.id),
              QStringList({"Fractions", "Marking feedback 2026-10-14"}));

    // The search word stands in the notes of "Fractions" ("Halves."), not in its title, and is
    // typed in capitals between spaces. A match needs the search to trim, to ignore case and to
    // look at the content.
    typeInto(window.page(), QStringLiteral("Search your resources"), QStringLiteral(" HALVES "));
    EXPECT_TRUE(waitUntil(
        [&] { return !showsText(window.page(), QStringLiteral("Marking feedback 2026-10-14")); }));
    EXPECT_TRUE(showsSoon(window.page(), QStringLiteral("Fractions")));
    ASSERT_TRUE(clickNear(window.page(), QStringLiteral("lesson_plan · Basic 7 · Mathematics"),
                          QStringLiteral("Delete resource")));
    // The search text has not been cleared, so the feedback stays filtered out and the list is
    // empty, although the next check finds it still stored.
    EXPECT_TRUE(
        showsSoon(window.page(), QStringLiteral("No saved resources for this assignment yet.")));
    EXPECT_EQ(savedTitles(hill.school.id), QStringList({"Marking feedback 2026-10-14"}));
}

// A title of 301 characters is refused, while "Quiz 1" with the same notes is accepted, so it is
// the title that decides.
TEST_F(TeacherWorkspacePageTest, ARefusedSaveKeepsTheFormAndWhatWasTyped) {
    QWidget* dialog = openTool(QStringLiteral("Quiz & Assessment Builder"));
    ASSERT_NE(dialog, nullptr);
    typeInto(dialog, QStringLiteral("Title"), QString(301, QLatin1Char('Q')));
    typeNotes(dialog, QStringLiteral("Content / teacher notes"), QStringLiteral("Question 1"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save")));
    // The form can be judged once the attempt is over, which shows in the Save button being back
    // and enabled. The lookup gives null while no such button shows, hence the test before
    // isEnabled.
    ASSERT_TRUE(waitUntil([&] {
        return buttonShowing(dialog, QStringLiteral("Save")) &&
               buttonShowing(dialog, QStringLiteral("Save"))->isEnabled();
    }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(fieldLabelled(dialog, QStringLiteral("Title"))->text(),
              QString(301, QLatin1Char('Q')));
    EXPECT_TRUE(savedTitles(hill.school.id).isEmpty());

    typeInto(dialog, QStringLiteral("Title"), QStringLiteral("Quiz 1"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save")));
    EXPECT_TRUE(showsSoon(&window.window, QStringLiteral("Saved to your teaching workspace.")));
    EXPECT_EQ(savedTitles(hill.school.id), QStringList({"Quiz 1"}));
}

TEST_F(TeacherWorkspacePageTest, TheSchoolContextIsSavedAndReadBack) {
    ASSERT_TRUE(press(window.page(), QStringLiteral("School context")));
    QWidget* dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    typeNotes(dialog,
              QStringLiteral("Curriculum, school values, templates, rules and local context"),
              QStringLiteral("Values: respect."));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save context")));
    EXPECT_TRUE(showsSoon(&window.window, QStringLiteral("School teaching context saved.")));

    // The press itself is the condition, so it is repeated until the button can be pressed after
    // the save, and the wait ends with the first press that succeeds.
    ASSERT_TRUE(waitUntil([&] { return press(window.page(), QStringLiteral("School context")); }));
    // The dialog is looked up again because this is a second opening; the text read from it must
    // come from what was saved, not from the form typed into before.
    dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->findChild<QPlainTextEdit*>(), nullptr);
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>()->toPlainText(),
              QStringLiteral("Values: respect."));
}

// A teacher the school has not assigned yet reads why the workspace is empty, nothing cut off at
// any width.
TEST(TeacherWorkspaceWithoutAssignments, SaysSoInFullAtEveryWidth) {
    // This school comes with staff but without teaching assignments, unlike the one the fixture
    // uses.
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill School"));
    AppWindow window{1366, 900};
    window.signInAs(hill.teacher);
    ASSERT_EQ(window.open(QStringLiteral("/teacher-workspace")),
              QStringLiteral("/teacher-workspace"));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("No teaching assignments yet")));
    for (const int width : {1366, 800, 420}) {
        // The layout follows a resize through the event loop, so the check waits for the cut texts
        // to go. If some remain, the message gives the width and those texts.
        window.resize(width, 900);
        EXPECT_TRUE(waitUntil([&] { return textsCutShort(window.page()).isEmpty(); }))
            << width << ": " << textsCutShort(window.page()).join(" | ").toStdString();
    }
}

} // namespace
} // namespace velmora::test
