// The attendance page offscreen against the local backend, clicked as a user clicks it: the
// register of a day, marking everyone present, the term summary, what a teacher may mark, and
// status saves whose answers are lost on the way back.
#include "app/features/attendance/attendance_page.h"
#include "app/widgets/snack_bar.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/layout_settles.h"
#include "tests/support/marks_school.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QJsonObject>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Works the attendance page through its chips, choosers and buttons, then compares the page with
// the rows stored for one fixed day. The fixture sets the clock to that morning, creates a school
// with three learners and dates its two terms so that the day falls in the first while the second
// starts last. Tests open their own window after their data is in place, because they differ in
// account, window size and network. The helpers find a chip by its accessible name, made of the
// learner's name and the status. Saves run in the background, so tests wait for the stored row
// before they rely on it.
const QDate monday(2026, 9, 14);

// The window is left to the tests, so that they can still change the school before the page reads
// it.
class AttendancePageTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the term ids are already known. The first
    // term, 8 September to 18 December 2026, holds the fixed day. The second begins on 5 January
    // 2027, and the page opens on it because it starts last, which is why several tests choose
    // "Term 1" before they mark anyone.
    AttendancePageTest() {
        TestBackend::get().sql(
            QStringLiteral("UPDATE public.terms SET start_date = '2026-09-08', end_date = "
                           "'2026-12-18' WHERE id = $1::uuid RETURNING id"),
            {made.termId});
        TestBackend::get().sql(QStringLiteral("UPDATE public.terms SET start_date = '2027-01-05', "
                                              "end_date = '2027-04-01' WHERE id = $1::uuid "
                                              "RETURNING id"),
                               {made.secondTermId});
    }

    // Reads the database and not the page, so a chip that merely looks selected cannot pass for a
    // saved status. An empty string means that nothing is stored for the learner on that day,
    // which lets callers poll until the row appears.
    QString stored(const QString& learnerId) const {
        const QJsonArray rows = TestBackend::get().sql(
            QStringLiteral("SELECT status FROM public.attendance_daily WHERE student_id = "
                           "$1::uuid AND attendance_date = $2::date"),
            {learnerId, monday.toString(Qt::ISODate)});
        return rows.isEmpty() ? QString()
                              : rows.first().toObject().value(QStringLiteral("status")).toString();
    }

    // The term the learner's status of the day was saved in.
    QString storedTerm(const QString& learnerId) const {
        // The day is the same whichever term is chosen on the page, so the term has to be read
        // from the row itself. It is empty when there is no row.
        const QJsonArray rows = TestBackend::get().sql(
            QStringLiteral("SELECT term_id FROM public.attendance_daily WHERE student_id = "
                           "$1::uuid AND attendance_date = $2::date"),
            {learnerId, monday.toString(Qt::ISODate)});
        return rows.isEmpty() ? QString()
                              : rows.first().toObject().value(QStringLiteral("term_id")).toString();
    }

    // Declared before the school, so the time is already fixed when the school is created and
    // stays fixed until it is gone.
    FixedClock clock{QDateTime(monday, QTime(9, 0))};
    // The learner ids follow the order of these names: 0 is Kofi Boateng and 2 is Esi Owusu in the
    // tests below.
    MarksSchool made = MarksSchool::create(
        {QStringLiteral("Kofi Boateng"), QStringLiteral("Ama Mensah"), QStringLiteral("Esi Owusu")},
        QStringLiteral("Register School"));
};

// The chip of the learner's row that is shown selected, empty when none is.
QString shownStatus(QWidget* page, const QString& learner) {
    // The statuses are tried in turn and the first checked chip wins. With "Kofi Boateng late"
    // checked, the round for "present" finds nothing and the next one returns "late".
    for (const char* status : {"present", "late", "absent"}) {
        const QString name = learner + QLatin1Char(' ') + QLatin1String(status);
        for (QAbstractButton* chip : page->findChildren<QAbstractButton*>()) {
            if (chip->accessibleName() == name && chip->isChecked())
                return QLatin1String(status);
        }
    }
    // Also reached when the learner has no row on the page, so a test first waits for the name
    // before it reads an empty result as "not marked".
    return {};
}

// Sends a real mouse click, and only to a chip that a user could hit. False means that no such
// chip is visible and enabled, which a test can use to show that marking is not allowed. True says
// that the click was sent, not that the status was saved.
bool tapChip(QWidget* page, const QString& learner, const QString& status) {
    for (QAbstractButton* chip : page->findChildren<QAbstractButton*>()) {
        if (chip->accessibleName() == learner + QLatin1Char(' ') + status && chip->isVisible() &&
            chip->isEnabled()) {
            QTest::mouseClick(chip, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

TEST_F(AttendancePageTest, AnAdministratorMarksTheDayAndSyncsTheTerm) {
    AppWindow window;
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/attendance")), QStringLiteral("/attendance"));
    QWidget* page = window.page();
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Kofi Boateng")));
    EXPECT_EQ(dropDownLabelled(page, QStringLiteral("Term"))->currentText(),
              QStringLiteral("Term 2"))
        << "the term that starts last";
    // The fixed day lies in Term 1, so the marks and the summary below belong there.
    ASSERT_TRUE(chooseOption(page, QStringLiteral("Term"), QStringLiteral("Term 1")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Date: 14/9/2026")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Marked: ")));
    EXPECT_TRUE(drawsSoon(page, QStringLiteral("0/3")));
    // Nobody is marked yet: no chip may look selected before the first tap.
    EXPECT_EQ(shownStatus(page, QStringLiteral("Kofi Boateng")), QString());

    ASSERT_TRUE(tapChip(page, QStringLiteral("Kofi Boateng"), QStringLiteral("absent")));
    EXPECT_TRUE(drawsSoon(page, QStringLiteral("1/3"))) << "the chips count at once";
    // The single status has to be stored before everyone is marked present. Otherwise its save
    // could still be under way, and the test would not show that an existing "absent" is replaced.
    ASSERT_TRUE(waitUntil([&] { return stored(made.learnerIds.at(0)) == "absent"; }));

    ASSERT_TRUE(press(page, QStringLiteral("Mark all present")));
    EXPECT_EQ(snackBarSaying(page, QStringLiteral("All learners marked present.")),
              QStringLiteral("All learners marked present."));
    // Read without waiting, because the message just seen is given after the statuses are stored.
    EXPECT_EQ(stored(made.learnerIds.at(0)), QStringLiteral("present"));
    EXPECT_TRUE(drawsSoon(page, QStringLiteral("3/3")));
    EXPECT_EQ(shownStatus(page, QStringLiteral("Kofi Boateng")), QStringLiteral("present"));
    // Each of the three learners is present on the one recorded day, which makes 100.0%.
    EXPECT_TRUE(drawsSoon(page, QStringLiteral("100.0%"))) << "the summary follows the reload";

    ASSERT_TRUE(press(page, QStringLiteral("Sync term summary")));
    EXPECT_EQ(snackBarSaying(page, QStringLiteral("Term attendance summaries updated.")),
              QStringLiteral("Term attendance summaries updated."));
    // The daily marks and the term records are separate tables. This one is read to show that the
    // button wrote to it: one record per learner, three in all.
    const QJsonArray records = TestBackend::get().sql(
        QStringLiteral("SELECT present_days, school_days FROM public.attendance_records WHERE "
                       "term_id = $1::uuid"),
        {made.termId});
    ASSERT_EQ(records.size(), 3);
    // One day has been marked, so the term counts one school day, however many days lie between
    // its start and end.
    EXPECT_EQ(records.first().toObject().value(QStringLiteral("school_days")).toInt(), 1);
}

// At 1366 by 768, where the term summary needs no scrolling sideways, Tab from the register's
// last mark reaches the summary and brings it into view, at every width.
TEST_F(AttendancePageTest, TabReachesTheTermSummaryAndShowsIt) {
    AppWindow window(1366, 768);
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/attendance")), QStringLiteral("/attendance"));
    QWidget* page = window.page();
    ASSERT_TRUE(chooseOption(page, QStringLiteral("Term"), QStringLiteral("Term 1")));
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Kofi Boateng")));
    // The summary needs a figure that can be found by its text, and marking everyone present gives
    // the known value 100.0%.
    ASSERT_TRUE(press(page, QStringLiteral("Mark all present")));
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("100.0%"))) << "the summary shows a row";
    // The widget is looked up after the layout has come to rest, so that the reload is not still
    // rearranging the page.
    ASSERT_TRUE(layoutSettles(&window.window));
    QWidget* summary = findWidgetByText(page, QStringLiteral("100.0%"));
    // Key presses follow the focus, and a widget has the application's focus only while its window
    // is active.
    window.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
    // The last learner's last mark, where Tab leaves the register.
    QAbstractButton* last = nullptr;
    // The loop does not stop at the first match, so the last chip found whose name ends in "
    // absent" remains.
    for (QAbstractButton* chip : page->findChildren<QAbstractButton*>()) {
        if (chip->accessibleName().endsWith(QStringLiteral(" absent")))
            last = chip;
    }
    ASSERT_NE(last, nullptr);
    last->setFocus(Qt::TabFocusReason);
    bool reached = false;
    // Ten presses are the limit, so a focus that goes round elsewhere ends in a failure and not in
    // an endless loop.
    for (int tabs = 0; tabs < 10 && !reached; ++tabs) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // The figure need not take the focus itself. It also counts when the focus is on a widget
        // that contains it, such as an area that scrolls.
        reached = focus && (focus == summary || focus->isAncestorOf(summary));
    }
    ASSERT_TRUE(reached) << "Tab never reached the term summary";
    // Moving the focus may scroll the page, so its position is checked after everything has
    // stopped moving.
    ASSERT_TRUE(layoutSettles(&window.window));
    EXPECT_TRUE(drawnInView(summary)) << "the term summary is out of view";
}

TEST_F(AttendancePageTest, ATeacherMarksOnlyTheClassesTheyTeachThisYear) {
    // The teacher is given Basic 9 Blue for 2025/2026 alone. The page lists the class, but that
    // assignment gives no right to mark it in the year now selected.
    const QString pastYear = made.school.addYear(QStringLiteral("2025/2026"));
    const QString otherClass = made.school.addClass(QStringLiteral("Basic 9 Blue"), 9);
    TestBackend::get().sql(QStringLiteral("INSERT INTO public.class_teacher_assignments "
                                          "(school_id, class_id, academic_year_id, "
                                          "teacher_user_id) VALUES ($1::uuid, $2::uuid, "
                                          "$3::uuid, $4::uuid) RETURNING id"),
                           {made.school.id, otherClass, pastYear, made.teacher.userId});
    // A learner enrolled this year puts a row in the register. Without one, a missing chip would
    // prove nothing about what the teacher may do.
    TestBackend::get().sql(QStringLiteral("INSERT INTO public.student_enrolments (school_id, "
                                          "student_id, class_id, academic_year_id) VALUES "
                                          "($1::uuid, $2::uuid, $3::uuid, $4::uuid) RETURNING id"),
                           {made.school.id, made.school.addStudent(QStringLiteral("Yaw Darko")),
                            otherClass, made.yearId});

    AppWindow window;
    window.signInAs(made.teacher);
    ASSERT_EQ(window.open(QStringLiteral("/attendance")), QStringLiteral("/attendance"));
    QWidget* page = window.page();
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Yaw Darko"))) << "the highest level first";
    // The summary can be synced by an administrator, so a teacher is not shown the button at all.
    EXPECT_FALSE(findWidgetByText(page, QStringLiteral("Sync term summary")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Only the class's teachers in the selected "
                                               "academic year can mark it.")));
    // The learner's name is already on the page, so a false result here comes from chips that
    // cannot be clicked and not from a register still loading.
    EXPECT_FALSE(tapChip(page, QStringLiteral("Yaw Darko"), QStringLiteral("late")));
    EXPECT_FALSE(buttonShowing(page, QStringLiteral("Mark all present"))->isEnabled());

    // Scrolling the page over a chooser leaves the class as it is.
    QComboBox* classes = dropDownLabelled(page, QStringLiteral("Class"));
    ASSERT_NE(classes, nullptr);
    // The angle of -120 is one notch downwards. A plain combo box would take it as a step to the
    // next entry, which would switch the register to another class while the user meant to scroll.
    QWheelEvent wheel(QPointF(5, 5), classes->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event is delivered before the call returns, so the chosen class can be checked at once.
    QApplication::sendEvent(classes, &wheel);
    EXPECT_EQ(classes->currentText(), QStringLiteral("Basic 9 Blue"));

    // The same teacher may mark this class in the current year, so the tap refused above has to
    // work here.
    ASSERT_TRUE(chooseOption(page, QStringLiteral("Class"), QStringLiteral("Basic 7 Gold")));
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Kofi Boateng")));
    // The page is still on Term 2, which begins after the fixed day.
    ASSERT_TRUE(chooseOption(page, QStringLiteral("Term"), QStringLiteral("Term 1")));
    ASSERT_TRUE(tapChip(page, QStringLiteral("Kofi Boateng"), QStringLiteral("late")));
    ASSERT_TRUE(waitUntil([&] { return stored(made.learnerIds.at(0)) == "late"; }));
    EXPECT_TRUE(showsText(page, QStringLiteral("Daily records feed attendance reporting; an "
                                               "administrator can sync official summaries.")));
}

// A load that fails says why above the register it had, and "Retry" reads it again.
TEST_F(AttendancePageTest, AFailedLoadSaysWhyAndRetryReadsAgain) {
    AppWindow window;
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/attendance")), QStringLiteral("/attendance"));
    // The concrete type is needed to start a load directly and to ask for its error and its
    // loading state.
    auto* page = qobject_cast<app::AttendancePage*>(window.page());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Kofi Boateng")));

    // The administrator's staff row goes away under the page, then comes back.
    const QString staffRow =
        TestBackend::get()
            .sql(QStringLiteral("DELETE FROM public.school_users WHERE id = $1::uuid RETURNING "
                                "to_jsonb(school_users.*)::text AS row"),
                 {made.school.admin.userId})
            .first()
            .toObject()
            .value(QStringLiteral("row"))
            .toString();
    // The window stays signed in and the page stays open, so what fails is the second reading and
    // not the opening of the page.
    page->load();
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Your school profile could not be found.")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Kofi Boateng"))) << "the register stays";

    // The row was kept as JSON when it was deleted and is rebuilt here with all its columns. It
    // gets its old id back, so the signed-in account finds its profile again.
    TestBackend::get().sql(QStringLiteral("INSERT INTO public.school_users SELECT * FROM "
                                          "jsonb_populate_record(null::public.school_users, "
                                          "$1::jsonb) RETURNING id"),
                           {staffRow});
    ASSERT_TRUE(press(page, QStringLiteral("Retry")));
    // Both conditions are needed: an empty error during a load would not show that the load
    // succeeded, and a finished load may have failed again.
    EXPECT_TRUE(waitUntil([&] { return page->errorShown().isEmpty() && !page->isLoading(); }));
    EXPECT_TRUE(showsSoon(page, QStringLiteral("Kofi Boateng")));
}

// The term that starts last has no end date yet, so its summary cannot be counted: the page says
// so and stays usable, with what it read offered and chosen, and the term that holds today,
// chosen instead, shows its register.
TEST_F(AttendancePageTest, ATermWithoutAnEndLeavesTheChoosersUsable) {
    // Done before the window opens, so the very first load meets the term without an end. The page
    // opens on this term because it still starts last.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.terms SET end_date = NULL WHERE id = $1::uuid RETURNING id"),
        {made.secondTermId});
    AppWindow window;
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/attendance")), QStringLiteral("/attendance"));
    QWidget* page = window.page();
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Set the term's start and end dates first.")));
    // The register of the chosen term still lists its learners; only its summary waits for the
    // dates.
    EXPECT_TRUE(showsText(page, QStringLiteral("Kofi Boateng")));
    // Names and this message together would mean that the page took a summary it cannot count for
    // an empty class.
    EXPECT_FALSE(
        showsText(page, QStringLiteral("No learners are enrolled in this class for the selected "
                                       "academic year.")));
    // For each chooser, the entry shown and the full list offered. The order of the list is
    // checked too: Term 2 stands before Term 1, the later start first.
    const struct {
        QString chooser;
        QString chosen;
        QStringList offered;
    } choosers[] = {
        {QStringLiteral("Class"), QStringLiteral("Basic 7 Gold"), {QStringLiteral("Basic 7 Gold")}},
        {QStringLiteral("Academic year"),
         QStringLiteral("2026/2027"),
         {QStringLiteral("2026/2027")}},
        {QStringLiteral("Term"),
         QStringLiteral("Term 2"),
         {QStringLiteral("Term 2"), QStringLiteral("Term 1")}},
    };
    for (const auto& c : choosers) {
        // Adds the chooser's label to a failure, since the checks below are the same lines for
        // each of them.
        SCOPED_TRACE(c.chooser.toStdString());
        EXPECT_EQ(visibleText(dropDownLabelled(page, c.chooser)), c.chosen);
        EXPECT_EQ(optionsOf(page, c.chooser), c.offered);
    }

    // Term 1 has both dates: its summary is counted, which no register of Term 2 shows, and a
    // status is saved in it.
    ASSERT_TRUE(chooseOption(page, QStringLiteral("Term"), QStringLiteral("Term 1")));
    EXPECT_TRUE(drawsSoon(page, QStringLiteral("Recorded days")));
    // None of the three learners has been marked yet.
    EXPECT_TRUE(showsText(page, QStringLiteral("0/3")));
    ASSERT_TRUE(tapChip(page, QStringLiteral("Kofi Boateng"), QStringLiteral("late")));
    EXPECT_TRUE(waitUntil([&] { return stored(made.learnerIds.at(0)) == "late"; }));
    // The status alone would not tell the terms apart. Its term id shows that the save used the
    // term chosen here and not the one the page opened with.
    EXPECT_EQ(storedTerm(made.learnerIds.at(0)), made.termId);
}

// Saves of one learner go one at a time; a save whose answer is lost shows what the server holds
// afterwards, not the status remembered from before it.
TEST_F(AttendancePageTest, LostAnswersLeaveThePageAndTheServerAgreeing) {
    // Declared before the window, which takes its address and is destroyed first, so the proxy is
    // there as long as the page can send requests.
    ForwardingProxy network;
    AppWindow window(1100, 760, network.url());
    window.signInAs(made.teacher);
    ASSERT_EQ(window.open(QStringLiteral("/attendance")), QStringLiteral("/attendance"));
    QWidget* page = window.page();
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Kofi Boateng")));
    // The rule matches saves to the attendance table whose body holds "absent". They reach the
    // server and are stored, but the page gets no answer. A "late" save does not match and is
    // answered normally, which the two quick taps below depend on.
    network.loseAnswers([](const RecordedRequest& request) {
        return request.method == "POST" && request.target.startsWith("/rest/v1/attendance_daily") &&
               request.body.contains("\"absent\"");
    });

    // One tap: the server stored it, but the page was never told.
    ASSERT_TRUE(tapChip(page, QStringLiteral("Esi Owusu"), QStringLiteral("absent")));
    ASSERT_TRUE(waitUntil([&] { return stored(made.learnerIds.at(2)) == "absent"; }));
    // The message shows that the page has noticed the failed save. The chip is checked after that,
    // so "absent" is what the page settled on and not just the effect of the tap.
    ASSERT_TRUE(waitUntil([&] { return app::SnackBar::current(page) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] {
        return shownStatus(page, QStringLiteral("Esi Owusu")) == "absent";
    })) << shownStatus(page, QStringLiteral("Esi Owusu")).toStdString();

    // Two quick taps: the second waits for the first, which fails, and then goes out.
    ASSERT_TRUE(tapChip(page, QStringLiteral("Kofi Boateng"), QStringLiteral("absent")));
    ASSERT_TRUE(tapChip(page, QStringLiteral("Kofi Boateng"), QStringLiteral("late")));
    // The chip follows the newest tap at once, while the first save is still unanswered.
    EXPECT_EQ(shownStatus(page, QStringLiteral("Kofi Boateng")), QStringLiteral("late"));
    ASSERT_TRUE(waitUntil([&] { return stored(made.learnerIds.at(0)) == "late"; }));
    // Nothing on the page marks the end of the work that follows the lost answer. The half second
    // gives a late reading or a delayed "absent" the chance to overwrite the newer status, which
    // the two checks below would then catch.
    QTest::qWait(500);
    EXPECT_EQ(stored(made.learnerIds.at(0)), QStringLiteral("late"));
    EXPECT_EQ(shownStatus(page, QStringLiteral("Kofi Boateng")), QStringLiteral("late"));
}

} // namespace
} // namespace velmora::test
