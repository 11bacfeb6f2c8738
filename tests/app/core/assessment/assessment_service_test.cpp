// AssessmentService against the local backend: teaching scopes with the administrator's context
// rows, periods with their components, creating a period, and saving and submitting marks with
// the backend's refusals.
#include "app/core/assessment/assessment_service.h"
#include "platform/backend/backend_client.h"
#include "tests/support/marks_school.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::assessment::AssessmentService;

// The refusal for a mark whose expected stamp no longer matches. The tests compare the full text,
// so a change of wording in the backend shows up here.
const QString marksChanged = QStringLiteral(
    "Marks changed since you opened them. Reload the marks and review them before saving.");

// Keeps the order of the rows, so comparing the result also checks the order. A missing key or a
// value that is not text gives an empty string instead of being skipped, and the count stays that
// of the rows.
QStringList valuesOf(const QJsonArray& rows, const QString& key) {
    QStringList values;
    for (const QJsonValue& row : rows)
        values.append(row.toObject().value(key).toString());
    return values;
}

// One cell of a save. A null rawScore clears the stored mark. The expected value is the updated_at
// the caller last read, and null says that the caller saw no mark there. So (24, null) enters a
// first mark, and (null, stamp) clears the mark written at that stamp.
QJsonObject markRow(const QString& periodId, const QString& learnerId, const QString& componentId,
                    QJsonValue rawScore, QJsonValue expected = QJsonValue()) {
    return {{QStringLiteral("assessment_period_id"), periodId},
            {QStringLiteral("student_id"), learnerId},
            {QStringLiteral("component_id"), componentId},
            {QStringLiteral("raw_score"), rawScore},
            {QStringLiteral("expected_updated_at"), expected}};
}

// The members are built in the order they are written, and that order matters: period is added to
// hill's first term, and both services take their clients from hill. GoogleTest makes a new
// fixture for each test, so every test works in a school of its own.
class AssessmentServiceTest : public ::testing::Test {
protected:
    MarksSchool hill = MarksSchool::create();
    QString period = hill.addPeriod(hill.termId);
    AssessmentService teacher{*hill.teacher.client};
    AssessmentService admin{*hill.school.admin.client};
};

TEST_F(AssessmentServiceTest, TeachersSeeTheirScopesAndAdministratorsEveryScopeWithAPeriod) {
    const QJsonArray own = runTask(teacher.teacherAssignments());
    EXPECT_EQ(valuesOf(own, QStringLiteral("id")), QStringList{hill.assignmentId});

    // A teacher without any assignment gets an empty list and no error.
    const StaffAccount idle =
        hill.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Idle"));
    EXPECT_TRUE(runTask(AssessmentService(*idle.client).teacherAssignments()).isEmpty());

    // Science has a period but no assignment; Mathematics has both and appears once.
    const QString science =
        TestBackend::get()
            .sql(QStringLiteral("INSERT INTO public.subjects (school_id, name, code) "
                                "VALUES ($1::uuid, 'Science', 'SCI') RETURNING id"),
                 {hill.school.id})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    // Offers Science in the class without naming a teacher for it, which leaves the
    // administrator's list no assignment row to use.
    TestBackend::get().sql(QStringLiteral("INSERT INTO public.class_subjects (school_id, class_id, "
                                          "subject_id) VALUES ($1::uuid, $2::uuid, $3::uuid) "
                                          "RETURNING id"),
                           {hill.school.id, hill.classId, science});
    // Adds two Science periods, one in each of two terms of the same year. They must still come
    // out as one scope, because a scope is class, subject and year, without the term.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.assessment_periods (school_id, "
                       "term_id, class_id, subject_id, scheme_id) VALUES "
                       "($1::uuid, $2::uuid, $3::uuid, $4::uuid, $5::uuid), "
                       "($1::uuid, $6::uuid, $3::uuid, $4::uuid, $5::uuid) "
                       "RETURNING id"),
        {hill.school.id, hill.termId, hill.classId, science, hill.schemeId, hill.secondTermId});
    const QJsonArray scopes = runTask(admin.teacherAssignments());
    // Two rows, not three: the Mathematics assignment, and one row for both Science periods
    // together.
    ASSERT_EQ(scopes.size(), 2);
    EXPECT_EQ(scopes.at(0).toObject().value(QStringLiteral("id")).toString(), hill.assignmentId);
    const QJsonObject context = scopes.at(1).toObject();
    // No stored assignment stands behind this row, so its id is put together from class, subject
    // and year, joined by "::", and the teacher's name is replaced by a fixed text.
    EXPECT_EQ(context.value(QStringLiteral("id")).toString(),
              QStringLiteral("admin-context-") + hill.classId + QStringLiteral("::") + science +
                  QStringLiteral("::") + hill.yearId);
    EXPECT_EQ(
        context.value(QStringLiteral("school_users")).toObject().value(QStringLiteral("full_name")),
        QStringLiteral("School administrator"));
    EXPECT_EQ(context.value(QStringLiteral("subjects")).toObject().value(QStringLiteral("name")),
              QStringLiteral("Science"));
    EXPECT_EQ(
        context.value(QStringLiteral("academic_years")).toObject().value(QStringLiteral("name")),
        QStringLiteral("2026/2027"));
}

// A list of teaching scopes read again (a page's F5) keeps its order, however the database holds
// the rows: those of one year come in the order they were made, also after one was written again.
TEST_F(AssessmentServiceTest, TheScopesOfOneYearComeInTheOrderTheyWereMade) {
    // Three assignments of one class and year differ only in subject and creation time, so nothing
    // but the creation time can settle their order.
    const TestBackend& db = TestBackend::get();
    QStringList made{hill.assignmentId};
    // Takes the id that an INSERT ... RETURNING gave back; the list must not be empty.
    const auto idOf = [](const QJsonArray& rows) {
        return rows.first().toObject().value(QStringLiteral("id")).toString();
    };
    for (const QString& name : {QStringLiteral("Science"), QStringLiteral("History")}) {
        const QString subject =
            idOf(db.sql(QStringLiteral("INSERT INTO public.subjects (school_id, "
                                       "name, code) VALUES ($1::uuid, $2, $2) "
                                       "RETURNING id"),
                        {hill.school.id, name}));
        db.sql(QStringLiteral("INSERT INTO public.class_subjects (school_id, class_id, subject_id) "
                              "VALUES ($1::uuid, $2::uuid, $3::uuid) RETURNING id"),
               {hill.school.id, hill.classId, subject});
        // made holds 1 entry for Science and 2 for History when the statement runs, so their
        // creation times lie 1 and 2 seconds ahead. Inserts in quick succession thus cannot end up
        // with the same time.
        made.append(idOf(db.sql(
            QStringLiteral("INSERT INTO public.teacher_assignments (school_id, teacher_user_id, "
                           "class_id, subject_id, academic_year_id, created_at) VALUES ($1::uuid, "
                           "$2::uuid, $3::uuid, $4::uuid, $5::uuid, now() + interval '1 second' * "
                           "$6::int) RETURNING id"),
            {hill.school.id, hill.teacher.userId, hill.classId, subject, hill.yearId,
             QString::number(made.size())})));
    }
    // Written again, the first row now lies after the others.
    db.sql(QStringLiteral("UPDATE public.teacher_assignments SET class_id = class_id WHERE id = "
                          "$1::uuid RETURNING id"),
           {hill.assignmentId});

    // Joined into one standard string, which GoogleTest prints in readable form when the order is
    // wrong.
    const std::string inOrder = made.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(valuesOf(runTask(teacher.teacherAssignments()), QStringLiteral("id"))
                  .join(QLatin1Char(' '))
                  .toStdString(),
              inOrder);
    // The list of the whole school follows the same rule. It holds the same three ids, since
    // hill's teacher has the only assignments in it.
    EXPECT_EQ(valuesOf(runTask(admin.allAssignments()), QStringLiteral("id"))
                  .join(QLatin1Char(' '))
                  .toStdString(),
              inOrder);
}

TEST_F(AssessmentServiceTest, APeriodComesWithItsComponentsAndOnlyForItsOwnSchool) {
    const std::optional<QJsonObject> found = runTask(teacher.period(period));
    // ASSERT rather than EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value(QStringLiteral("status")).toString(), QStringLiteral("open"));
    EXPECT_EQ(found->value(QStringLiteral("subjects")).toObject().value(QStringLiteral("name")),
              QStringLiteral("Mathematics"));
    // The order counts here too: the exam comes before the class score.
    EXPECT_EQ(valuesOf(found->value(QStringLiteral("assessment_components")).toArray(),
                       QStringLiteral("id")),
              (QStringList{hill.examId, hill.classScoreId}));

    // To another school the period looks as if it did not exist: the answer is an empty optional,
    // not a refusal.
    const MarksSchool other = MarksSchool::create({}, QStringLiteral("Other School"));
    EXPECT_FALSE(runTask(AssessmentService(*other.school.admin.client).period(period)));
    EXPECT_TRUE(runTask(teacher.scores(period, {}, {hill.classScoreId})).isEmpty());
    EXPECT_EQ(valuesOf(runTask(teacher.enrolledStudents(hill.classId, hill.yearId)),
                       QStringLiteral("student_id"))
                  .size(),
              2);
}

// The sheet mark entry opens in one round trip holds what the period, enrolment and score reads
// give one after the other: the scores of learners who left the class stay out, and the row
// rules decide who reads them.
TEST_F(AssessmentServiceTest, APeriodSheetHoldsWhatItsOwnReadsGive) {
    const QString ama = hill.learnerIds.at(0);
    const QString kofi = hill.learnerIds.at(1);
    hill.storeMark(period, ama, hill.classScoreId, QStringLiteral("24"));
    hill.storeMark(period, ama, hill.examId, QStringLiteral("51.5"));
    // Kofi's mark is stored while he is enrolled and stays in the database after the enrolment is
    // deleted. If the sheet leaves it out, that is because of the enrolment and not because there
    // is no mark.
    hill.storeMark(period, kofi, hill.examId, QStringLiteral("40"));
    TestBackend::get().sql(QStringLiteral("DELETE FROM public.student_enrolments WHERE student_id "
                                          "= $1::uuid RETURNING id"),
                           {kofi});

    const app::assessment::PeriodSheet sheet =
        runTask(teacher.periodSheet(period, hill.classId, hill.yearId));
    ASSERT_TRUE(sheet.period);
    // Whole objects are compared, so the sheet must carry the same fields as the single read,
    // including the nested subject and components.
    EXPECT_EQ(*sheet.period, *runTask(teacher.period(period)));
    EXPECT_EQ(sheet.learners, runTask(teacher.enrolledStudents(hill.classId, hill.yearId)));
    // Asks for Ama alone, as she is the only one still enrolled. The two rows are her 24 and 51.5.
    const QJsonArray scores =
        runTask(teacher.scores(period, {ama}, {hill.examId, hill.classScoreId}));
    EXPECT_EQ(scores.size(), 2);
    // The sheet and the single read need not list the scores in the same order, so the ids are
    // sorted before they are compared.
    QStringList sheetIds = valuesOf(sheet.scores, QStringLiteral("id"));
    QStringList readIds = valuesOf(scores, QStringLiteral("id"));
    sheetIds.sort();
    readIds.sort();
    EXPECT_EQ(sheetIds, readIds);

    // A teacher of the same school without this assignment still gets the period and the one
    // enrolled learner. Only the marks are held back, and they come as an empty list rather than
    // an error.
    const StaffAccount outsider =
        hill.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Not Assigned"));
    const app::assessment::PeriodSheet unassigned =
        runTask(AssessmentService(*outsider.client).periodSheet(period, hill.classId, hill.yearId));
    ASSERT_TRUE(unassigned.period);
    EXPECT_EQ(unassigned.learners.size(), 1);
    EXPECT_TRUE(unassigned.scores.isEmpty()) << "marks are read by the period's own teachers";

    // Someone from another school gets neither the period nor the learners, although the ids
    // passed in are real.
    const MarksSchool other = MarksSchool::create({}, QStringLiteral("Other School"));
    const app::assessment::PeriodSheet foreign =
        runTask(AssessmentService(*other.school.admin.client)
                    .periodSheet(period, hill.classId, hill.yearId));
    EXPECT_FALSE(foreign.period);
    EXPECT_TRUE(foreign.learners.isEmpty());
    EXPECT_TRUE(runTask(admin.periodSheet(period, QString(), hill.yearId)).scores.isEmpty())
        << "without a class no learner, so no mark";
}

TEST_F(AssessmentServiceTest, CreatingAPeriodChecksAssignmentTermAndSubject) {
    const QString otherYear = hill.school.addYear(QStringLiteral("2027/2028"));
    // This term exists but belongs to another year, so it reaches the check of the year. The
    // unknown id below fails earlier, when the term is looked up.
    const QString laterTerm =
        TestBackend::get()
            .sql(QStringLiteral("INSERT INTO public.terms (academic_year_id, "
                                "name) VALUES ($1::uuid, 'Term 1') RETURNING id"),
                 {otherYear})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    // A well-formed UUID that belongs to no row, so the request is refused because nothing is
    // found and not because the id cannot be read.
    const QString unknown = QStringLiteral("00000000-0000-4000-8000-000000000000");
    struct Case {
        QString assignment;
        QString term;
        const char* refusal;
    };
    // Each case spoils one argument and keeps the others valid, so the refusal can be traced to
    // that argument.
    const Case cases[] = {
        {unknown, hill.secondTermId, "Teaching assignment not found."},
        {hill.assignmentId, unknown, "Academic term not found."},
        {hill.assignmentId, laterTerm,
         "The selected term does not belong to the assignment academic year."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf(admin.createPeriod(c.assignment, hill.schemeId, c.term)),
                  QString::fromUtf8(c.refusal));

    // Switches off the class's subjects, here just Mathematics. The same call with the same
    // arguments succeeds once the subject is active again, which leaves the inactive subject as
    // the only cause of the refusal.
    TestBackend::get().sql(QStringLiteral("UPDATE public.class_subjects SET active = false WHERE "
                                          "class_id = $1::uuid RETURNING id"),
                           {hill.classId});
    EXPECT_EQ(failureOf(admin.createPeriod(hill.assignmentId, hill.schemeId, hill.secondTermId)),
              QStringLiteral("This subject is not active for the selected class."));
    TestBackend::get().sql(QStringLiteral("UPDATE public.class_subjects SET active = true WHERE "
                                          "class_id = $1::uuid RETURNING id"),
                           {hill.classId});
    runTask(admin.createPeriod(hill.assignmentId, hill.schemeId, hill.secondTermId));
    const QJsonArray periods =
        runTask(teacher.periodsForAssignment(hill.classId, hill.subjectId, hill.yearId));
    // The fixture's period and the one just created. The four refused calls have left nothing
    // behind.
    EXPECT_EQ(periods.size(), 2);
    EXPECT_EQ(valuesOf(periods, QStringLiteral("status")),
              (QStringList{QStringLiteral("open"), QStringLiteral("open")}));
}

TEST_F(AssessmentServiceTest, SavesAnswerTheStoredCellsAndRefuseStaleOrForeignWrites) {
    const QString ama = hill.learnerIds.at(0);
    const QString kofi = hill.learnerIds.at(1);
    // Neither cell has a mark yet, so the null stamps in both rows are right and the whole batch
    // is stored.
    const QJsonObject first =
        runTask(teacher.saveMarksBatch(period, {markRow(period, ama, hill.classScoreId, 24),
                                                markRow(period, kofi, hill.examId, 56.5)}));
    const QJsonArray stored = first.value(QStringLiteral("scores")).toArray();
    ASSERT_EQ(stored.size(), 2);
    // The answer may list the two cells in either order, so Ama's row is picked by her id.
    const QJsonObject amaRow = stored.at(0).toObject().value(QStringLiteral("student_id")) == ama
                                   ? stored.at(0).toObject()
                                   : stored.at(1).toObject();
    const QJsonValue amaStamp = amaRow.value(QStringLiteral("updated_at"));
    // Drafts compare stamps as written: the save's answer spells them as a read does.
    const QJsonArray read = runTask(teacher.scores(period, {ama}, {hill.classScoreId}));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().toObject().value(QStringLiteral("updated_at")), amaStamp);
    EXPECT_EQ(read.first().toObject().value(QStringLiteral("id")),
              amaRow.value(QStringLiteral("id")));

    // Saving again against no stored mark, or against another write, is refused whole.
    EXPECT_EQ(
        failureOf(admin.saveMarksBatch(period, {markRow(period, ama, hill.classScoreId, 25)})),
        marksChanged);
    // The stamp the save answered is the one the next save is checked against.
    const QJsonObject second = runTask(admin.saveMarksBatch(
        period, {markRow(period, ama, hill.classScoreId, QJsonValue(), amaStamp)}));
    // A null score with the matching stamp removes the mark, and the answer reports the cell under
    // cleared. It is the administrator who clears what the teacher saved: the stamp decides, not
    // who wrote the mark.
    EXPECT_EQ(second.value(QStringLiteral("cleared")).toArray().size(), 1);
    // The stamp was right a moment ago but names a mark that has since been cleared, so a write
    // that relies on it is refused.
    EXPECT_EQ(failureOf(teacher.saveMarksBatch(
                  period, {markRow(period, ama, hill.classScoreId, 20, amaStamp)})),
              marksChanged);
    // 31 is above the maximum of the class score. Kofi has no class score stored and the null
    // stamp is therefore correct, which leaves the value as the only reason for the refusal.
    EXPECT_EQ(
        failureOf(teacher.saveMarksBatch(period, {markRow(period, kofi, hill.classScoreId, 31)})),
        QStringLiteral("Complete all required marks with values from 0 to the component maximum."));
    // Of everything sent, only Kofi's exam mark of 56.5 is left: Ama's mark was cleared, and the
    // refused saves stored nothing.
    EXPECT_EQ(hill.storedMarks(period).size(), 1);

    const StaffAccount outsider =
        hill.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Not Assigned"));
    // Belonging to the school is not enough to write marks. Saving and submitting are both refused
    // to a teacher without the assignment, with the same text.
    EXPECT_EQ(failureOf(AssessmentService(*outsider.client)
                            .saveMarksBatch(period, {markRow(period, ama, hill.classScoreId, 10)})),
              QStringLiteral("You are not assigned to this assessment."));
    EXPECT_EQ(failureOf(AssessmentService(*outsider.client).submitPeriod(period)),
              QStringLiteral("You are not assigned to this assessment."));
}

TEST_F(AssessmentServiceTest, OnlyACompletePeriodIsSubmittedAndThenItsMarksAreLocked) {
    // No mark has been entered yet, so the period is incomplete and stays open for the saves
    // below.
    EXPECT_EQ(failureOf(teacher.submitPeriod(period)),
              QStringLiteral("Complete all required marks before submitting."));
    QJsonArray rows;
    // Two learners with two components each make four marks, which is every cell the period
    // requires.
    for (const QString& learner : hill.learnerIds) {
        rows.append(markRow(period, learner, hill.classScoreId, 20));
        rows.append(markRow(period, learner, hill.examId, 50));
    }
    runTask(teacher.saveMarksBatch(period, rows));
    runTask(teacher.submitPeriod(period));
    EXPECT_EQ(hill.periodStatus(period), QStringLiteral("submitted"));
    // The null stamp does not match the stored 20 and would by itself give the marksChanged text.
    // The answer names the lock instead, so the submitted state is checked before the stamps.
    const QJsonArray again{markRow(period, hill.learnerIds.at(0), hill.classScoreId, 21)};
    EXPECT_EQ(failureOf(teacher.saveMarksBatch(period, again)),
              QStringLiteral("Marks changed: this assessment was submitted and is locked. Ask your "
                             "school administrator to reopen it."));

    // A finalized term locks marks before anything else is looked at.
    const QString next = hill.addPeriod(hill.secondTermId);
    TestBackend::get().sql(QStringLiteral("INSERT INTO public.term_closures (term_id, status) "
                                          "VALUES ($1::uuid, 'closed') RETURNING term_id"),
                           {hill.secondTermId});
    // This period was never submitted and has no marks, so neither its own state nor a stamp
    // stands in the way. The closed term alone causes the refusal.
    EXPECT_EQ(failureOf(teacher.saveMarksBatch(
                  next, {markRow(next, hill.learnerIds.at(0), hill.classScoreId, 21)})),
              QStringLiteral("Approved results are locked because this term has been finalized."));
}

} // namespace
} // namespace velmora::test
