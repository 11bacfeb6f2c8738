// The classes page against the local backend, clicking what an administrator sees: the standard
// set-up from the banner, adding, renaming, archiving, restoring and deleting classes, a class in
// use, the class teacher and the class subjects; search and paging, and the list read again; and a
// teacher, who sees none of the changing actions and whose direct calls the server refuses.
#include "app/core/school/classes_service.h"
#include "app/features/classes/classes_page.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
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

// Signs in against a real backend, drives the classes page through its visible text, and checks
// the outcome on screen, in the database or in both. The fixture's helpers search from the
// window's root, so dialogs and messages are found as well as the page. sqlValue turns a single
// database value into text, or gives an empty string when no row comes back, so counts and names
// are compared the same way. Each test creates its own school and narrows its queries to that
// school or class, which keeps the counts exact whatever else the database holds. A click can
// return before its write or the next read is done, so the tests wait for a visible or stored
// result before they go on.
QString sqlValue(const QString& statement, const QStringList& params) {
    const QJsonArray rows = TestBackend::get().sql(statement, params);
    if (rows.isEmpty())
        return {};
    // QJsonObject orders its members by key and not by the SELECT list, so a statement should ask
    // for one column only. A number is printed as a whole one, so a count of 8 becomes "8".
    const QJsonValue value = rows.first().toObject().begin().value();
    return value.isDouble() ? QString::number(value.toInt()) : value.toString();
}

// GoogleTest builds a new fixture for every test, so each one starts with its own window and has
// to sign in itself.
class ClassesPageTest : public ::testing::Test {
protected:
    QWidget* root() { return &window.window; }
    ::testing::AssertionResult shows(const QString& text) { return test::showsSoon(root(), text); }
    ::testing::AssertionResult showsExactly(const QString& text) {
        return test::drawsSoon(root(), text);
    }
    // Clicks a button of the dialog open now.
    ::testing::AssertionResult answer(const QString& button) {
        // Looked up on every call, so the answer goes to the dialog on screen now. Having no
        // dialog gives a failed assertion instead of a null access.
        QWidget* dialog = shownDialog(root());
        if (dialog && test::press(dialog, button))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no dialog button " << button.toStdString();
    }

    test::AppWindow window{1280, 900};
};

} // namespace

// One long story on one school, where each step relies on the rows left by the step before. The
// class count runs from 0 to 8 with the standard set-up, to 9 with Basic 4 Gold, and back to 8
// once that class, by then named Basic 4 Green, is deleted. The refused deletion of Basic 5 leaves
// it at 8.
TEST_F(ClassesPageTest, AnAdministratorBuildsAndKeepsTheClassLadder) {
    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    const QString year = hill.school.addYear(QStringLiteral("2025/2026"));
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/classes")), QStringLiteral("/classes"));
    ASSERT_TRUE(shows(QStringLiteral("No classes are available yet.")));

    // The standard structure from the banner.
    ASSERT_TRUE(clickText(root(), QStringLiteral("Set up Basic 2–9")));
    ASSERT_TRUE(shows(QStringLiteral("Set up Basic 2–9?")));
    ASSERT_TRUE(answer(QStringLiteral("Continue")));
    const QStringList school{hill.school.id};
    ASSERT_TRUE(shows(QStringLiteral("Academic structure ready: 8 classes, ")));
    // The subject and link totals are read from the database, so the test does not fix the size of
    // the standard set. The message is awaited first, because before it appears the rows may still
    // be on their way.
    const QString report =
        QStringLiteral(
            "Academic structure ready: 8 classes, %1 subjects and %2 class-subject links.")
            .arg(
                sqlValue("SELECT count(*) FROM public.subjects WHERE school_id = $1::uuid", school),
                sqlValue("SELECT count(*) FROM public.class_subjects WHERE school_id = $1::uuid",
                         school));
    EXPECT_TRUE(showsText(root(), report));
    // The whole text has to match here: the message "Academic structure ready: 8 classes, ..."
    // already contains these words, so a partial match would pass without the list showing its own
    // count.
    ASSERT_TRUE(showsExactly(QStringLiteral("8 classes")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("Active classes")));

    // A new class starts at Basic 7; a name that another class has, in other capitals, is refused.
    ASSERT_TRUE(clickText(root(), QStringLiteral("Add class")));
    QWidget* editor = shownDialog(root());
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(test::findWidgetByText(editor, QStringLiteral("Basic 7")), nullptr);
    test::typeInto(editor, QStringLiteral("Class name"), QStringLiteral("Basic 4 Gold"));
    ASSERT_TRUE(test::choose(editor, QStringLiteral("Basic level"), QStringLiteral("Basic 4")));
    ASSERT_TRUE(test::press(editor, QStringLiteral("Add class")));
    ASSERT_TRUE(shows(QStringLiteral("Class added.")));
    // Eight classes fill one page and are reported as "8 classes". The ninth needs a second page,
    // so the line changes to a range with a total.
    ASSERT_TRUE(shows(QStringLiteral("Showing 1–8 of 9")));

    ASSERT_TRUE(clickText(root(), QStringLiteral("Add class")));
    // The editor is looked up again after every opening, since a pointer kept from the previous
    // dialog says nothing about the one on screen.
    editor = shownDialog(root());
    // Pressed while the name is still empty. The editor stays open with its message, which is why
    // the same pointer can be typed into next.
    ASSERT_TRUE(test::press(editor, QStringLiteral("Add class")));
    EXPECT_TRUE(showsText(editor, QStringLiteral("Class name is required")));
    // The outer spaces are trimmed and the typed capitals kept, so the message quotes "basic 4
    // GOLD". The level is not chosen this time and stays at Basic 7, while the existing class has
    // level 4, so the clash is one of names alone.
    test::typeInto(editor, QStringLiteral("Class name"), QStringLiteral(" basic 4 GOLD "));
    ASSERT_TRUE(test::press(editor, QStringLiteral("Add class")));
    ASSERT_TRUE(shows(QStringLiteral("A class named \"basic 4 GOLD\" already exists.")));

    // Rename, archive and restore.
    ASSERT_TRUE(clickNear(root(), QStringLiteral("Basic 4 Gold"), QStringLiteral("Edit class")));
    editor = shownDialog(root());
    test::typeInto(editor, QStringLiteral("Class name"), QStringLiteral("Basic 4 Green"));
    ASSERT_TRUE(test::press(editor, QStringLiteral("Save changes")));
    ASSERT_TRUE(shows(QStringLiteral("Class updated.")));
    ASSERT_TRUE(showsExactly(QStringLiteral("Basic 4 Green")));

    ASSERT_TRUE(
        clickNear(root(), QStringLiteral("Basic 4 Green"), QStringLiteral("Archive class")));
    ASSERT_TRUE(shows(QStringLiteral("Archive Basic 4 Green? Historical enrolments and results "
                                     "will remain available.")));
    ASSERT_TRUE(answer(QStringLiteral("Archive")));
    ASSERT_TRUE(shows(QStringLiteral("Class archived.")));
    // The name also stands in the confirmation question, so this waits until both the dialog and
    // the card are gone. Otherwise the search for the archived class below could be met by the old
    // list.
    ASSERT_TRUE(waitUntil([&] { return !showsText(root(), QStringLiteral("Basic 4 Green")); }));

    // The press is itself the condition: it is tried until it succeeds once and then not again, so
    // the list is not switched back.
    ASSERT_TRUE(waitUntil([&] { return test::press(root(), QStringLiteral("Show archived")); }));
    ASSERT_TRUE(shows(QStringLiteral("Hide archived")));
    ASSERT_TRUE(showsExactly(QStringLiteral("Basic 4 Green")));
    // An archived class keeps its Class teacher button, but disabled: it has to be restored before
    // anyone can be assigned.
    EXPECT_FALSE(
        test::buttonNear(root(), QStringLiteral("Basic 4 Green"), QStringLiteral("Class teacher"))
            ->isEnabled());
    ASSERT_TRUE(
        clickNear(root(), QStringLiteral("Basic 4 Green"), QStringLiteral("Restore class")));
    ASSERT_TRUE(answer(QStringLiteral("Restore")));
    ASSERT_TRUE(shows(QStringLiteral("Class restored.")));

    // A class that nothing uses goes with its links; one with an enrolment of an earlier year
    // stays, and the page says why.
    ASSERT_TRUE(waitUntil([&] {
        // Tried until it works, because the "Class restored." message does not say that the cards
        // have been brought up to date.
        return clickNear(root(), QStringLiteral("Basic 4 Green"), QStringLiteral("Delete class"));
    }));
    // A class added through the editor starts without subjects, unlike those from the standard
    // set-up, hence the 0.
    ASSERT_TRUE(shows(QStringLiteral("0 class-subject links will also be removed.")));
    ASSERT_TRUE(answer(QStringLiteral("Delete permanently")));
    ASSERT_TRUE(shows(QStringLiteral("Class deleted.")));

    const QString earlier = hill.school.addYear(QStringLiteral("2024/2025"));
    const QString learner = hill.school.addStudent(QStringLiteral("Esi Appiah"));
    // The class id is looked up by name inside the INSERT. If there were no Basic 5 of that name,
    // the statement would add nothing and raise no error.
    TestBackend::get().sql(
        "INSERT INTO public.student_enrolments (school_id, student_id, class_id, academic_year_id) "
        "SELECT $1::uuid, $2::uuid, id, $3::uuid FROM public.classes "
        "WHERE school_id = $1::uuid AND name = 'Basic 5' RETURNING id",
        {hill.school.id, learner, earlier});
    ASSERT_TRUE(waitUntil([&] {
        return clickNear(root(), QStringLiteral("Basic 5"), QStringLiteral("Delete class"));
    }));
    ASSERT_TRUE(shows(QStringLiteral("Class cannot be deleted")));
    EXPECT_TRUE(
        showsText(root(), QStringLiteral("Basic 5 is already in use.\n\nLearner enrolments: 1")));
    ASSERT_TRUE(answer(QStringLiteral("Close")));
    // Nine classes less the deleted Basic 4 Green make 8, with Basic 5 still among them.
    EXPECT_EQ(sqlValue("SELECT count(*) FROM public.classes WHERE school_id = $1::uuid", school),
              QStringLiteral("8"));

    // The class teacher of Basic 6 for the current year.
    ASSERT_TRUE(clickNear(root(), QStringLiteral("Basic 6"), QStringLiteral("Class teacher")));
    ASSERT_TRUE(shows(QStringLiteral("Class teacher — Basic 6")));
    QWidget* teacherDialog = shownDialog(root());
    // The teacher is chosen before the permission is ticked, because that box is disabled while
    // the class has no teacher.
    ASSERT_TRUE(test::choose(teacherDialog, QStringLiteral("Class teacher"),
                             QStringLiteral("Kofi Boateng")));
    ASSERT_TRUE(
        clickText(teacherDialog, QStringLiteral("Allow learner registration and profile editing")));
    ASSERT_TRUE(test::press(teacherDialog, QStringLiteral("Save assignment")));
    ASSERT_TRUE(shows(QStringLiteral("Class teacher assignment saved.")));
    // Filtering by the id of 2025/2026 shows that the assignment went to that year, although
    // 2024/2025 was added later. Exactly one row is expected for the class and year.
    const QJsonArray stored = TestBackend::get().sql(
        "SELECT t.teacher_user_id::text AS teacher, t.can_register_learners AS may_register "
        "FROM public.class_teacher_assignments t JOIN public.classes c ON c.id = t.class_id "
        "WHERE c.school_id = $1::uuid AND c.name = 'Basic 6' AND t.academic_year_id = $2::uuid",
        {hill.school.id, year});
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().toObject().value("teacher").toString(), hill.teacher.userId);
    EXPECT_TRUE(stored.first().toObject().value("may_register").toBool());

    // The subjects of Basic 6: unticking one sets its link inactive, and the card counts one
    // fewer once the dialog is done.
    const int linked =
        sqlValue("SELECT count(*) FROM public.class_subjects s JOIN public.classes c "
                 "ON c.id = s.class_id WHERE c.school_id = $1::uuid AND "
                 "c.name = 'Basic 6' AND s.active",
                 school)
            .toInt();
    // With at least two active links, taking one away still leaves subjects for the card to count.
    ASSERT_GT(linked, 1);
    ASSERT_TRUE(clickNear(root(), QStringLiteral("Basic 6"), QStringLiteral("Subjects")));
    ASSERT_TRUE(shows(QStringLiteral("Subjects · Basic 6")));
    QWidget* subjectsDialog = shownDialog(root());
    // min() settles on one name out of many, and reading it from the database keeps the test free
    // of any particular subject.
    const QString subject =
        sqlValue("SELECT min(su.name) FROM public.class_subjects s JOIN public.classes c ON c.id = "
                 "s.class_id "
                 "JOIN public.subjects su ON su.id = s.subject_id WHERE c.school_id = $1::uuid AND "
                 "c.name = 'Basic 6' AND s.active",
                 school);
    ASSERT_TRUE(clickText(subjectsDialog, subject));
    // The database is asked while the dialog is still open, so the untick has to be stored at once
    // and not on Done. With 9 links before, for example, the count must reach 8 here.
    ASSERT_TRUE(waitUntil([&] {
        return sqlValue("SELECT count(*) FROM public.class_subjects s JOIN public.classes c ON "
                        "c.id = s.class_id WHERE c.school_id = $1::uuid AND c.name = 'Basic 6' "
                        "AND s.active",
                        school)
                   .toInt() == linked - 1;
    }));
    ASSERT_TRUE(test::press(subjectsDialog, QStringLiteral("Done")));
    ASSERT_TRUE(shows(QStringLiteral("Basic 6 • %1 subjects configured").arg(linked - 1)));
}

// Ten classes make two pages, of eight and two. Every search has to give the right classes in the
// right order, along with the right count line.
TEST_F(ClassesPageTest, SearchAndPagingShowTheMatchingClassesEightAtATime) {
    const test::TestSchool school = test::TestSchool::create(QStringLiteral("Paging School"));
    QStringList names;
    for (int level = 2; level <= 9; ++level)
        names.append(QStringLiteral("Basic %1").arg(level));
    names << QStringLiteral("Basic 7 Gold") << QStringLiteral("Arts Club");
    // "Basic " takes up six characters, so mid(6, 1) is the level digit: "Basic 7 Gold" gives 7.
    // Arts Club has no digit there and is given level 5, which lets a search for "5" find it by
    // level alone.
    for (const QString& name : names)
        school.addClass(name, name == QLatin1String("Arts Club") ? 5 : name.mid(6, 1).toInt());
    window.signInAs(school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/classes")), QStringLiteral("/classes"));
    ASSERT_TRUE(shows(QStringLiteral("Showing 1–8 of 10")));

    struct Case {
        const char* query;
        int nextClicks;
        QStringList visible; // in order
        const char* line;
    };
    // The expected order is level downwards, then name downwards within a level: Basic 7 Gold
    // before Basic 7, and Basic 5 before Arts Club. A search for "b" matches all ten, since Club
    // has a b too, so its second page holds the same two classes as with no search.
    const QList<Case> cases = {
        {"",
         0,
         {"Basic 9", "Basic 8", "Basic 7 Gold", "Basic 7", "Basic 6", "Basic 5", "Arts Club",
          "Basic 4"},
         "Showing 1–8 of 10"},
        {"", 1, {"Basic 3", "Basic 2"}, "Showing 9–10 of 10"},
        {"basic 7", 0, {"Basic 7 Gold", "Basic 7"}, "2 classes"},
        {"5", 0, {"Basic 5", "Arts Club"}, "2 classes"},
        {"  ARTS ", 0, {"Arts Club"}, "1 class"},
        {"b", 1, {"Basic 3", "Basic 2"}, "Showing 9–10 of 10"},
        {"zz", 0, {}, "No classes match your search."},
    };
    // The cases share one page and depend on their order. The second leaves the list on page two,
    // so "basic 7", with only two matches, must bring it back to page one or nothing would show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        test::typeInto(root(), QStringLiteral("Search class name or Basic level"),
                       QString::fromUtf8(c.query));
        for (int i = 0; i < c.nextClicks; ++i) {
            QAbstractButton* next = nullptr;
            // The button is looked for before each click and only a visible one counts, so the
            // test does not rely on a pager from an earlier list.
            ASSERT_TRUE(waitUntil([&] {
                for (QAbstractButton* button : root()->findChildren<QAbstractButton*>()) {
                    if (button->isVisible() && button->toolTip() == QLatin1String("Next page"))
                        next = button;
                }
                return next != nullptr;
            }));
            next->click();
        }
        ASSERT_TRUE(showsExactly(QString::fromUtf8(c.line)));
        QStringList visible;
        // Only texts equal to a whole class name are kept, so a card's second line, such as "Basic
        // 6 • 8 subjects configured", does not count as Basic 6. The order in which the texts are
        // drawn is compared as well.
        for (const QString& text : test::drawnTexts(root())) {
            if (names.contains(text))
                visible.append(text);
        }
        EXPECT_EQ(visible, c.visible);
    }

    // Refresh and F5 each read the classes again.
    test::typeInto(root(), QStringLiteral("Search class name or Basic level"), QString());
    ASSERT_TRUE(showsExactly(QStringLiteral("Showing 1–8 of 10")));
    QToolButton* refresh =
        test::toolButtonOnLine(window.page(), "Classes & Academic Structure", "Refresh (F5)");
    ASSERT_NE(refresh, nullptr);
    // The refresh button is disabled while a read is running. Each new class is added only once it
    // is enabled again, because a read still under way could pick the class up and the total would
    // rise without the refresh or F5 having done anything.
    const auto readOver = [refresh] { return refresh->isEnabled(); };
    ASSERT_TRUE(waitUntil(readOver));
    school.addClass(QStringLiteral("Basic 9 Gold"), 9);
    test::clickWidget(refresh);
    ASSERT_TRUE(showsExactly(QStringLiteral("Showing 1–8 of 11")));
    ASSERT_TRUE(waitUntil(readOver));
    school.addClass(QStringLiteral("Basic 8 Gold"), 8);
    window.window.activateWindow(); // F5 goes to the window in front
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
    QTest::keyClick(window.page(), Qt::Key_F5);
    ASSERT_TRUE(showsExactly(QStringLiteral("Showing 1–8 of 12")));
}

// A class with a long name: on a wide window it stands on one line; at a phone's width it wraps in
// its card, and neither it nor the page's own lines and actions run past the window's edge.
TEST_F(ClassesPageTest, ALongClassNameFitsEveryWidth) {
    const test::TestSchool school = test::TestSchool::create(QStringLiteral("Narrow School"));
    const QString name = QStringLiteral("Basic 7 Gold Stream, Morning Session of Adenta Annex");
    school.addClass(name, 7);
    window.signInAs(school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/classes")), QStringLiteral("/classes"));
    for (const int width : {1366, 420}) {
        SCOPED_TRACE("at " + std::to_string(width));
        window.resize(width, 900);
        ASSERT_TRUE(showsExactly(name));
        // Positions and heights mean little until the layout has come to rest after the resize, so
        // every measurement waits for it.
        ASSERT_TRUE(test::layoutSettles(&window.window));
        // An empty list means that nothing is cut off. Comparing lists, not just their sizes, lets
        // a failure name the texts concerned.
        EXPECT_EQ(test::cutAtRightEdge(&window.window), QStringList());
        EXPECT_EQ(test::textsDrawnShort(&window.window), QStringList());
        if (width == 1366) {
            const QWidget* shown = test::findWidgetByText(root(), name);
            ASSERT_NE(shown, nullptr);
            // With a line spacing of 20 pixels, for example, a name on two lines is at least 40
            // high, so anything below that is still a single line.
            EXPECT_LT(shown->height(), 2 * shown->fontMetrics().lineSpacing())
                << "the name wraps with room to spare";
        }
    }
}

// The limits are tested in three layers: the router, the page built directly, and the service
// called without any page.
TEST_F(ClassesPageTest, ATeacherSeesNoChangingActionAndTheServerRefusesThem) {
    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    const QString classId = hill.school.addClass(QStringLiteral("Basic 6"), 6);
    const QString year = hill.school.addYear(QStringLiteral("2025/2026"));
    window.signInAs(hill.teacher);
    // The router keeps teachers away from the administration pages; the page itself, built for a
    // teacher, shows the classes without a changing action.
    for (const char* path : {"/classes", "/subjects", "/teachers"})
        EXPECT_NE(window.open(QString::fromUtf8(path)), QString::fromUtf8(path)) << path;
    // The page is given no user when it is built and works with the session that signInAs set up,
    // so signing in has to come first.
    app::ClassesPage page;
    page.resize(1100, 800);
    page.show();
    // The class has to be on screen before the missing buttons are checked, as a page still
    // loading would lack them too and pass for the wrong reason.
    ASSERT_TRUE(waitUntil([&] { return test::findWidgetByText(&page, "Basic 6") != nullptr; }));
    for (const char* action : {"Add class", "Set up Basic 2–9", "Subjects", "Class teacher"})
        EXPECT_EQ(test::buttonShowing(&page, QString::fromUtf8(action)), nullptr) << action;
    EXPECT_EQ(test::buttonNear(&page, QStringLiteral("Basic 6"), QStringLiteral("Delete class")),
              nullptr);
    // A button that teachers do keep shows that the search can find buttons on this page, so the
    // empty results above mean something.
    EXPECT_NE(test::buttonShowing(&page, QStringLiteral("Subject catalogue")), nullptr);

    // Using the teacher's own client leaves the page out of it, so hidden buttons play no part in
    // these refusals.
    app::school::ClassesService asTeacher(*hill.teacher.client);
    const QString name = QStringLiteral("Basic 7");
    EXPECT_EQ(test::errorCodeOf(asTeacher.addClass(7, name)), QStringLiteral("42501"));
    EXPECT_EQ(test::failureOf(asTeacher.setupStandardAcademicStructure()),
              QStringLiteral("Only a school administrator can set up the academic structure."));
    const std::optional<QString> teacher = hill.teacher.userId;
    EXPECT_EQ(test::failureOf(asTeacher.assignClassTeacher(true, classId, teacher, year)),
              QStringLiteral("Class teacher assignments can only be changed by a school "
                             "administrator."));
    // Row rules leave a teacher's delete empty: the class is still there.
    test::failureOf(asTeacher.deleteClass(classId));
    EXPECT_EQ(sqlValue("SELECT count(*) FROM public.classes WHERE id = $1::uuid", {classId}),
              QStringLiteral("1"));
}
