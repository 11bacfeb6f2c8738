// ExamScheduleService against the local backend: scheduling published papers with invigilators,
// who sees which session, every status move with its refusals, and the school the server takes
// the session for.
#include "app/core/exams/exam_schedule_service.h"
#include "platform/backend/backend_client.h"
#include "tests/support/exam_school.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::exams::ExamScheduleService;
using app::exams::ExamSessionInput;

// An empty reply answers an empty string instead of calling first() on an empty array, so an
// insert that returned nothing shows up as a plain mismatch in a later check.
QString firstId(const QJsonArray& rows) {
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().value(QStringLiteral("id")).toString();
}

// Values keep the order of the rows, so comparing the result with a list checks the sorting as
// well as the content. A row without the field adds an empty string and is not skipped.
QStringList column(const QJsonArray& rows, const QString& name) {
    QStringList values;
    for (const QJsonValue& row : rows)
        values.append(row.toObject().value(name).toString());
    return values;
}

// The value goes through toVariant() because a JSON number, such as a count, would turn into an
// empty string with QJsonValue::toString(). No row at all also answers an empty string, which
// statusOf() below passes on for a deleted session.
QString sqlValue(const QString& statement, const QStringList& params, const QString& name) {
    const QJsonArray rows = TestBackend::get().sql(statement, params);
    return rows.isEmpty() ? QString() : rows.first().toObject().value(name).toVariant().toString();
}

// GoogleTest builds a new fixture for each test, so each one works in a school of its own and its
// lists hold nothing from another test. Members are initialised in the order they are declared:
// the services and the paper read from exams, which therefore has to stay first.
class ExamScheduleServiceTest : public ::testing::Test {
protected:
    ExamSchool exams = ExamSchool::create(QStringLiteral("Schedule School"));
    // A second teacher beside exams.teacher, so that a session can have two different
    // invigilators.
    StaffAccount classTeacher =
        exams.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Kofi Boateng"));
    // The two services differ only in the signed-in client they are given. Any difference in what
    // they see or may do comes from that account.
    ExamScheduleService admin{*exams.school.admin.client};
    ExamScheduleService teacher{*exams.teacher.client};
    // Initialised through a member function that reads exams, which is complete by this point.
    // Moved above exams, it would read an object not yet constructed.
    QString paper = publishedPaper(exams.basic7Period, QStringLiteral("B7 Maths End of Term"),
                                   QStringLiteral("MATH-B7"));

    // Writes the paper by SQL, so it can start in any status without questions or a workflow: 70
    // total marks and not one question. RETURNING id supplies the row that firstId() reads.
    QString publishedPaper(const QString& periodId, const QString& title, const QString& code,
                           const QString& status = QStringLiteral("published")) {
        return firstId(TestBackend::get().sql(
            QStringLiteral(
                "INSERT INTO public.exam_papers (school_id, assessment_period_id, title, "
                "paper_code, duration_minutes, total_marks, status, created_by) VALUES "
                "($1::uuid, $2::uuid, $3, $4, 90, 70, $5, $6::uuid) RETURNING id"),
            {exams.school.id, periodId, title, code, status, exams.school.admin.userId}));
    }

    // Builds an input that is valid as long as its date, times and invigilators are; tests change
    // one field to break one rule. The values are listed by position, so they must follow the
    // field order of ExamSessionInput.
    ExamSessionInput session(const QString& date, const QString& start, const QString& end,
                             QStringList invigilators = {}) const {
        // Venue and notes carry spaces on both sides on purpose: "  Hall A  " has to come back as
        // "Hall A".
        return {exams.yearId,
                paper,
                date,
                start,
                end,
                QStringLiteral("  Hall A  "),
                QStringLiteral("  Bring a ruler.  "),
                std::move(invigilators)};
    }

    // Schedules a session and answers its id.
    QString schedule(const ExamSessionInput& input) {
        // The id is read back as the newest session of the school, whoever created it. That holds
        // only while sessions are scheduled one after another, as they are in these tests.
        runTask(admin.create(input));
        return sqlValue(QStringLiteral("SELECT id FROM public.exam_sessions WHERE school_id = "
                                       "$1::uuid ORDER BY created_at DESC LIMIT 1"),
                        {exams.school.id}, QStringLiteral("id"));
    }

    // Asks the database directly, so the answer does not depend on which sessions a signed-in user
    // may see.
    QString statusOf(const QString& sessionId) {
        return sqlValue(
            QStringLiteral("SELECT status FROM public.exam_sessions WHERE id = $1::uuid"),
            {sessionId}, QStringLiteral("status"));
    }
};

TEST_F(ExamScheduleServiceTest, AdministratorSchedulesAPublishedPaperWithInvigilators) {
    // Created before the 08:00 session, so a list sorted by newest creation would put it second
    // and fail the order check. The class teacher is named twice among the three invigilator ids.
    const QString later = schedule(session(
        QStringLiteral("2026-12-01"), QStringLiteral("11:00:00"), QStringLiteral("12:30:00"),
        {classTeacher.userId, exams.teacher.userId, classTeacher.userId}));
    const QString earlier = schedule(session(
        QStringLiteral("2026-12-01"), QStringLiteral("08:00:00"), QStringLiteral("10:00:00")));

    const QJsonArray rows = runTask(admin.sessions(exams.yearId));
    // Same date: the later start first.
    EXPECT_EQ(column(rows, QStringLiteral("id")), (QStringList{later, earlier}));
    // This is the 11:00 session, the one that was given invigilators.
    const QJsonObject first = rows.first().toObject();
    EXPECT_EQ(first.value(QStringLiteral("venue")).toString(), QStringLiteral("Hall A"));
    EXPECT_EQ(first.value(QStringLiteral("notes")).toString(), QStringLiteral("Bring a ruler."));
    EXPECT_EQ(first.value(QStringLiteral("start_time")).toString(), QStringLiteral("11:00:00"));
    // The reply nests the paper in the session, the period in the paper and the class in the
    // period, so the class name is reached without another request.
    const QJsonObject paperRow = first.value(QStringLiteral("exam_papers")).toObject();
    EXPECT_EQ(paperRow.value(QStringLiteral("paper_code")).toString(), QStringLiteral("MATH-B7"));
    const QJsonObject period = paperRow.value(QStringLiteral("assessment_periods")).toObject();
    EXPECT_EQ(period.value(QStringLiteral("classes")).toObject().value(QStringLiteral("name")),
              QStringLiteral("Basic 7"));
    // The same teacher ticked twice invigilates once.
    const QJsonArray invigilators =
        first.value(QStringLiteral("exam_session_invigilators")).toArray();
    // Three ids were sent, two of them equal, so two rows remain. ASSERT ends the test here if the
    // number is wrong.
    ASSERT_EQ(invigilators.size(), 2);
    QStringList names;
    for (const QJsonValue& row : invigilators)
        names.append(row.toObject()
                         .value(QStringLiteral("school_users"))
                         .toObject()
                         .value(QStringLiteral("full_name"))
                         .toString());
    // Sorted before comparing, so the check does not depend on the order in which the invigilators
    // arrive.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Boateng")}));

    // Every invigilator unticked: the edit sends an empty list and none is left.
    runTask(admin.update(later, session(QStringLiteral("2026-12-02"), QStringLiteral("09:00:00"),
                                        QStringLiteral("09:01:00"))));
    // The edited session moved to 2 December and stays first because its date is now the later
    // one. It runs from 09:00 to 09:01, so one minute is long enough.
    const QJsonArray again = runTask(admin.sessions(exams.yearId));
    EXPECT_EQ(firstId(again), later);
    EXPECT_TRUE(again.first()
                    .toObject()
                    .value(QStringLiteral("exam_session_invigilators"))
                    .toArray()
                    .isEmpty());
    EXPECT_EQ(again.first().toObject().value(QStringLiteral("exam_date")).toString(),
              QStringLiteral("2026-12-02"));

    // The lists the dialog offers: published papers only, teachers without the administrator.
    publishedPaper(exams.basic8Period, QStringLiteral("Draft paper"), QStringLiteral("D"),
                   QStringLiteral("draft"));
    EXPECT_EQ(column(runTask(admin.papers()), QStringLiteral("id")), QStringList{paper});
    // The order counts here too: Kofi Boateng comes before Ama Mensah, which is not alphabetical
    // by full name.
    EXPECT_EQ(column(runTask(admin.teachers()), QStringLiteral("full_name")),
              (QStringList{QStringLiteral("Kofi Boateng"), QStringLiteral("Ama Mensah")}));
    EXPECT_EQ(column(runTask(admin.academicYears()), QStringLiteral("name")),
              QStringList{QStringLiteral("2026/2027")});
}

// Four sessions are set up: a draft, a published one and a cancelled one in the current year, and
// a published one in an older year. The lists of teacher, administrator and signed-out client are
// then compared by id.
TEST_F(ExamScheduleServiceTest, TeachersSeeOnlyPublishedSessionsOfAnyYear) {
    // Left as it was scheduled, since a new session starts as a draft.
    const QString draft = schedule(session(QStringLiteral("2026-11-30"), QStringLiteral("08:00:00"),
                                           QStringLiteral("10:00:00")));
    const QString published = schedule(session(
        QStringLiteral("2026-12-03"), QStringLiteral("08:00:00"), QStringLiteral("10:00:00")));
    runTask(admin.publish(published));
    const QString cancelled = schedule(session(
        QStringLiteral("2026-12-04"), QStringLiteral("08:00:00"), QStringLiteral("10:00:00")));
    // Cancelled straight from draft; a session need not be published first.
    runTask(admin.cancel(cancelled));
    const QString olderYear = exams.school.addYear(QStringLiteral("2025/2026"));
    ExamSessionInput old = session(QStringLiteral("2026-06-01"), QStringLiteral("08:00:00"),
                                   QStringLiteral("10:00:00"));
    // Only the year changes. The paper is still the fixture's, so the same paper has sessions in
    // two academic years.
    old.academicYearId = olderYear;
    const QString oldSession = schedule(old);
    runTask(admin.publish(oldSession));

    // The year filter leaves out the older published session, and the teacher's role leaves out
    // the draft and the cancelled one. No session here names an invigilator, so a teacher sees
    // published sessions without being assigned to them.
    EXPECT_EQ(column(runTask(teacher.sessions(exams.yearId)), QStringLiteral("id")),
              QStringList{published});
    // No year: every year of the school, latest date first.
    EXPECT_EQ(column(runTask(teacher.sessions(QString())), QStringLiteral("id")),
              (QStringList{published, oldSession}));
    // The administrator gets all four, by date: 4 December, 3 December, 30 November, then 1 June.
    EXPECT_EQ(column(runTask(admin.sessions(QString())), QStringLiteral("id")),
              (QStringList{cancelled, published, draft, oldSession}));

    // The service is built on a reference to this client, so the client is declared first and
    // destroyed last.
    auto signedOut = signedOutClient();
    ExamScheduleService nobody(*signedOut);
    // Without a profile, reading answers empty lists while creating fails with a message. An empty
    // list alone therefore does not tell a signed-out user from a school with no sessions.
    EXPECT_TRUE(runTask(nobody.sessions(QString())).isEmpty());
    EXPECT_TRUE(runTask(nobody.papers()).isEmpty());
    EXPECT_EQ(failureOf(nobody.create(old)), ExamScheduleService::profileNotLoaded);
}

// One session goes from draft to published, back to draft and on to cancelled, with the refused
// moves tried at the stops. Each step starts from the status the step before it left, so the order
// of the calls matters.
TEST_F(ExamScheduleServiceTest, StatusMovesFollowTheStatusAndRefuseTheRest) {
    const QString id = schedule(session(QStringLiteral("2026-12-01"), QStringLiteral("08:00:00"),
                                        QStringLiteral("10:00:00")));
    // The refusals share one sentence and differ in the participle: "reopened" gives "This session
    // cannot be reopened in its current status."
    auto cannot = [](const QString& done) {
        return QStringLiteral("This session cannot be %1 in its current status.").arg(done);
    };
    // A draft is not reopened; published, it is neither published again nor deleted.
    EXPECT_EQ(failureOf(admin.reopen(id)), cannot(QStringLiteral("reopened")));
    runTask(admin.publish(id));
    EXPECT_EQ(statusOf(id), QStringLiteral("published"));
    EXPECT_EQ(failureOf(admin.publish(id)), cannot(QStringLiteral("published")));
    EXPECT_EQ(failureOf(admin.remove(id)), cannot(QStringLiteral("deleted")));
    // Reopening was refused for a draft, so its success here also shows that the two refused calls
    // above left the session published.
    runTask(admin.reopen(id));
    EXPECT_EQ(statusOf(id), QStringLiteral("draft"));
    runTask(admin.cancel(id));
    EXPECT_EQ(statusOf(id), QStringLiteral("cancelled"));
    EXPECT_EQ(failureOf(admin.cancel(id)), cannot(QStringLiteral("cancelled")));
    // Cancelling does not open the way to deletion: a cancelled session is kept, just as a
    // published one is.
    EXPECT_EQ(failureOf(admin.remove(id)), cannot(QStringLiteral("deleted")));

    // Deletion needs a session that is still a draft, and the first one is now cancelled.
    const QString draft = schedule(session(QStringLiteral("2026-12-02"), QStringLiteral("08:00:00"),
                                           QStringLiteral("10:00:00")));
    // The status would allow this deletion, as the administrator's call right after it shows. What
    // refuses the teacher is the role, and the message says so.
    EXPECT_EQ(failureOf(teacher.remove(draft)),
              QStringLiteral("Only a school administrator can change examination sessions."));
    runTask(admin.remove(draft));
    // An empty status means that the row itself is gone, not that it was marked as deleted.
    EXPECT_TRUE(statusOf(draft).isEmpty());
}

// Every case breaks one rule in an otherwise valid input, so the message returned can be tied to
// that rule.
TEST_F(ExamScheduleServiceTest, TheServerRefusesWhatCannotBeScheduled) {
    struct Case {
        // Printed when the case fails, since two of the cases expect the same message.
        const char* what;
        ExamSessionInput input;
        QString refusal;
    };
    ExamSessionInput unpublished = session(QStringLiteral("2026-12-01"), QStringLiteral("08:00:00"),
                                           QStringLiteral("10:00:00"));
    // A paper in review is refused as well, so it is not enough that the paper has left draft.
    unpublished.paperId = publishedPaper(exams.basic8Period, QStringLiteral("In review"),
                                         QStringLiteral("R"), QStringLiteral("review"));
    ExamSessionInput blankVenue = session(QStringLiteral("2026-12-01"), QStringLiteral("08:00:00"),
                                          QStringLiteral("10:00:00"));
    // Three spaces are not an empty string; the venue is refused because nothing is left after
    // trimming.
    blankVenue.venue = QStringLiteral("   ");
    // The administrator belongs to the same school, so it is the role that rules them out as an
    // invigilator, not the school.
    ExamSessionInput adminAsInvigilator =
        session(QStringLiteral("2026-12-01"), QStringLiteral("08:00:00"),
                QStringLiteral("10:00:00"), {exams.school.admin.userId});
    // The end must be strictly later than the start: 09:00 to 09:00 is refused with the same
    // message as 10:00 to 09:00.
    const std::vector<Case> cases{
        {"end before start",
         session(QStringLiteral("2026-12-01"), QStringLiteral("10:00:00"),
                 QStringLiteral("09:00:00")),
         QStringLiteral("Session end time must be after the start time.")},
        {"equal times",
         session(QStringLiteral("2026-12-01"), QStringLiteral("09:00:00"),
                 QStringLiteral("09:00:00")),
         QStringLiteral("Session end time must be after the start time.")},
        {"a paper not published", unpublished,
         QStringLiteral("Choose a published examination paper of your school.")},
        {"a blank venue", blankVenue, QStringLiteral("Enter a venue for the session.")},
        {"an administrator as invigilator", adminAsInvigilator,
         QStringLiteral("Choose a teacher of your school for every invigilator.")},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports every failing case.
    for (const Case& item : cases)
        EXPECT_EQ(failureOf(admin.create(item.input)), item.refusal) << item.what;
    // The input itself is valid, which leaves the teacher's role as the reason. This message
    // speaks of scheduling, while the refused deletion in the test above speaks of changing
    // sessions.
    EXPECT_EQ(
        failureOf(teacher.create(session(QStringLiteral("2026-12-01"), QStringLiteral("08:00:00"),
                                         QStringLiteral("10:00:00")))),
        QStringLiteral("Only a school administrator can schedule examination sessions."));
    // Read as the administrator, who also sees drafts and cancelled sessions, so an empty list
    // means that none of the refused calls left a row behind.
    EXPECT_TRUE(runTask(admin.sessions(QString())).isEmpty());
}

// The procedure takes the school and creator as parameters; the server holds them to the caller.
TEST_F(ExamScheduleServiceTest, AnotherSchoolsIdOrCreatorIsRefused) {
    // A school that really exists, so the refusal cannot come from an id that points nowhere.
    const ExamSchool other = ExamSchool::create(QStringLiteral("Other School"));
    // Only the school and the creator vary; the other arguments describe a session that could be
    // scheduled. The lambda reads exams and paper from the fixture.
    auto argsFor = [&](const QString& school, const QString& creator) {
        return QJsonObject{
            {QStringLiteral("p_school_id"), school},
            {QStringLiteral("p_academic_year_id"), exams.yearId},
            {QStringLiteral("p_exam_paper_id"), paper},
            {QStringLiteral("p_exam_date"), QStringLiteral("2026-12-01")},
            {QStringLiteral("p_start_time"), QStringLiteral("08:00:00")},
            {QStringLiteral("p_end_time"), QStringLiteral("10:00:00")},
            {QStringLiteral("p_venue"), QStringLiteral("Hall")},
            {QStringLiteral("p_notes"), QString()},
            {QStringLiteral("p_created_by"), creator},
            {QStringLiteral("p_invigilator_ids"), QJsonArray()},
        };
    };
    // The session input used by the service has no field for school or creator, so these calls go
    // to the procedure through the client itself.
    const QString procedure = QStringLiteral("create_exam_session");
    const QJsonObject otherSchool = argsFor(other.school.id, exams.school.admin.userId);
    // The creator is a real teacher of the caller's own school, and is still refused because the
    // caller is someone else.
    const QJsonObject otherCreator = argsFor(exams.school.id, exams.teacher.userId);
    // 42501 is PostgreSQL's code for insufficient privilege, so the call was refused for lack of
    // rights and not for bad data.
    EXPECT_EQ(errorCodeOf(exams.school.admin.client->rpc(procedure, otherSchool)),
              QStringLiteral("42501"));
    EXPECT_EQ(errorCodeOf(exams.school.admin.client->rpc(procedure, otherCreator)),
              QStringLiteral("42501"));
    // Counts both schools, so a session filed under the other school would be noticed too.
    EXPECT_EQ(sqlValue(QStringLiteral("SELECT count(*) AS n FROM public.exam_sessions WHERE "
                                      "school_id IN ($1::uuid, $2::uuid)"),
                       {exams.school.id, other.school.id}, QStringLiteral("n")),
              QStringLiteral("0"));
}

} // namespace
} // namespace velmora::test
