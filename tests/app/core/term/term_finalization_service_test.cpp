// The term finalization service against the local backend: the readiness overview, who may
// finalize and reopen, the server judging readiness again, and the lock a finalized term holds.
#include "app/core/common/friendly_error.h"
#include "app/core/term/term_finalization_service.h"
#include "platform/backend/backend_client.h"
#include "tests/support/analytics_school.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::term::TermFinalizationService;

// The refusal expected from both period procedures below while the term is closed, whoever calls
// them.
const QString lockedResults =
    QStringLiteral("Approved results are locked because this term has been finalized.");
const QString lockedAttendance =
    QStringLiteral("Attendance changes are not allowed for a finalized term. Ask your school "
                   "administrator to reopen the term.");

// Looks the learner up by name within the school that the test made, so learners of the same name
// in other schools cannot be picked up. An unknown name gives an empty id.
QString learner(const AnalyticsSchool& made, const QString& name) {
    return TestBackend::get()
        .sql(QStringLiteral("SELECT id FROM public.students WHERE school_id = $1::uuid AND "
                            "full_name = $2"),
             {made.school.id, name})
        .first()
        .toObject()
        .value(QStringLiteral("id"))
        .toString();
}

// Keeps the order of the rows, so the expected lists check the sorting too.
QStringList namesOf(const QJsonArray& rows) {
    QStringList names;
    for (const QJsonValue& row : rows)
        names.append(row.toObject().value(QStringLiteral("name")).toString());
    return names;
}

// total, approved, incomplete, ready and the closure's status.
QString readiness(const QJsonObject& overview) {
    // One string shows the counts, the verdict and the closure in a single failure message. A null
    // closure, meaning the term was never closed, reads as "none"; for example, five periods with
    // four approved give "5 4 0 not-ready none".
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(overview.value(QStringLiteral("total_periods")).toInt())
        .arg(overview.value(QStringLiteral("approved_periods")).toInt())
        .arg(overview.value(QStringLiteral("incomplete_results")).toInt())
        .arg(overview.value(QStringLiteral("ready")).toBool() ? QStringLiteral("ready")
                                                              : QStringLiteral("not-ready"))
        .arg(overview.value(QStringLiteral("closure")).isNull()
                 ? QStringLiteral("none")
                 : overview.value(QStringLiteral("closure"))
                       .toObject()
                       .value(QStringLiteral("status"))
                       .toString());
}

// Writes the attendance of the learner in the term as the administrator; the refusal, or empty.
QString recordAttendance(const AnalyticsSchool& made, const QString& studentId,
                         const QString& termId) {
    // The row names the school, learner and term, and its day counts are plausible (40 of 60), so
    // a refusal comes from the term's state and not from the figures.
    const QJsonObject row{{QStringLiteral("school_id"), made.school.id},
                          {QStringLiteral("student_id"), studentId},
                          {QStringLiteral("term_id"), termId},
                          {QStringLiteral("present_days"), 40},
                          {QStringLiteral("school_days"), 60}};
    backend::UpsertOptions options;
    // A row that already exists for this learner and term is updated instead of clashing, so the
    // helper can be called again for the same pair.
    options.onConflict = QStringLiteral("student_id,term_id");
    return failureOf(made.school.admin.client->from(QStringLiteral("attendance_records"))
                         .upsert(row, options)
                         .execute());
}

TEST(TermFinalizationService, OverviewCountsPeriodsAndResultsAndJudgesReadiness) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Readiness School"));
    TermFinalizationService service(*made.school.admin.client);
    // A term with no assessment periods, inserted directly so that the overview can be asked about
    // an empty one.
    const QString term3 =
        TestBackend::get()
            .sql(QStringLiteral("INSERT INTO public.terms (academic_year_id, name) VALUES "
                                "($1::uuid, 'Term 3') RETURNING id"),
                 {made.year})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    const QJsonObject term2 = runTask(service.overview(made.term2));
    // Four of five periods are approved, and a single open period is enough to hold the whole term
    // back.
    EXPECT_EQ(readiness(term2), QStringLiteral("5 4 0 not-ready none"));
    EXPECT_EQ(term2.value(QStringLiteral("periods")).toArray().size(), 5);
    EXPECT_EQ(readiness(runTask(service.overview(made.term1))), QStringLiteral("2 2 0 ready none"));
    // Zero of zero periods approved does not count as ready: a term needs at least one period.
    EXPECT_EQ(readiness(runTask(service.overview(term3))), QStringLiteral("0 0 0 not-ready none"));

    // Changes the results behind the service's back and leaves the periods approved, so the next
    // overview differs only in its incomplete count.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.result_records SET status = 'incomplete' "
                       "WHERE student_id = $1::uuid AND assessment_period_id IN "
                       "(SELECT id FROM public.assessment_periods WHERE term_id = $2::uuid) "
                       "RETURNING id"),
        {learner(made, QStringLiteral("Esi Badu")), made.term1});
    // Both periods are still approved, yet one incomplete result makes the term not ready.
    // Approval and complete results are separate conditions, and both must hold.
    EXPECT_EQ(readiness(runTask(service.overview(made.term1))),
              QStringLiteral("2 2 1 not-ready none"));

    // The latest year comes first.
    EXPECT_EQ(namesOf(runTask(service.academicYears())),
              (QStringList{QStringLiteral("2026/2027"), QStringLiteral("2025/2026")}));
    // Without a session the two reads ask the user to sign in, while finalizing gives the same
    // refusal as for a user who is not an administrator.
    const auto nobody = signedOutClient();
    TermFinalizationService signedOut(*nobody);
    EXPECT_EQ(failureOf(signedOut.academicYears()), QStringLiteral("Please sign in."));
    EXPECT_EQ(failureOf(signedOut.overview(made.term1)), QStringLiteral("Please sign in."));
    EXPECT_EQ(failureOf(signedOut.finalize(made.term1)), TermFinalizationService::finalizeRefusal);
}

TEST(TermFinalizationService, OnlyAnAdministratorFinalizesAndTheServerJudgesReadinessAgain) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Closing School"));
    TermFinalizationService asTeacher(*made.teacher.client);
    // Term 1 is ready, as the overview test shows for a school made the same way, so the refusal
    // here rests on the caller's role and not on the term.
    EXPECT_EQ(failureOf(asTeacher.finalize(made.term1)), TermFinalizationService::finalizeRefusal);
    EXPECT_EQ(failureOf(asTeacher.reopen(made.term1)), TermFinalizationService::reopenRefusal);
    const QJsonObject args{{QStringLiteral("p_term_id"), made.term1}};
    // Calls the procedure directly and so goes round any check in the service. The same message
    // shows that the rule also holds for a client that skips the service.
    EXPECT_EQ(failureOf(made.teacher.client->rpc(QStringLiteral("close_academic_term"), args)),
              TermFinalizationService::finalizeRefusal)
        << "the procedure checks the caller itself";

    TermFinalizationService service(*made.school.admin.client);
    // The administrator passes the role check, so this refusal comes from the one unapproved
    // period in term 2.
    EXPECT_EQ(failureOf(service.finalize(made.term2)),
              QStringLiteral("Cannot approve results for term closing: every assessment period "
                             "must be approved first."));
    // The failed attempt leaves no closure behind: the status is still "none" and the counts are
    // as before.
    EXPECT_EQ(readiness(runTask(service.overview(made.term2))),
              QStringLiteral("5 4 0 not-ready none"));
}

// The steps build on each other: the term is closed, the writes are tried, and the same writes are
// tried again after the reopening. The final refusal needs that first reopening to have succeeded.
TEST(TermFinalizationService, AFinalizedTermRefusesItsWritesUntilReopened) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Locked School"));
    TermFinalizationService service(*made.school.admin.client);
    const QString esi = learner(made, QStringLiteral("Esi Badu"));
    // Picks the Basic 7 period of term 1, the term about to be closed, so that the period
    // procedures below meet the lock.
    const QString period =
        TestBackend::get()
            .sql(QStringLiteral("SELECT id FROM public.assessment_periods WHERE term_id = $1::uuid "
                                "AND class_id = $2::uuid"),
                 {made.term1, made.basic7})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    const QJsonObject periodArgs{{QStringLiteral("p_period_id"), period}};

    runTask(service.finalize(made.term1));
    // A closed term is still judged: the counts and "ready" stay as they were, and only the
    // closure's status changes.
    EXPECT_EQ(readiness(runTask(service.overview(made.term1))),
              QStringLiteral("2 2 0 ready closed"));
    // The administrator is refused too, so the lock depends on the term and not on the role.
    EXPECT_EQ(recordAttendance(made, esi, made.term1), lockedAttendance);
    // Reopening a single period would get round the closed term, so it is refused until the term
    // itself has been reopened.
    EXPECT_EQ(failureOf(made.school.admin.client->rpc(QStringLiteral("reopen_assessment_period"),
                                                      periodArgs)),
              lockedResults);
    // Recalculating could change approved results, so the teacher meets the same lock and the same
    // message.
    EXPECT_EQ(failureOf(made.teacher.client->rpc(QStringLiteral("recalculate_assessment_period"),
                                                 periodArgs)),
              lockedResults);
    EXPECT_EQ(recordAttendance(made, esi, made.term2), QString()) << "another term stays open";
    // The report belongs to the closed term itself, which shows that the lock covers results and
    // attendance but not remarks or the publication date.
    const QJsonObject report{
        {QStringLiteral("school_id"), made.school.id},
        {QStringLiteral("student_id"), esi},
        {QStringLiteral("term_id"), made.term1},
        {QStringLiteral("headteacher_remarks"), QStringLiteral("A good term.")},
        {QStringLiteral("published_at"), QStringLiteral("2026-12-18T10:00:00Z")}};
    EXPECT_EQ(failureOf(made.school.admin.client->from(QStringLiteral("learner_reports"))
                            .insert(report)
                            .execute()),
              QString())
        << "report details and publication stay possible";

    runTask(service.reopen(made.term1));
    // Reopening does not delete the closure: the status becomes "reopened", which differs from the
    // "none" of a term that was never closed.
    EXPECT_EQ(readiness(runTask(service.overview(made.term1))),
              QStringLiteral("2 2 0 ready reopened"));
    // The very write that was refused above now goes through, so the lock alone had stopped it.
    EXPECT_EQ(recordAttendance(made, esi, made.term1), QString());
    // A "reopened" closure is no longer "closed", so a second reopening is refused instead of
    // passing silently.
    EXPECT_EQ(failureOf(service.reopen(made.term1)),
              QStringLiteral("This term is not finalized, so there is nothing to reopen."));
}

} // namespace
} // namespace velmora::test
