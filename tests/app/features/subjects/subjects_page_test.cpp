// The subject catalogue against the local backend, clicking what an administrator sees: adding,
// editing, archiving, restoring and deleting subjects, a subject in use that stays, and the
// catalogue read again; a teacher reads the active subjects only.
#include "app/core/school/subjects_service.h"
#include "app/features/subjects/subjects_page.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velmora;
using test::clickNear;
using test::clickText;
using test::shownDialog;
using test::showsText;
using test::TestBackend;
using test::waitUntil;

namespace {

// Each test gets a fresh fixture with its own window; the helpers below wait for the page or read
// the database, so one step can check both what is drawn and what was saved.
class SubjectsPageTest : public ::testing::Test {
protected:
    QWidget* root() { return &window.window; }
    ::testing::AssertionResult shows(const QString& text) { return test::showsSoon(root(), text); }
    ::testing::AssertionResult drawsRow(const QString& name, bool drawn = true) {
        // Polls until the presence of the text equals the wanted state, so the same helper waits
        // for a row to come or, with drawn false, to go. It looks for any widget with that text,
        // which is why it also serves for the Archived chip.
        if (waitUntil([&] { return (test::findWidgetByText(root(), name) != nullptr) == drawn; },
                      std::chrono::seconds(15)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << (drawn ? "never drew " : "still draws ") << name.toStdString();
    }
    // Reads the row past the page, by school and exact name. With no such row the object is empty,
    // and value("active").toBool() on it gives false, just as for an archived subject; use
    // isEmpty() to tell a deleted row from an archived one.
    QJsonObject stored(const QString& schoolId, const QString& name) {
        const QJsonArray rows = TestBackend::get().sql(
            "SELECT code, phase, active FROM public.subjects WHERE school_id = $1::uuid AND "
            "name = $2",
            {schoolId, name});
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

    test::AppWindow window{1280, 900};
};

} // namespace

TEST_F(SubjectsPageTest, AnAdministratorKeepsTheCatalogue) {
    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/subjects")), QStringLiteral("/subjects"));
    ASSERT_TRUE(shows(QStringLiteral("No subjects found.")));

    // Every field is required; the code is kept in capitals and the values without outer spaces.
    ASSERT_TRUE(clickText(root(), QStringLiteral("Add subject")));
    QWidget* editor = shownDialog(root());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(test::fieldLabelled(editor, QStringLiteral("Phase / level coverage"))->text(),
              QStringLiteral("Basic 2–9"));
    // The outer spaces are there to be removed: the later lookups ask for exactly "Robotics", so a
    // name stored with its spaces would not be found.
    test::typeInto(editor, QStringLiteral("Subject name"), QStringLiteral("  Robotics "));
    // Three spaces must count as an empty code, so the form answers with the message for a missing
    // one and the editor stays open for the next try.
    test::typeInto(editor, QStringLiteral("Subject code"), QStringLiteral("   "));
    ASSERT_TRUE(test::press(editor, QStringLiteral("Add subject")));
    EXPECT_TRUE(showsText(editor, QStringLiteral("Subject code is required")));
    // Capitals come while typing, the trimming only on saving: " rob " stands in the field as "
    // ROB " and is stored as "ROB".
    test::typeInto(editor, QStringLiteral("Subject code"), QStringLiteral(" rob "));
    EXPECT_EQ(test::fieldLabelled(editor, QStringLiteral("Subject code"))->text(),
              QStringLiteral(" ROB "));
    ASSERT_TRUE(test::press(editor, QStringLiteral("Add subject")));
    ASSERT_TRUE(drawsRow(QStringLiteral("Robotics")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("ROB · Coverage: Basic 2–9")));
    EXPECT_EQ(stored(hill.school.id, QStringLiteral("Robotics")).value("code").toString(),
              QStringLiteral("ROB"));

    ASSERT_TRUE(clickNear(root(), QStringLiteral("Robotics"), QStringLiteral("Edit subject")));
    // Looked up again because editing opens a dialog of its own; the pointer from the add step
    // must not be used for it.
    editor = shownDialog(root());
    // Only the coverage changes, so the line awaited below, with ROB still in it, also shows that
    // the edit kept the code.
    test::typeInto(editor, QStringLiteral("Phase / level coverage"), QStringLiteral("JHS only"));
    ASSERT_TRUE(test::press(editor, QStringLiteral("Save changes")));
    ASSERT_TRUE(shows(QStringLiteral("ROB · Coverage: JHS only")));

    // Archived subjects leave the list until they are shown, with their chip and restore icon.
    ASSERT_TRUE(clickNear(root(), QStringLiteral("Robotics"), QStringLiteral("Archive subject")));
    ASSERT_TRUE(shows(QStringLiteral("Archive Robotics? Historical results remain available.")));
    ASSERT_TRUE(test::press(shownDialog(root()), QStringLiteral("Archive")));
    // Robotics is the school's one subject, so hiding it brings back the text of the empty list.
    ASSERT_TRUE(shows(QStringLiteral("No subjects found.")));
    ASSERT_TRUE(clickText(root(), QStringLiteral("Show archived")));
    ASSERT_TRUE(drawsRow(QStringLiteral("Robotics")));
    EXPECT_NE(test::findWidgetByText(root(), QStringLiteral("Archived")), nullptr);
    ASSERT_TRUE(clickNear(root(), QStringLiteral("Robotics"), QStringLiteral("Restore subject")));
    ASSERT_TRUE(test::press(shownDialog(root()), QStringLiteral("Restore")));
    // The row stays drawn while archived subjects are shown, so its presence would prove nothing
    // about the restore; the stored flag is polled instead, and then the chip has to go.
    ASSERT_TRUE(waitUntil([&] {
        return stored(hill.school.id, QStringLiteral("Robotics")).value("active").toBool();
    }));
    ASSERT_TRUE(drawsRow(QStringLiteral("Archived"), false));

    // A subject that a class offers is refused with the sentence for linked records and stays.
    const QString classId = hill.school.addClass(QStringLiteral("Basic 8"), 8);
    // Links the subject to the new class directly in the database, finding its id by name within
    // this school. This row is what makes the delete below fail.
    TestBackend::get().sql(
        "INSERT INTO public.class_subjects (school_id, class_id, subject_id) SELECT $1::uuid, "
        "$2::uuid, id FROM public.subjects WHERE school_id = $1::uuid AND name = 'Robotics' "
        "RETURNING id",
        {hill.school.id, classId});
    ASSERT_TRUE(clickNear(root(), QStringLiteral("Robotics"), QStringLiteral("Delete subject")));
    ASSERT_TRUE(
        shows(QStringLiteral("Are you sure you want to permanently delete Robotics?\n\nThis "
                             "action cannot be undone.")));
    ASSERT_TRUE(test::press(shownDialog(root()), QStringLiteral("Delete")));
    ASSERT_TRUE(
        shows(QStringLiteral("This record is linked to other data and cannot be changed yet.")));
    // The refusal alone could be just a message; the row must still be there too.
    EXPECT_FALSE(stored(hill.school.id, QStringLiteral("Robotics")).isEmpty());

    // With the link gone nothing else holds the subject, so the same clicks that were refused now
    // delete it, from the page and from the table.
    TestBackend::get().sql(
        "DELETE FROM public.class_subjects WHERE class_id = $1::uuid RETURNING id", {classId});
    ASSERT_TRUE(clickNear(root(), QStringLiteral("Robotics"), QStringLiteral("Delete subject")));
    ASSERT_TRUE(test::press(shownDialog(root()), QStringLiteral("Delete")));
    ASSERT_TRUE(drawsRow(QStringLiteral("Robotics"), false));
    EXPECT_TRUE(stored(hill.school.id, QStringLiteral("Robotics")).isEmpty());

    // Refresh and F5 each read the catalogue again.
    QToolButton* refresh =
        test::toolButtonOnLine(window.page(), "Subject Catalogue", "Refresh (F5)");
    ASSERT_NE(refresh, nullptr);
    // The refresh button's enabled state is taken as the sign that no read is running.
    const auto readOver = [refresh] { return refresh->isEnabled(); };
    // Changing the filter can start a read as well, so it has to be over before Science is
    // inserted; otherwise that read could bring it in without the refresh.
    ASSERT_TRUE(clickText(root(), QStringLiteral("Hide archived")));
    ASSERT_TRUE(waitUntil(readOver));
    // Inserts behind the page's back, so a new subject can reach the list only through another
    // read of the catalogue.
    const auto addSubject = [&hill](const char* name, const char* code) {
        TestBackend::get().sql("INSERT INTO public.subjects (school_id, name, code) VALUES "
                               "($1::uuid, $2, $3) RETURNING id",
                               {hill.school.id, QString::fromUtf8(name), QString::fromUtf8(code)});
    };
    addSubject("Science", "SCI");
    test::clickWidget(refresh);
    ASSERT_TRUE(drawsRow(QStringLiteral("Science")));
    // French goes in after the button's read has ended. Inserted earlier, it could arrive with
    // that read and the F5 step would pass without the key doing anything.
    ASSERT_TRUE(waitUntil(readOver));
    addSubject("French", "FRE");
    window.window.activateWindow(); // F5 goes to the window in front
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
    QTest::keyClick(window.page(), Qt::Key_F5);
    ASSERT_TRUE(drawsRow(QStringLiteral("French")));
}

// Checks the teacher's limits twice: the page offers no actions, and the backend refuses the same
// change when the service is called without the page.
TEST_F(SubjectsPageTest, ATeacherReadsTheActiveSubjectsOnly) {
    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    // One active and one archived subject, alike otherwise, so the flag is what decides which one
    // is listed.
    TestBackend::get().sql(
        "INSERT INTO public.subjects (school_id, name, code, phase, active) VALUES "
        "($1::uuid, 'Science', 'SCI', 'Basic 2–9', true), ($1::uuid, 'Latin', 'LAT', 'Basic 7–9', "
        "false) RETURNING id",
        {hill.school.id});
    window.signInAs(hill.teacher);
    // Built for a teacher (the router sends teachers elsewhere), the page lists without actions.
    app::SubjectsPage page;
    page.resize(1100, 800);
    page.show();
    // Waiting for Science first gives the next check its meaning: before the list has been read,
    // Latin would be missing in any case.
    ASSERT_TRUE(waitUntil([&] { return test::findWidgetByText(&page, "Science") != nullptr; }));
    EXPECT_EQ(test::findWidgetByText(&page, QStringLiteral("Latin")), nullptr);
    for (const char* action : {"Add subject", "Show archived"})
        EXPECT_EQ(test::buttonShowing(&page, QString::fromUtf8(action)), nullptr) << action;
    // These actions belong to a row, so they are sought beside Science, which is known to be drawn
    // by now.
    for (const char* action : {"Edit subject", "Archive subject", "Delete subject"})
        EXPECT_EQ(test::buttonNear(&page, QStringLiteral("Science"), QString::fromUtf8(action)),
                  nullptr)
            << action;

    app::school::SubjectsService asTeacher(*hill.teacher.client);
    const QString code = QStringLiteral("ICT");
    const QString name = QStringLiteral("Computing");
    const QString phase = QStringLiteral("Basic 2–9");
    // 42501 is PostgreSQL's code for insufficient privilege: the values are complete, so the
    // refusal is about the teacher's rights and not about the input.
    EXPECT_EQ(test::errorCodeOf(asTeacher.addSubject(code, name, phase)), QStringLiteral("42501"));
}
