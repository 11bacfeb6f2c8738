// The sentences our server writes for the user reach the user as written, whichever area's
// procedure refuses; a refusal of access keeps the client's own wording.
#include "app/core/common/friendly_error.h"
#include "app/core/exams/ai_question_service.h"
#include "app/core/exams/exam_schedule_service.h"
#include "app/core/exams/mock_service.h"
#include "app/core/school/classes_service.h"
#include "app/core/term/term_finalization_service.h"
#include "tests/support/exam_school.h"
#include "tests/support/test_backend.h"

#include <QUuid>
#include <functional>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// What the user reads of the call's failure.
QString shownFailure(const std::function<QCoro::Task<void>()>& call) {
    // runTask passes on the exception that ended the call, and FriendlyError words it as the user
    // would see it. A call that succeeds gives an empty string, which matches none of the expected
    // sentences.
    try {
        runTask(call());
    } catch (const std::exception& error) {
        return app::FriendlyError::message(error);
    }
    return {};
}

TEST(ServerSentences, RefusalsOfEveryAreaAreShownAsTheServerWroteThem) {
    const ExamSchool exams = ExamSchool::create(QStringLiteral("Sentence School"));
    backend::BackendClient& admin = *exams.school.admin.client;
    // The paper goes straight into the table as already published, so the test can schedule it
    // without the steps that lead there.
    const QString paper =
        TestBackend::get()
            .sql(QStringLiteral(
                     "INSERT INTO public.exam_papers (school_id, assessment_period_id, title, "
                     "paper_code, duration_minutes, total_marks, status, created_by) VALUES "
                     "($1::uuid, $2::uuid, 'B7 Maths', 'MATH-B7', 90, 70, 'published', "
                     "$3::uuid) RETURNING id"),
                 {exams.school.id, exams.basic7Period, exams.school.admin.userId})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    // The members are filled by position, so a change to the order of ExamSessionInput must be
    // followed here; several neighbours are strings, and the compiler would not notice a swap.
    const app::exams::ExamSessionInput sitting{exams.yearId,
                                               paper,
                                               QStringLiteral("2026-12-01"),
                                               QStringLiteral("08:00:00"),
                                               QStringLiteral("10:00:00"),
                                               QStringLiteral("Hall A"),
                                               QString(),
                                               {}};
    runTask(app::exams::ExamScheduleService(admin).create(sitting));
    // The session's id is looked up afterwards by school. The school is new and has had just this
    // one sitting created, so the first row is the right one.
    const QString session =
        TestBackend::get()
            .sql(QStringLiteral("SELECT id FROM public.exam_sessions WHERE school_id = $1::uuid"),
                 {exams.school.id})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    // This first cancel has to succeed: it puts the session into the status that makes the second
    // cancel, in the cases below, a refusal.
    runTask(app::exams::ExamScheduleService(admin).cancel(session));
    // Added as already approved, so approving it again finds nothing that waits for approval.
    const QString approvedQuestion = exams.addBankQuestion(QStringLiteral("2 + 2?"), true);
    // A valid uuid that belongs to no row, so the refusal is about the missing session and not
    // about the form of the id.
    const QString nowhere = QUuid::createUuid().toString(QUuid::WithoutBraces);

    struct Case {
        const char* shown;
        std::function<QCoro::Task<void>()> call;
    };
    const QList<Case> cases = {
        {"This session cannot be cancelled in its current status.",
         [&]() -> QCoro::Task<void> {
             co_await app::exams::ExamScheduleService(admin).cancel(session);
         }},
        {"This examination session could not be found.",
         [&]() -> QCoro::Task<void> {
             co_await app::exams::ExamScheduleService(admin).publish(nowhere);
         }},
        {"This AI question is no longer waiting for approval.",
         [&]() -> QCoro::Task<void> {
             co_await app::exams::AIQuestionService(admin).approveDraft(approvedQuestion);
         }},
        {"This term is not finalized, so there is nothing to reopen.",
         [&]() -> QCoro::Task<void> {
             // Nothing in this test finalizes the term, so reopening it has to be refused.
             co_await app::term::TermFinalizationService(admin).reopen(exams.termId);
         }},
        // The procedure names its area before the sentence; the user reads the sentence.
        {"Choose an active Basic 9 class of your school.",
         [&]() -> QCoro::Task<void> {
             // The class passed is a Basic 7 class of the same school, so only the level is wrong;
             // the other arguments are filled in so that none of them is the cause.
             co_await app::exams::MockService(admin).create(
                 exams.basic7, exams.yearId, QStringLiteral("Mock 1"), QStringLiteral("2026-11-20"),
                 QJsonArray(), {});
         }},
        // A refusal of access is not a sentence of ours: the client words it.
        {"Access denied — You don't have permission to perform this action.",
         [&]() -> QCoro::Task<void> {
             // The one call made with the teacher's client instead of the administrator's. Adding
             // a class is beyond that role, so the refusal is one of access.
             co_await app::school::ClassesService(*exams.teacher.client)
                 .addClass(4, QStringLiteral("Basic 4"));
         }},
    };
    for (const Case& refusal : cases) {
        SCOPED_TRACE(refusal.shown);
        // The expected text is read as UTF-8 because the last sentence contains a long dash, which
        // a Latin-1 reading would turn into other characters.
        EXPECT_EQ(shownFailure(refusal.call), QString::fromUtf8(refusal.shown));
    }
}

} // namespace
} // namespace velmora::test
