// ExamService against the local backend: who sees and changes which paper, numbering, the
// workflow and the approved question bank.
#include "app/core/exams/exam_paper_rules.h"
#include "app/core/exams/exam_service.h"
#include "platform/backend/backend_client.h"
#include "tests/support/exam_school.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::exams::ExamQuestion;
using app::exams::ExamService;
namespace rules = app::exams::exam_rules;

// Takes a QJsonValue so that it serves both a single created row and an element of a list. A value
// that is not an object answers an empty string.
QString idOf(const QJsonValue& row) {
    return row.toObject().value(QStringLiteral("id")).toString();
}

// Keeps the order of the reply, so the comparisons below also check how papers are sorted.
QStringList idsOf(const QJsonArray& rows) {
    QStringList ids;
    for (const QJsonValue& row : rows)
        ids.append(idOf(row));
    return ids;
}

// Reads past the signed-in user's view, so it also works for papers a teacher cannot see. The
// paper must still exist, because first() needs a row.
QString statusOf(const QString& paperId) {
    return TestBackend::get()
        .sql(QStringLiteral("SELECT status FROM public.exam_papers WHERE id = $1::uuid"), {paperId})
        .first()
        .toObject()
        .value(QStringLiteral("status"))
        .toString();
}

// The caller picks the number and must keep it free on that paper; nothing is looked up here. The
// marks matter as well, because publishing compares their sum with the paper's total.
ExamQuestion shortQuestion(const QString& paperId, int number, double marks) {
    ExamQuestion question;
    question.paperId = paperId;
    question.sequenceNo = number;
    question.questionText = QStringLiteral("Question %1").arg(number);
    question.questionType = QStringLiteral("short_answer");
    question.marks = marks;
    return question;
}

// A new school for each test, with one service signed in as its administrator and one as its
// teacher. The services take their clients from exams, which must therefore be declared first.
class ExamServiceTest : public ::testing::Test {
protected:
    ExamSchool exams = ExamSchool::create();
    ExamService admin{*exams.school.admin.client};
    ExamService teacher{*exams.teacher.client};

    // Creates the paper through the service given, so it belongs to that service's user and starts
    // as a draft. Its declared total is 10 marks unless the test says otherwise.
    QString paperFor(ExamService& service, const QString& periodId, double total = 10) {
        return runTask(service.createPaper(periodId, QStringLiteral("Paper"), QStringLiteral("P1"),
                                           QString(), 60, total))
            .value(QStringLiteral("id"))
            .toString();
    }
};

TEST_F(ExamServiceTest, TeachersWorkWithinTheirTeachingScopes) {
    // With false the list holds only the periods the user teaches: Basic 7 for this teacher. With
    // true the administrator gets both periods of the school.
    EXPECT_EQ(idsOf(runTask(teacher.periods(false))), QStringList{exams.basic7Period});
    EXPECT_EQ(runTask(admin.periods(true)).size(), 2);
    // An administrator who teaches nothing has no periods of their own.
    EXPECT_TRUE(runTask(admin.periods(false)).isEmpty());

    const QString mine = paperFor(teacher, exams.basic7Period);
    const QString other = paperFor(admin, exams.basic8Period);
    EXPECT_EQ(idsOf(runTask(teacher.papers())), QStringList{mine});
    // The newest paper comes first: the Basic 8 paper was created second and leads the list.
    EXPECT_EQ(idsOf(runTask(admin.papers())), (QStringList{other, mine}));
    // The same call works for the administrator two steps earlier, so it is the teacher's scope
    // that refuses Basic 8.
    EXPECT_EQ(
        failureOf(teacher.createPaper(exams.basic8Period, QStringLiteral("Paper"), {}, {}, 60, 10)),
        ExamService::periodOutOfReach);

    auto signedOut = signedOutClient();
    ExamService nobody(*signedOut);
    // A signed-out user gets empty lists, even when asking for all periods, but creating a paper
    // fails. The message names the missing profile and not the period.
    EXPECT_TRUE(runTask(nobody.papers()).isEmpty());
    EXPECT_TRUE(runTask(nobody.periods(true)).isEmpty());
    EXPECT_EQ(
        failureOf(nobody.createPaper(exams.basic7Period, QStringLiteral("Paper"), {}, {}, 60, 10)),
        ExamService::profileNotLoaded);
}

// What the client sends can be forged: the backend decides owner, status, scope and approval.
TEST_F(ExamServiceTest, RawWritesOutsideTheRulesAreRefused) {
    // An existing school, so the forged id is valid in itself and only wrong for this teacher.
    const ExamSchool elsewhere = ExamSchool::create(QStringLiteral("Other School"));
    // Writing through the teacher's client skips ExamService, so a refusal here comes from the
    // backend and not from a check in the service.
    backend::BackendClient& raw = *exams.teacher.client;
    // The starting row names the teacher's own school, period and user id with draft status. Each
    // forgery replaces one of these values.
    const QJsonObject paper{
        {QStringLiteral("school_id"), exams.school.id},
        {QStringLiteral("assessment_period_id"), exams.basic7Period},
        {QStringLiteral("title"), QStringLiteral("Forged")},
        {QStringLiteral("duration_minutes"), 60},
        {QStringLiteral("total_marks"), 10},
        {QStringLiteral("status"), QStringLiteral("draft")},
        {QStringLiteral("created_by"), exams.teacher.userId},
    };
    const struct {
        const char* field;
        QJsonValue value;
    } forgeries[] = {
        {"assessment_period_id", exams.basic8Period},
        {"school_id", elsewhere.school.id},
        {"status", QStringLiteral("published")},
        {"created_by", exams.school.admin.userId},
    };
    for (const auto& forgery : forgeries) {
        // A fresh copy for every forgery, so that only one field is wrong at a time; insert()
        // replaces the value already stored under that key.
        QJsonObject row = paper;
        row.insert(QString::fromLatin1(forgery.field), forgery.value);
        // Any error code will do. The check is that the write is refused, not which rule refuses
        // it.
        EXPECT_FALSE(
            errorCodeOf(raw.from(QStringLiteral("exam_papers")).insert(row).execute()).isEmpty())
            << forgery.field;
    }

    // School, class and creator fit the teacher, which leaves the approved flag as the claim being
    // tested.
    const QJsonObject approvedBank{
        {QStringLiteral("school_id"), exams.school.id},
        {QStringLiteral("class_id"), exams.basic7},
        {QStringLiteral("subject_id"), exams.mathematics},
        {QStringLiteral("question_text"), QStringLiteral("Pre-approved?")},
        {QStringLiteral("created_by"), exams.teacher.userId},
        {QStringLiteral("approved"), true},
    };
    EXPECT_FALSE(
        errorCodeOf(raw.from(QStringLiteral("question_bank")).insert(approvedBank).execute())
            .isEmpty());

    // A paper outside the teacher's scope stays unseen and unchanged, its questions too.
    const QString other = paperFor(admin, exams.basic8Period);
    // One question of 10 marks fills the declared total of 10, so the refused submission below
    // cannot be put down to an incomplete paper.
    runTask(admin.addQuestion(shortQuestion(other, 1, 10)));
    // Reading outside the scope gives an empty list and no error, while adding a question fails
    // with a code. Number 2 is still free, so that failure is not a clash of numbers.
    EXPECT_TRUE(runTask(teacher.questions(other)).isEmpty());
    EXPECT_FALSE(errorCodeOf(teacher.addQuestion(shortQuestion(other, 2, 1))).isEmpty());
    // The message is the one a paper in the wrong status gets, so it does not tell the teacher
    // that this paper exists.
    EXPECT_EQ(failureOf(teacher.submitForReview(other)), ExamService::notSubmittable);
    EXPECT_EQ(statusOf(other), QStringLiteral("draft"));
}

TEST_F(ExamServiceTest, PapersSectionsAndQuestionsAreStoredAsAdded) {
    // Title and instructions are padded, the code is blank and the total is a fraction, so one
    // paper covers trimming, an empty field and half marks.
    const QJsonObject paper = runTask(
        teacher.createPaper(exams.basic7Period, QStringLiteral("  End of Term  "),
                            QStringLiteral("  "), QStringLiteral(" Answer all. "), 45, 52.5));
    EXPECT_EQ(paper.value(QStringLiteral("title")).toString(), QStringLiteral("End of Term"));
    // toString() also answers an empty string for null, so this check holds whether the blank code
    // is stored as empty text or as null.
    EXPECT_EQ(paper.value(QStringLiteral("paper_code")).toString(), QString());
    EXPECT_EQ(paper.value(QStringLiteral("instructions")).toString(),
              QStringLiteral("Answer all."));
    EXPECT_EQ(paper.value(QStringLiteral("status")).toString(), QStringLiteral("draft"));
    EXPECT_EQ(paper.value(QStringLiteral("duration_minutes")).toInt(), 45);
    EXPECT_DOUBLE_EQ(rules::declaredTotal(paper), 52.5);
    const QString paperId = idOf(paper);

    const QString first =
        idOf(runTask(teacher.addSection(paperId, QStringLiteral(" A "), QString(), 1)));
    // Number 5 leaves a gap after 1. The next number is the highest plus one, 6, where counting
    // the two sections would give 3.
    runTask(teacher.addSection(paperId, QStringLiteral("B"), QString(), 5));
    const QJsonArray sections = runTask(teacher.sections(paperId));
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(rules::nextSequenceNumber(sections), 6);
    // Sections arrive with the highest number first, so section A, number 1, is the last element.
    EXPECT_EQ(idOf(sections.last()), first);
    EXPECT_EQ(sections.last().toObject().value(QStringLiteral("title")).toString(),
              QStringLiteral("A"));

    rules::ManualQuestionInput typed;
    typed.sectionId = first;
    typed.questionText = QStringLiteral(" 2 + 2 = ? ");
    typed.questionType = QStringLiteral("multiple_choice");
    typed.marks = QStringLiteral("2");
    typed.cognitiveLevel = QStringLiteral("Apply");
    // Blank options are dropped and the rest keep their order, so four entries become the two
    // options "3" and "4".
    typed.options = {QStringLiteral("3"), QStringLiteral("  "), QStringLiteral("4"), QString()};
    runTask(teacher.addQuestion(rules::manualQuestion(paperId, 1, typed)));
    const QString bankId = exams.addBankQuestion(QStringLiteral("Define a prime."));
    const QJsonObject bankRow =
        runTask(teacher.approvedQuestionBank(exams.basic7, exams.mathematics)).first().toObject();
    // Without a section, section_id is stored as null. The question gets number 2 and so comes
    // before the typed one, number 1, in the list below.
    runTask(teacher.addQuestion(rules::bankQuestion(paperId, std::nullopt, 2, bankRow)));

    const QJsonArray questions = runTask(teacher.questions(paperId));
    ASSERT_EQ(questions.size(), 2);
    const QJsonObject fromBank = questions.at(0).toObject();
    // A question taken from the bank keeps the id of its source; for the typed question the same
    // field is null.
    EXPECT_EQ(fromBank.value(QStringLiteral("source_question_id")).toString(), bankId);
    EXPECT_TRUE(fromBank.value(QStringLiteral("section_id")).isNull());
    const QJsonObject manual = questions.at(1).toObject();
    EXPECT_EQ(manual.value(QStringLiteral("question_text")).toString(),
              QStringLiteral("2 + 2 = ?"));
    EXPECT_EQ(manual.value(QStringLiteral("options")).toArray(),
              (QJsonArray{QStringLiteral("3"), QStringLiteral("4")}));
    // A text left untyped is stored as null, but core_competences is stored as an empty list, so
    // code reading these rows meets both forms of "nothing".
    EXPECT_TRUE(manual.value(QStringLiteral("strand")).isNull());
    EXPECT_TRUE(manual.value(QStringLiteral("source_question_id")).isNull());
    EXPECT_EQ(manual.value(QStringLiteral("core_competences")).toArray(), QJsonArray());
}

// Numbers come from the highest one on the paper, so a removal never makes the next number
// repeat one; and should two additions race, the backend keeps the numbers unique.
TEST_F(ExamServiceTest, QuestionNumbersStayUniqueAfterRemovals) {
    const QString paperId = paperFor(teacher, exams.basic7Period);
    for (int number = 1; number <= 3; ++number)
        runTask(teacher.addQuestion(shortQuestion(paperId, number, 1)));
    QJsonArray questions = runTask(teacher.questions(paperId));
    // With three questions, index 1 is number 2 whichever way the list is sorted.
    runTask(teacher.deleteQuestion(idOf(questions.at(1)))); // number 2
    questions = runTask(teacher.questions(paperId));
    // Numbers 1 and 3 remain, so the next is 4. Counting the two questions would give 3, which is
    // taken.
    EXPECT_EQ(rules::nextSequenceNumber(questions), 4);
    runTask(teacher.addQuestion(shortQuestion(paperId, rules::nextSequenceNumber(questions), 1)));
    // Number 4 was used one step earlier, so this is what the slower of two racing additions would
    // meet. 23505 is PostgreSQL's code for a broken unique constraint.
    EXPECT_EQ(errorCodeOf(teacher.addQuestion(shortQuestion(paperId, 4, 1))),
              QStringLiteral("23505"));
}

// One paper passes through review, published, draft, published and archived, with refused moves
// tried on the way. The marks of its questions decide when it may be published.
TEST_F(ExamServiceTest, WorkflowFromDraftToArchive) {
    const QString paperId = paperFor(teacher, exams.basic7Period, 10);
    runTask(teacher.addQuestion(shortQuestion(paperId, 1, 6)));
    // Submitting works with 6 of the 10 declared marks; the sum is compared only when the paper is
    // published.
    runTask(teacher.submitForReview(paperId));
    EXPECT_EQ(statusOf(paperId), QStringLiteral("review"));
    EXPECT_EQ(failureOf(teacher.submitForReview(paperId)), ExamService::notSubmittable);
    // The marks are short at this point too, yet the teacher is told about the role, so the role
    // is checked before the marks.
    EXPECT_EQ(failureOf(teacher.publish(paperId)),
              QStringLiteral("Only a school administrator can publish an examination paper."));

    EXPECT_EQ(
        failureOf(admin.publish(paperId)),
        QStringLiteral("Question marks must equal the declared total marks before publishing."));
    // Questions can still be added during review, and 6 + 4 reaches the declared 10, so the same
    // publish call now succeeds.
    runTask(teacher.addQuestion(shortQuestion(paperId, 2, 4)));
    runTask(admin.publish(paperId));
    EXPECT_EQ(statusOf(paperId), QStringLiteral("published"));

    // A published paper is closed: no question leaves it, and only drafts are deleted.
    const QString question = idOf(runTask(teacher.questions(paperId)).first());
    EXPECT_EQ(failureOf(teacher.deleteQuestion(question)), ExamService::questionNotRemovable);
    EXPECT_EQ(failureOf(admin.deletePaper(paperId)), ExamService::notDeletable);

    runTask(admin.revertToDraft(paperId));
    EXPECT_EQ(statusOf(paperId), QStringLiteral("draft"));
    // Archiving is refused for a draft; it succeeds below once the paper is published again.
    EXPECT_EQ(failureOf(admin.archive(paperId)),
              QStringLiteral("This paper cannot be archived in its current status."));
    // Goes straight from draft to published: the administrator can publish without another
    // submission.
    runTask(admin.publish(paperId));
    runTask(admin.archive(paperId));
    EXPECT_EQ(statusOf(paperId), QStringLiteral("archived"));

    const QString draft = paperFor(teacher, exams.basic7Period);
    // The teacher created this draft and still cannot delete it. The message is the same as for a
    // paper in the wrong status, though here it is the role that refuses.
    EXPECT_EQ(failureOf(teacher.deletePaper(draft)), ExamService::notDeletable);
    runTask(admin.deletePaper(draft));
    // Looks for the id in the list, because statusOf() has no row to read once the paper is gone.
    EXPECT_FALSE(idsOf(runTask(admin.papers())).contains(draft));
}

TEST_F(ExamServiceTest, BankOffersTheNewestTwoHundredApprovedQuestionsOfTheClassAndSubject) {
    // Each row is dated n seconds back, so "Bank 1" is the newest and "Bank 201" the oldest. With
    // equal times the order, and so the question left out, would be undefined.
    TestBackend::get().sql(
        QStringLiteral(
            "INSERT INTO public.question_bank (school_id, subject_id, class_id, question_text, "
            "approved, created_by, created_at) SELECT $1::uuid, $2::uuid, $3::uuid, 'Bank ' || n, "
            "true, $4::uuid, now() - make_interval(secs => n) FROM generate_series(1, 201) n "
            "RETURNING id"),
        {exams.school.id, exams.mathematics, exams.basic7, exams.school.admin.userId});
    // Right class and subject but not approved; the question inserted next is approved but belongs
    // to Basic 8. Each misses a single condition, so a dropped filter would let one of them in.
    exams.addBankQuestion(QStringLiteral("Draft only"), false);
    TestBackend::get().sql(
        QStringLiteral(
            "INSERT INTO public.question_bank (school_id, subject_id, class_id, question_text, "
            "approved, created_by) VALUES ($1::uuid, $2::uuid, $3::uuid, 'Basic 8', true, "
            "$4::uuid) RETURNING id"),
        {exams.school.id, exams.mathematics, exams.basic8, exams.school.admin.userId});

    const QJsonArray bank = runTask(teacher.approvedQuestionBank(exams.basic7, exams.mathematics));
    // 201 questions match and 200 are returned.
    ASSERT_EQ(bank.size(), 200);
    EXPECT_EQ(bank.first().toObject().value(QStringLiteral("question_text")).toString(),
              QStringLiteral("Bank 1"));
    // Ending at "Bank 200" shows that the list is sorted before it is cut, so the oldest question
    // is the one dropped.
    EXPECT_EQ(bank.last().toObject().value(QStringLiteral("question_text")).toString(),
              QStringLiteral("Bank 200"));
}

} // namespace
} // namespace velmora::test
