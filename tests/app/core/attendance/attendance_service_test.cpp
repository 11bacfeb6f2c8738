// AttendanceService against the local backend: what a teacher is offered and may mark, saving a
// day, marking a class present in one request, and the term summary that report cards print.
#include "app/core/attendance/attendance_service.h"
#include "app/core/common/friendly_error.h"
#include "app/core/reports/report_service.h"
#include "tests/support/marks_school.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_backend.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::attendance::AttendanceContext;
using app::attendance::AttendanceService;
using app::attendance::ClassRegister;
using app::attendance::LearnerTerm;
using app::attendance::RegisterDay;

// The sentence the user reads of the call's failure, empty when it succeeds.
template <typename T> QString shownFailureOf(QCoro::Task<T> task) {
    // Differs from failureOf in passing the error through FriendlyError first, so the tests that
    // use it compare the wording the user reads rather than the backend's.
    try {
        runTask(std::move(task));
    } catch (const std::exception& error) {
        return app::FriendlyError::message(error);
    }
    return {};
}

// Each line as "name attended/absent/recorded".
QStringList linesOf(const QList<LearnerTerm>& summary) {
    // Keeps the order of the summary, so comparing the lines checks the sorting of the names as
    // well as the figures.
    QStringList lines;
    for (const LearnerTerm& line : summary)
        lines.append(QStringLiteral("%1 %2/%3/%4")
                         .arg(line.name)
                         .arg(line.attendedDays)
                         .arg(line.absentDays)
                         .arg(line.recordedDays));
    return lines;
}

// Googletest builds this object anew for each test, so each starts with its own school, three
// learners and two services, one signed in as the administrator and one as the teacher.
class AttendanceServiceTest : public ::testing::Test {
protected:
    // Dates the first term and leaves the second without any, which the tests on undated terms
    // depend on. The body runs after the members are made, so the term's id is already known here.
    AttendanceServiceTest() {
        TestBackend::get().sql(
            QStringLiteral("UPDATE public.terms SET start_date = '2026-09-08', end_date = "
                           "'2026-12-18' WHERE id = $1::uuid RETURNING id"),
            {made.termId});
    }

    // Names a day in the first term. A test that needs the second term has to fill in a
    // RegisterDay itself.
    RegisterDay day(const QDate& date) const {
        return {made.classId, made.yearId, made.termId, date};
    }
    // Reads the table directly instead of through the service, so it shows what was really stored.
    // An empty string means that the learner has no row for that date.
    QString status(const QString& learnerId, const QDate& date) const {
        const QJsonArray rows = TestBackend::get().sql(
            QStringLiteral("SELECT status FROM public.attendance_daily WHERE student_id = "
                           "$1::uuid AND attendance_date = $2::date"),
            {learnerId, date.toString(Qt::ISODate)});
        return rows.isEmpty() ? QString()
                              : rows.first().toObject().value(QStringLiteral("status")).toString();
    }

    // Must stay declared before the two services, because members are initialised in the order of
    // declaration and both services use its clients. The small "a" in "ama Mensah" makes the
    // sorting of names visible: by character code she would come last.
    MarksSchool made =
        MarksSchool::create({QStringLiteral("Kofi Boateng"), QStringLiteral("ama Mensah"),
                             QStringLiteral("Esi Owusu")});
    AttendanceService admin{*made.school.admin.client};
    AttendanceService teacher{*made.teacher.client};
    // Lies within the first term's dates, and so does the day after it, which the summary test
    // also uses.
    const QDate monday{2026, 9, 14};
};

TEST_F(AttendanceServiceTest, TeachersAreOfferedTheClassesTheyTeachAndMayMarkTheirYears) {
    const QString otherClass = made.school.addClass(QStringLiteral("Basic 9 Blue"), 9);
    const QString pastYear = made.school.addYear(QStringLiteral("2025/2026"));
    const StaffAccount classTeacher =
        made.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Yaw Class"));
    // Gives the class teacher the other class in the past year alone, so any right to mark it this
    // year would have to come from somewhere else.
    TestBackend::get().sql(QStringLiteral("INSERT INTO public.class_teacher_assignments "
                                          "(school_id, class_id, academic_year_id, "
                                          "teacher_user_id) VALUES ($1::uuid, $2::uuid, "
                                          "$3::uuid, $4::uuid) RETURNING id"),
                           {made.school.id, otherClass, pastYear, classTeacher.userId});
    const StaffAccount idle =
        made.school.addStaff(QStringLiteral("teacher"), QStringLiteral("No Classes"));

    const AttendanceContext forAdmin = runTask(admin.context());
    EXPECT_TRUE(forAdmin.isAdmin);
    ASSERT_EQ(forAdmin.classes.size(), 2);
    EXPECT_EQ(forAdmin.classes.first().toObject().value(QStringLiteral("id")).toString(),
              otherClass)
        << "the highest level first";
    EXPECT_EQ(forAdmin.years.size(), 2);

    // The teacher is offered one of the school's two classes, and the scope holds it together with
    // its year, which is what canMark compares.
    const AttendanceContext forTeacher = runTask(teacher.context());
    EXPECT_FALSE(forTeacher.isAdmin);
    ASSERT_EQ(forTeacher.classes.size(), 1);
    EXPECT_TRUE(forTeacher.scopes.contains({made.classId, made.yearId}));

    AttendanceService asClassTeacher(*classTeacher.client);
    const AttendanceContext forPastYear = runTask(asClassTeacher.context());
    ASSERT_EQ(forPastYear.classes.size(), 1) << "a class kept in an earlier year is offered";
    // The scope holds the class with the past year, so asking with the present year finds no
    // match, although the class itself is in the list.
    EXPECT_FALSE(app::attendance::canMark(false, forPastYear.scopes, otherClass, made.yearId))
        << "but not marked in this year";

    AttendanceService asIdle(*idle.client);
    // A teacher without assignments gets an empty list and not an error.
    EXPECT_TRUE(runTask(asIdle.context()).classes.isEmpty());

    // An operator's row rules reach every school; a school named on their row is still the one
    // they are offered.
    const MarksSchool other = MarksSchool::create({}, QStringLiteral("Other School"));
    // Created as ordinary staff first, so that the row names this school, and only then given the
    // operator's role.
    const StaffAccount operatorAccount =
        made.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Operator"));
    TestBackend::get().sql(QStringLiteral("UPDATE public.school_users SET role = 'platform_admin' "
                                          "WHERE id = $1::uuid RETURNING id"),
                           {operatorAccount.userId});
    // The temporary service lives until the end of the whole statement, and runTask finishes the
    // call within it.
    const AttendanceContext forOperator =
        runTask(AttendanceService(*operatorAccount.client).context());
    // The two classes and two years are those set up above for this school. Rows from the other
    // school would raise these numbers.
    EXPECT_EQ(forOperator.classes.size(), 2);
    EXPECT_EQ(forOperator.years.size(), 2);

    const auto signedOutAccount = signedOutClient();
    AttendanceService signedOut(*signedOutAccount);
    EXPECT_EQ(shownFailureOf(signedOut.context()), QStringLiteral("Please sign in."));
}

// The years come with their terms as the year's own read gives them; a register of a term
// without dates says what to set.
TEST_F(AttendanceServiceTest, YearsComeWithTheirTermsAndATermNeedsItsDates) {
    const AttendanceContext context = runTask(teacher.context());
    // The terms are taken out of the year rows and kept in a map by year id. Each entry must equal
    // the separate read for that year, order included, so a page gets the same terms either way.
    for (const QJsonValue& year : context.years) {
        const QString yearId = year.toObject().value(QStringLiteral("id")).toString();
        EXPECT_FALSE(year.toObject().contains(QStringLiteral("terms")));
        EXPECT_EQ(context.terms.value(yearId), runTask(teacher.terms(yearId)));
    }
    const QJsonArray terms = context.terms.value(made.yearId);
    // The fixture dated the first term only, so the second has no start date to sort by.
    ASSERT_EQ(terms.size(), 2);
    EXPECT_EQ(terms.first().toObject().value(QStringLiteral("id")).toString(), made.termId)
        << "a term without a start date comes last";

    // The register of such a term still has its learners; only its summary cannot be made.
    const ClassRegister undated =
        runTask(teacher.classRegister(made.classId, made.yearId, made.secondTermId, monday));
    // The failure of the summary is carried in the result instead of being thrown, so the day can
    // still be marked while the term has no dates.
    EXPECT_EQ(undated.learners.size(), made.learnerIds.size());
    EXPECT_TRUE(undated.summary.isEmpty());
    EXPECT_EQ(app::FriendlyError::message(undated.summaryFailure),
              QStringLiteral("Set the term's start and end dates first."));
    // Being signed out is different: it fails the whole call and leaves no partial register.
    const auto signedOutAccount = signedOutClient();
    EXPECT_EQ(shownFailureOf(AttendanceService(*signedOutAccount)
                                 .classRegister(made.classId, made.yearId, made.termId, monday)),
              QStringLiteral("Please sign in."));
}

TEST_F(AttendanceServiceTest, ADayIsOneRowPerLearnerAndMarkingAllKeepsNotes) {
    // The ids follow the order in which the names were given to create, so index 0 is Kofi, 1 is
    // ama and 2 is Esi.
    const QString kofi = made.learnerIds.at(0);
    const QString ama = made.learnerIds.at(1);
    // Saves the same learner and day twice. The second status replaces the first, which is why one
    // row is found below and it reads late.
    runTask(teacher.saveDay(day(monday), QStringLiteral("absent"), kofi));
    runTask(teacher.saveDay(day(monday), QStringLiteral("late"), kofi));
    EXPECT_EQ(runTask(teacher.dayRecords(made.classId, monday)).size(), 1);
    EXPECT_EQ(runTask(teacher.learnerStatus(made.classId, monday, kofi)).value_or(QString()),
              QStringLiteral("late"));
    // A learner without a row gives no value at all, which is not the same as a row without a
    // status, read as present by dayStatuses.
    EXPECT_FALSE(runTask(teacher.learnerStatus(made.classId, monday, ama)).has_value());

    // Written straight into the table, because the calls tested here have no argument for a note.
    TestBackend::get().sql(QStringLiteral("UPDATE public.attendance_daily SET note = 'Bus' WHERE "
                                          "student_id = $1::uuid RETURNING id"),
                           {kofi});
    // Kofi already has a late row with a note and the other two have none, so this one request has
    // to update and insert at once.
    runTask(teacher.saveDayBatch(day(monday), made.learnerIds));
    // Sorting by note in descending order puts "Bus", and so Kofi's row, first. The coalesce
    // matters for that: PostgreSQL puts nulls first in descending order, so learners without a
    // note would otherwise come before him.
    const QJsonArray rows = TestBackend::get().sql(
        QStringLiteral("SELECT status, coalesce(note, '') AS note, recorded_by::text AS by FROM "
                       "public.attendance_daily WHERE attendance_date = $1::date AND school_id = "
                       "$2::uuid ORDER BY note DESC"),
        {monday.toString(Qt::ISODate), made.school.id});
    ASSERT_EQ(rows.size(), 3);
    // Kofi's late has become present while his note is kept, so the batch overwrites the status
    // and leaves the note alone.
    EXPECT_EQ(rows.first().toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("present"));
    EXPECT_EQ(rows.first().toObject().value(QStringLiteral("note")).toString(),
              QStringLiteral("Bus"));
    EXPECT_EQ(rows.first().toObject().value(QStringLiteral("by")).toString(), made.teacher.userId);
}

TEST_F(AttendanceServiceTest, OnlyTheClassesTeachersAndOpenTermsAreWritten) {
    const StaffAccount stranger =
        made.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Other Class"));
    AttendanceService asStranger(*stranger.client);
    // The stranger is a teacher of the same school without an assignment to this class. The checks
    // ask that the calls fail, not how the failure is worded.
    EXPECT_FALSE(failureOf(asStranger.saveDay(day(monday), QStringLiteral("absent"),
                                              made.learnerIds.first()))
                     .isEmpty());
    EXPECT_FALSE(failureOf(asStranger.saveDayBatch(day(monday), made.learnerIds)).isEmpty());
    // Reads the table itself to show that neither refused call left a row behind.
    EXPECT_EQ(status(made.learnerIds.first(), monday), QString());

    // From here on the term is closed, and the teacher who could otherwise mark this class is
    // refused too.
    TestBackend::get().sql(QStringLiteral("INSERT INTO public.term_closures (term_id, status) "
                                          "VALUES ($1::uuid, 'closed') RETURNING term_id"),
                           {made.termId});
    const QString finalized = QStringLiteral("Attendance changes are not allowed for a finalized "
                                             "term. Ask your school administrator to reopen the "
                                             "term.");
    EXPECT_EQ(shownFailureOf(
                  teacher.saveDay(day(monday), QStringLiteral("present"), made.learnerIds.first())),
              finalized);
    // The administrator gets the same refusal, so the role does not open a closed term; it has to
    // be reopened first.
    EXPECT_EQ(shownFailureOf(admin.syncTermSummary(made.classId, made.termId, made.yearId)),
              finalized);
}

TEST_F(AttendanceServiceTest, SyncWritesTheSummaryTheReportCardPrints) {
    const QString kofi = made.learnerIds.at(0);
    const QString ama = made.learnerIds.at(1);
    // Esi is left out, so she has no row on Monday. With Kofi absent and ama late on Tuesday, the
    // three learners end up with three different totals.
    runTask(admin.saveDayBatch(day(monday), {kofi, ama}));
    runTask(admin.saveDay(day(monday.addDays(1)), QStringLiteral("absent"), kofi));
    runTask(admin.saveDay(day(monday.addDays(1)), QStringLiteral("late"), ama));
    // Before the term and under the second term: neither counts.
    TestBackend::get().sql(QStringLiteral("UPDATE public.terms SET start_date = '2027-01-05' "
                                          "WHERE id = $1::uuid RETURNING id"),
                           {made.secondTermId});
    // Uses the same Tuesday as the rows above, a date inside the first term. What keeps Esi's row
    // out of the first term's summary is therefore its term, not its date.
    runTask(admin.saveDay({made.classId, made.yearId, made.secondTermId, QDate(2026, 9, 15)},
                          QStringLiteral("present"), made.learnerIds.at(2)));
    // The reverse case: the row belongs to the first term, but its date is one day before the term
    // starts on 8 September.
    runTask(admin.saveDay(day(QDate(2026, 9, 7)), QStringLiteral("present"), kofi));

    const QList<LearnerTerm> summary =
        runTask(teacher.termSummary(made.classId, made.termId, made.yearId));
    // The last figure is 2 for all three, because the class has records on two days of the term.
    // Late counts as attended, so ama has 2, and Kofi has one day attended and one absent. Esi has
    // no row that counts, so she is neither attended nor absent. The names are sorted without
    // regard to case.
    EXPECT_EQ(linesOf(summary),
              (QStringList{QStringLiteral("ama Mensah 2/0/2"), QStringLiteral("Esi Owusu 0/0/2"),
                           QStringLiteral("Kofi Boateng 1/1/2")}));
    // This local name hides the fixture's day helper for the rest of the test, so a RegisterDay
    // needed further down has to be built by hand or made earlier.
    const app::attendance::ClassRegister day =
        runTask(teacher.classRegister(made.classId, made.yearId, made.termId, monday.addDays(1)));
    EXPECT_EQ(linesOf(day.summary), linesOf(summary)) << "the register's summary is the same";
    EXPECT_EQ(day.learners, runTask(teacher.enrolledStudents(made.classId, made.yearId)));
    EXPECT_EQ(
        app::attendance::dayStatuses(day.days),
        app::attendance::dayStatuses(runTask(teacher.dayRecords(made.classId, monday.addDays(1)))));
    // Esi's row under the second term is counted here although the summary leaves it out: the
    // register of a day goes by class and date.
    EXPECT_EQ(day.days.size(), 3) << "the day's rows whatever their term";

    EXPECT_FALSE(
        failureOf(teacher.syncTermSummary(made.classId, made.termId, made.yearId)).isEmpty())
        << "only administrators write the official totals";
    // Run twice on purpose, so that the count of rows at the end shows whether a second sync adds
    // to the first or takes its place.
    runTask(admin.syncTermSummary(made.classId, made.termId, made.yearId));
    runTask(admin.syncTermSummary(made.classId, made.termId, made.yearId));
    app::reports::ReportService reports(*made.school.admin.client);
    const QJsonObject card = runTask(reports.buildReport(kofi, made.termId));
    const QJsonObject attendance = card.value(QStringLiteral("attendance")).toObject();
    // The card agrees with Kofi's line in the summary: one attended day, and two days on which the
    // class was recorded.
    EXPECT_EQ(attendance.value(QStringLiteral("present_days")).toInt(), 1);
    EXPECT_EQ(attendance.value(QStringLiteral("school_days")).toInt(), 2);
    // Esi is among the three although no day of hers counted, so the sync writes a row for a
    // learner without attendance too.
    EXPECT_EQ(TestBackend::get()
                  .sql(QStringLiteral("SELECT id FROM public.attendance_records WHERE term_id = "
                                      "$1::uuid"),
                       {made.termId})
                  .size(),
              3)
        << "one row per enrolled learner, a second sync replacing the first";
}

} // namespace
} // namespace velmora::test
