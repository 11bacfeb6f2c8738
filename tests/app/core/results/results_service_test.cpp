// The results service against the local backend: which periods each role sees, the ranked
// results, calculating, approving and reopening with the refusals as the user reads them, and the
// results notice with its request keys.
#include "app/core/common/caller.h"
#include "app/core/common/friendly_error.h"
#include "app/core/common/request_key.h"
#include "app/core/results/results_service.h"
#include "platform/backend/backend_client.h"
#include "tests/support/qt_printers.h"
#include "tests/support/results_school.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::results::ResultsService;

// Keeps the order of the rows. A row without a text id adds an empty string, so the list is as
// long as the input.
QStringList idsOf(const QJsonArray& rows) {
    QStringList ids;
    for (const QJsonValue& row : rows)
        ids.append(row.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

// What the user reads when the call fails; empty when it succeeds.
template <typename T> QString sentenceOf(QCoro::Task<T> task) {
    // Works for tasks of any result type, because the result itself is dropped. Only exceptions
    // derived from std::exception become a sentence; anything else passes through and fails the
    // test.
    try {
        // A task can be moved but not copied, so it is handed on for this one run.
        runTask(std::move(task));
    } catch (const std::exception& error) {
        return app::FriendlyError::message(error);
    }
    return {};
}

// The scheme is looked up by kind within the school, so a school without that scheme would get no
// row and an empty id back. No status is named, which leaves the column's default to apply.
QString addPeriod(const ResultsSchool& made, const QString& term, const QString& subject) {
    return TestBackend::get()
        .sql(QStringLiteral(
                 "INSERT INTO public.assessment_periods "
                 "(school_id, term_id, class_id, subject_id, scheme_id) "
                 "SELECT $1::uuid, $2::uuid, $3::uuid, $4::uuid, id FROM public.assessment_schemes "
                 "WHERE school_id = $1::uuid AND kind = 'sba_30_70' RETURNING id"),
             {made.school.id, term, made.classId, subject})
        .first()
        .toObject()
        .value(QStringLiteral("id"))
        .toString();
}

// The statement must end in RETURNING id, since the id is read from the first row of the reply. If
// no row comes back, the result is an empty string.
QString addRow(const QString& statement, const QStringList& params) {
    return TestBackend::get()
        .sql(statement, params)
        .first()
        .toObject()
        .value(QStringLiteral("id"))
        .toString();
}

TEST(ResultsService, PeriodsFollowTheCallersRoleAndTeachingScopes) {
    const ResultsSchool hill =
        ResultsSchool::create(QStringLiteral("Hill School"), {QStringLiteral("Ama Mensah")});
    // A second term in the same year, so that the teacher's Mathematics assignment has more than
    // one period to match.
    const QString term2 = addRow(QStringLiteral("INSERT INTO public.terms (academic_year_id, name) "
                                                "VALUES ($1::uuid, 'Term 2') RETURNING id"),
                                 {hill.year});
    const QString laterMathematics = addPeriod(hill, term2, hill.mathematics);
    // The same class and subject in another year is not this teacher's scope.
    const QString nextYear = hill.school.addYear(QStringLiteral("2027/2028"));
    // The science period belongs to the first year, so this assignment must not bring it into the
    // teacher's list.
    addRow(QStringLiteral("INSERT INTO public.teacher_assignments "
                          "(school_id, teacher_user_id, class_id, subject_id, academic_year_id) "
                          "VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, $5::uuid) RETURNING id"),
           {hill.school.id, hill.teacher.userId, hill.classId, hill.science, nextYear});
    // Has a teaching role but no assignment, which separates what the role allows from what the
    // teaching scope allows.
    const StaffAccount newcomer =
        hill.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Esi Owusu"));

    const QJsonArray forAdmin = runTask(ResultsService(*hill.school.admin.client).periods());
    // Mathematics and Science from the school's setup and the Mathematics period added for Term 2.
    // The test stops here on any other count, because the checks below read the first row.
    ASSERT_EQ(forAdmin.size(), 3) << "every period, open ones too";
    // Latest term first, in the order of the terms' ids.
    for (int i = 1; i < forAdmin.size(); ++i)
        EXPECT_GE(forAdmin[i - 1].toObject().value(QStringLiteral("term_id")).toString(),
                  forAdmin[i].toObject().value(QStringLiteral("term_id")).toString());
    // Which term comes first depends on the ids, so the checks on this row use only what all three
    // periods share: the class, the year and the open status.
    const QJsonObject first = forAdmin.first().toObject();
    EXPECT_EQ(first.value(QStringLiteral("classes")).toObject().value(QStringLiteral("name")),
              QStringLiteral("Basic 7"));
    EXPECT_EQ(first.value(QStringLiteral("terms"))
                  .toObject()
                  .value(QStringLiteral("academic_years"))
                  .toObject()
                  .value(QStringLiteral("name")),
              QStringLiteral("2026/2027"));
    EXPECT_EQ(first.value(QStringLiteral("status")), QStringLiteral("open"));

    // Both lists are sorted before they are compared, as the order of the reply follows the term
    // ids and not the order in which the periods were made.
    QStringList teachersPeriods = idsOf(runTask(ResultsService(*hill.teacher.client).periods()));
    QStringList expected{hill.mathematicsPeriod, laterMathematics};
    std::sort(teachersPeriods.begin(), teachersPeriods.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(teachersPeriods, expected) << "only Basic 7 Mathematics of 2026/2027";

    // Without an assignment the reply is an empty list and not an error.
    EXPECT_TRUE(runTask(ResultsService(*newcomer.client).periods()).isEmpty());
    EXPECT_FALSE(runTask(app::Caller::read(*newcomer.client)).isAdmin());
    EXPECT_TRUE(runTask(app::Caller::read(*hill.school.admin.client)).isAdmin());

    // Without a session, reading gives an empty list and a caller who is no administrator, while
    // approving and reopening fail with the same sentences a teacher gets.
    const auto signedOut = signedOutClient();
    EXPECT_TRUE(runTask(ResultsService(*signedOut).periods()).isEmpty());
    EXPECT_FALSE(runTask(app::Caller::read(*signedOut)).isAdmin());
    EXPECT_EQ(sentenceOf(ResultsService(*signedOut).approve(hill.mathematicsPeriod)),
              QStringLiteral("Only a school administrator can approve results."));
    EXPECT_EQ(sentenceOf(ResultsService(*signedOut).reopen(hill.mathematicsPeriod)),
              QStringLiteral("Only a school administrator can reopen assessments."));
}

TEST(ResultsService, ResultsComeRankedWithIncompleteLearnersLast) {
    const ResultsSchool hill =
        ResultsSchool::create(QStringLiteral("Hill School"),
                              {QStringLiteral("Yaw Darko"), QStringLiteral("Ama Mensah"),
                               QStringLiteral("Kofi Boateng"), QStringLiteral("Esi Owusu")});
    // The second argument is the learner's place in the list of names above, followed by the
    // internal and the examination score. Yaw Darko has no examination score, Ama Mensah and Esi
    // Owusu reach 25 + 60 = 85, and Kofi Boateng reaches 20 + 55 = 75.
    hill.mark(hill.mathematicsPeriod, 0, 20, std::nullopt);
    hill.mark(hill.mathematicsPeriod, 1, 25, 60);
    hill.mark(hill.mathematicsPeriod, 2, 20, 55);
    hill.mark(hill.mathematicsPeriod, 3, 25, 60);
    ResultsService service(*hill.school.admin.client);
    // The places and statuses checked below come from this calculation, so it has to run before
    // the results are read.
    runTask(service.calculate(hill.mathematicsPeriod));

    const QJsonArray rows = runTask(service.results(hill.mathematicsPeriod));
    ASSERT_EQ(rows.size(), 4);
    // Each row becomes "name position status", which lets one comparison check the order, the
    // place and the status together.
    QStringList drawn;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        drawn.append(row.value(QStringLiteral("students"))
                         .toObject()
                         .value(QStringLiteral("full_name"))
                         .toString() +
                     QLatin1Char(' ') +
                     row.value(QStringLiteral("position")).toVariant().toString() +
                     QLatin1Char(' ') + row.value(QStringLiteral("status")).toString());
    }
    // The two 85s share first place; the learner without an examination mark has no place.
    EXPECT_TRUE(drawn.mid(0, 2).contains(QStringLiteral("Ama Mensah 1 calculated")));
    // The order between tied learners is left open, so each is looked for among the first two rows
    // and not at a fixed index.
    EXPECT_TRUE(drawn.mid(0, 2).contains(QStringLiteral("Esi Owusu 1 calculated")));
    // Two learners hold first place, so the next place is 3 and not 2. The double space after Yaw
    // Darko is where the empty position stands.
    EXPECT_EQ(drawn.mid(2), QStringList({QStringLiteral("Kofi Boateng 3 calculated"),
                                         QStringLiteral("Yaw Darko  incomplete")}));
}

TEST(ResultsService, TeachersCalculateOnlyWithinTheirScopesAndNeverApprove) {
    const ResultsSchool hill =
        ResultsSchool::create(QStringLiteral("Hill School"), {QStringLiteral("Ama Mensah")});
    hill.mark(hill.mathematicsPeriod, 0, 25, 60);
    // Science gets full marks too, so the refusal further down can come only from the missing
    // assignment and not from missing scores.
    hill.mark(hill.sciencePeriod, 0, 25, 60);
    // Gives the period a status that the refused calls would change if they went through; the last
    // line of the test compares against it.
    hill.setStatus(hill.mathematicsPeriod, QStringLiteral("submitted"));
    ResultsService teacher(*hill.teacher.client);

    // An empty sentence means that the call succeeded.
    EXPECT_EQ(sentenceOf(teacher.calculate(hill.mathematicsPeriod)), QString());
    EXPECT_EQ(runTask(teacher.results(hill.mathematicsPeriod)).size(), 1);
    EXPECT_EQ(sentenceOf(teacher.calculate(hill.sciencePeriod)),
              QStringLiteral("You are not assigned to this assessment."));
    EXPECT_EQ(sentenceOf(teacher.approve(hill.mathematicsPeriod)),
              QStringLiteral("Only a school administrator can approve results."));
    EXPECT_EQ(sentenceOf(teacher.reopen(hill.mathematicsPeriod)),
              QStringLiteral("Only a school administrator can reopen assessments."));
    // The client only hides: called directly, the backend refuses the teacher itself.
    const QJsonObject args{{QStringLiteral("p_period_id"), hill.mathematicsPeriod}};
    // These two calls go around ResultsService and must still give the same sentences.
    EXPECT_EQ(
        sentenceOf(hill.teacher.client->rpc(QStringLiteral("approve_assessment_period"), args)),
        QStringLiteral("Only a school administrator can approve results."));
    EXPECT_EQ(
        sentenceOf(hill.teacher.client->rpc(QStringLiteral("reopen_assessment_period"), args)),
        QStringLiteral("Only a school administrator can reopen assessments."));
    // Neither the teacher's calculation nor the four refused calls may have moved the period on.
    EXPECT_EQ(hill.status(hill.mathematicsPeriod), QStringLiteral("submitted"));
}

// The administrator's road: approve, reopen, and every refusal on the way read as written.
TEST(ResultsService, ApprovalAndReopeningRefuseAsWritten) {
    const ResultsSchool hill =
        ResultsSchool::create(QStringLiteral("Hill School"),
                              {QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Boateng")});
    hill.mark(hill.mathematicsPeriod, 0, 25, 60);
    // Without an examination score Kofi Boateng stays incomplete after the calculation, which is
    // what makes the first approval fail.
    hill.mark(hill.mathematicsPeriod, 1, 20, std::nullopt);
    hill.setStatus(hill.mathematicsPeriod, QStringLiteral("submitted"));
    ResultsService admin(*hill.school.admin.client);
    const QString& period = hill.mathematicsPeriod;

    runTask(admin.calculate(period));
    EXPECT_EQ(
        sentenceOf(admin.approve(period)),
        QStringLiteral("Cannot approve results until every learner has a calculated result."));
    // The refused approval left the period unapproved, so there is no notice to preview yet.
    EXPECT_EQ(sentenceOf(admin.resultsSmsPreview(period)),
              QStringLiteral("Results SMS is available only for approved results."));
    // Only the examination score is given this time. The internal score of 20 from before still
    // counts, since the learner is complete after the next calculation.
    hill.mark(period, 1, std::nullopt, 50);
    // A new mark alone is not enough: approval looks for calculated results, so the calculation
    // has to run again first.
    runTask(admin.calculate(period));
    runTask(admin.approve(period));
    EXPECT_EQ(hill.status(period), QStringLiteral("approved"));
    // Approval locks the figures even for the administrator, until the period is reopened.
    EXPECT_EQ(sentenceOf(admin.calculate(period)),
              QStringLiteral("Approved results are locked. Reopen the assessment before "
                             "recalculating."));
    // The period is approved by now, so the teacher's role is the only reason left for this
    // refusal.
    EXPECT_EQ(sentenceOf(ResultsService(*hill.teacher.client).resultsSmsPreview(period)),
              QStringLiteral("Only a school administrator can send school SMS."));

    // Reopening keeps the result rows and takes them from approved back to calculated.
    runTask(admin.reopen(period));
    EXPECT_EQ(hill.status(period), QStringLiteral("open"));
    for (const QJsonValue& row : runTask(admin.results(period)))
        EXPECT_EQ(row.toObject().value(QStringLiteral("status")), QStringLiteral("calculated"));
    // The period is already open, and only a submitted or approved one can be reopened.
    EXPECT_EQ(sentenceOf(admin.reopen(period)),
              QStringLiteral("Only submitted or approved assessments can be reopened."));

    // The closure is written straight to the table. The period itself is open at this point, so
    // the refusal that follows comes from the closed term and not from the period's own status.
    TestBackend::get().sql(QStringLiteral("INSERT INTO public.term_closures (term_id, status) "
                                          "VALUES ($1::uuid, 'closed') RETURNING term_id"),
                           {hill.term});
    EXPECT_EQ(sentenceOf(admin.calculate(period)),
              QStringLiteral("Approved results are locked because this term has been finalized."));
}

TEST(ResultsService, ResultsNoticeSendsOnceForEachNumberAndOnceForEachKey) {
    const ResultsSchool hill =
        ResultsSchool::create(QStringLiteral("Hill School"),
                              {QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Boateng"),
                               QStringLiteral("Esi Owusu")});
    // All three learners get both scores, 20 and 50, 21 and 51, 22 and 52, because approval needs
    // a calculated result for everyone.
    for (int learner = 0; learner < 3; ++learner)
        hill.mark(hill.mathematicsPeriod, learner, 20 + learner, 50 + learner);
    // Only the first two learners get a guardian, so the counts below are 2 and not 3. The numbers
    // are written once with spaces and once without, and both must be accepted.
    hill.addGuardian(0, QStringLiteral("024 412 3456"));
    hill.addGuardian(1, QStringLiteral("0205556677"));
    ResultsService admin(*hill.school.admin.client);
    const QString& period = hill.mathematicsPeriod;
    runTask(admin.calculate(period));
    runTask(admin.approve(period));

    const QJsonObject preview = runTask(admin.resultsSmsPreview(period));
    EXPECT_EQ(preview.value(QStringLiteral("eligible")).toInt(), 2);
    EXPECT_EQ(preview.value(QStringLiteral("alreadyNotified")).toInt(), 0);
    EXPECT_EQ(preview.value(QStringLiteral("estimatedSmsUnits")).toInt(), 2);
    EXPECT_EQ(preview.value(QStringLiteral("withinBatchLimit")), true);
    EXPECT_EQ(hill.outboxMessages(), 0) << "a preview sends nothing";

    // Kept in a variable because the retry below has to send exactly the same key.
    const QString key = app::newRequestKey();
    const QJsonObject sent = runTask(admin.sendResultsSms(period, key));
    EXPECT_EQ(sent.value(QStringLiteral("submitted")).toInt(), 2);
    EXPECT_EQ(sent.value(QStringLiteral("failed")).toInt(), 0);
    EXPECT_EQ(sent.value(QStringLiteral("duplicates")).toInt(), 0);
    // With a key the outbox counts that attempt's messages; without one it counts them all.
    EXPECT_EQ(hill.outboxMessages(key), 2);

    // A retry of the same attempt answers the first reply and sends nothing more.
    EXPECT_EQ(runTask(admin.sendResultsSms(period, key)), sent);
    // A new attempt has a new key; the guardians were told already.
    const QJsonObject again = runTask(admin.sendResultsSms(period, app::newRequestKey()));
    // A fresh key makes this a new attempt, so it is the record of guardians already notified, and
    // not the key, that holds the messages back. The outbox total stays at 2.
    EXPECT_EQ(again.value(QStringLiteral("submitted")).toInt(), 0);
    EXPECT_EQ(hill.outboxMessages(), 2);
    const QJsonObject after = runTask(admin.resultsSmsPreview(period));
    // The two guardians have moved from eligible to already notified.
    EXPECT_EQ(after.value(QStringLiteral("eligible")).toInt(), 0);
    EXPECT_EQ(after.value(QStringLiteral("alreadyNotified")).toInt(), 2);

    // Text that is not a valid request key is refused with the same sentence as a missing one.
    EXPECT_EQ(sentenceOf(admin.sendResultsSms(period, QStringLiteral("not-a-key"))),
              QStringLiteral("Send the SMS again: its request key is missing."));
}

} // namespace
} // namespace velmora::test
