// AIQuestionService against the local backend: generating drafts, filing them in the question
// bank, correcting and approving them, and what each refuses.
#include "app/core/common/friendly_error.h"
#include "app/core/exams/ai_question_service.h"
#include "app/core/exams/exam_service.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"
#include "tests/support/exam_school.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::exams::AIQuestionService;
using app::exams::QuestionRequest;

// Parses a literal written in the test. fromJson() gives a null document for malformed text and
// object() then gives an empty object, so a typing slip in a literal shows up as missing fields
// and not as a parse error.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// GoogleTest builds a fresh fixture for each test, so every test starts with a school of its own
// and may count rows without regard to the others. The two services act as different people of
// that one school: a teacher who drafts, and an admin who approves.
class AIQuestionServiceTest : public ::testing::Test {
protected:
    // Must stay the first member. Members are initialised in the order they are declared, and both
    // services below dereference clients that belong to this object.
    ExamSchool exams = ExamSchool::create(QStringLiteral("Draft School"));
    AIQuestionService teacher{*exams.teacher.client};
    AIQuestionService admin{*exams.school.admin.client};

    // The values are chosen to differ from what the bank stores when a question lacks them: "hard"
    // against "medium", 2 marks against 1, multiple_choice against short_answer. A field lost on
    // the way to the table therefore shows up as its default instead of passing by chance.
    QuestionRequest request(const QString& topic, int count = 3) const {
        QuestionRequest asked;
        asked.subjectId = exams.mathematics;
        asked.subjectName = QStringLiteral("Mathematics");
        asked.classId = exams.basic7;
        asked.className = QStringLiteral("Basic 7");
        asked.topic = topic;
        asked.questionType = QStringLiteral("multiple_choice");
        asked.difficulty = QStringLiteral("hard");
        asked.count = count;
        asked.marksPerQuestion = 2;
        return asked;
    }

    QJsonArray stored() const {
        return TestBackend::get().sql(
            QStringLiteral(
                "SELECT question_text, question_type, difficulty, marks::float8 AS marks, "
                "options, correct_answer, explanation, core_competences, class_id, "
                "subject_id, source, approved, created_by FROM public.question_bank "
                "WHERE school_id = $1::uuid ORDER BY question_text"),
            {exams.school.id});
    }
};

// Follows one set of three drafts through its whole life: generated, saved, listed, one corrected
// and approved, then refused as a draft. The steps build on each other, since later counts such as
// 2 pending and 1 in the bank hold only after the earlier ones.
TEST_F(AIQuestionServiceTest, DraftsAreGeneratedSavedCorrectedAndApprovedIntoTheBank) {
    // The spaces around the topic matter: the result is compared below with that of the bare
    // "Fractions", so padding must not change what is drafted.
    const QJsonArray first = runTask(teacher.generate(request(QStringLiteral("  Fractions "))));
    // An assertion that stops the test, because first.first() is read further down and needs a
    // filled array.
    ASSERT_EQ(first.size(), 3);
    // The same request drafts the same questions; another topic others.
    EXPECT_EQ(runTask(teacher.generate(request(QStringLiteral("Fractions")))), first);
    EXPECT_NE(runTask(teacher.generate(request(QStringLiteral("Decimals")))), first);
    const QJsonObject question = first.first().toObject();
    EXPECT_EQ(question.value(QStringLiteral("question_type")), QStringLiteral("multiple_choice"));
    EXPECT_EQ(question.value(QStringLiteral("options")).toArray().size(), 4);
    EXPECT_TRUE(question.value(QStringLiteral("question_text"))
                    .toString()
                    .contains(QStringLiteral("Fractions")));

    // Filed under the class and subject the questions were generated for.
    runTask(teacher.saveDrafts(exams.mathematics, exams.basic7, first));
    // saveDrafts() was given only the two ids and the question objects, never the request. The
    // "hard" and the 2 marks checked below must therefore have travelled inside the generated
    // questions.
    const QJsonArray rows = stored();
    ASSERT_EQ(rows.size(), 3);
    for (const QJsonValue& row : rows) {
        const QJsonObject draft = row.toObject();
        EXPECT_EQ(draft.value(QStringLiteral("class_id")).toString(), exams.basic7);
        EXPECT_EQ(draft.value(QStringLiteral("source")).toString(), QStringLiteral("ai"));
        EXPECT_FALSE(draft.value(QStringLiteral("approved")).toBool());
        EXPECT_EQ(draft.value(QStringLiteral("created_by")).toString(), exams.teacher.userId);
        EXPECT_EQ(draft.value(QStringLiteral("difficulty")).toString(), QStringLiteral("hard"));
        EXPECT_EQ(draft.value(QStringLiteral("marks")).toDouble(), 2);
    }

    // The admin sees drafts that the teacher saved, so the pending list belongs to the school and
    // not to the author. It is also where the test gets a draft's id, which the correction and the
    // approval need.
    const QJsonArray pending = runTask(admin.pendingDrafts());
    ASSERT_EQ(pending.size(), 3);
    const QString draftId = pending.first().toObject().value(QStringLiteral("id")).toString();
    // The subject's name arrives nested as subjects.name inside the draft, so a reader of the list
    // needs no second lookup by subject_id.
    EXPECT_EQ(pending.first()
                  .toObject()
                  .value(QStringLiteral("subjects"))
                  .toObject()
                  .value(QStringLiteral("name")),
              QStringLiteral("Mathematics"));
    // The arguments after the id are text, correct answer, explanation, marks and options. The
    // padding is there to be trimmed: the approved row below holds "3/4" for " 3/4 ". Saving is
    // different, as saveDrafts() keeps the spaces of an answer and an explanation.
    runTask(teacher.updateDraft(draftId, QStringLiteral("  What is 1/2 + 1/4?  "),
                                QStringLiteral(" 3/4 "), QStringLiteral(" Add quarters. "), 3,
                                {QStringLiteral("3/4"), QStringLiteral("2/6")}));

    // Another member of staff approves it: it leaves the drafts and joins the approved bank.
    runTask(admin.approveDraft(draftId));
    // Three were saved and one approved, so two remain, and the teacher's list reflects what the
    // admin did.
    EXPECT_EQ(runTask(teacher.pendingDrafts()).size(), 2);
    // This call takes the class before the subject, the reverse of saveDrafts(), so take care when
    // copying arguments from one to the other.
    const QJsonArray bank = runTask(app::exams::ExamService(*exams.teacher.client)
                                        .approvedQuestionBank(exams.basic7, exams.mathematics));
    // Exactly one row, although three questions are stored for this class and subject: the two
    // still waiting must not reach the approved bank.
    ASSERT_EQ(bank.size(), 1);
    const QJsonObject approved = bank.first().toObject();
    EXPECT_EQ(approved.value(QStringLiteral("question_text")),
              QStringLiteral("What is 1/2 + 1/4?"));
    EXPECT_EQ(approved.value(QStringLiteral("correct_answer")), QStringLiteral("3/4"));
    EXPECT_EQ(approved.value(QStringLiteral("explanation")), QStringLiteral("Add quarters."));
    EXPECT_EQ(approved.value(QStringLiteral("options")).toArray(),
              (QJsonArray{QStringLiteral("3/4"), QStringLiteral("2/6")}));

    // An approved question is no draft to correct or approve again: both say so.
    EXPECT_EQ(failureOf(teacher.updateDraft(draftId, QStringLiteral("Changed"), {}, {}, 1, {})),
              AIQuestionService::noLongerDraft);
    // The message is spelled out here, so a change of its wording fails this test even if the
    // constant changes with it.
    EXPECT_EQ(failureOf(admin.approveDraft(draftId)),
              QStringLiteral("This AI question is no longer waiting for approval."));
    // Reads the bank once more because a refusal alone does not show that nothing was written. The
    // text must still be the corrected one and not "Changed".
    EXPECT_EQ(runTask(app::exams::ExamService(*exams.teacher.client)
                          .approvedQuestionBank(exams.basic7, exams.mathematics))
                  .first()
                  .toObject()
                  .value(QStringLiteral("question_text")),
              QStringLiteral("What is 1/2 + 1/4?"));

    // Another school's staff reach none of the drafts.
    const ExamSchool other = ExamSchool::create(QStringLiteral("Other School"));
    // The stranger is an admin like the one who approved above, so what stops them is the school
    // they belong to and not a lesser role.
    AIQuestionService stranger(*other.school.admin.client);
    // Listing does not fail for an outsider; it simply finds nothing.
    EXPECT_TRUE(runTask(stranger.pendingDrafts()).isEmpty());
    // Takes one of the two drafts still waiting. The earlier draftId is approved by now and would
    // be refused for that reason alone, which would prove nothing about schools.
    const QString stillDraft =
        runTask(admin.pendingDrafts()).first().toObject().value(QStringLiteral("id")).toString();
    // The outsider gets the same refusal as for a question that has been approved, so the answer
    // does not tell the two situations apart.
    EXPECT_EQ(failureOf(stranger.updateDraft(stillDraft, QStringLiteral("Mine"), {}, {}, 1, {})),
              AIQuestionService::noLongerDraft);
}

// Covers how saveDrafts() maps a generated object to a row: what is trimmed, what is kept as
// given, which defaults fill the gaps, and which values make it refuse the set.
TEST_F(AIQuestionServiceTest, DraftsKeepWhatTheGeneratorGaveAndStoreDefaultsForTheRest) {
    // The first object lacks type, difficulty, marks and competences and has text where a list of
    // options belongs. The second carries values that differ from the defaults, so the two rows
    // show both paths.
    const QJsonArray questions{
        json(R"({"question_text":"  Bare question  ","options":"A or B",
                 "correct_answer":" kept spaces ","explanation":" also kept "})"),
        json(R"({"question_text":"Tagged","question_type":"essay","difficulty":"easy","marks":4.5,
                 "options":["Yes","No"],"strand":"Number","core_competences":["Critical thinking"]})"),
    };
    runTask(teacher.saveDrafts(exams.mathematics, exams.basic8, questions));
    // Positions 0 and 1 rely on the sorting in stored(): "Bare question" comes before "Tagged".
    const QJsonArray rows = stored();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject bare = rows.at(0).toObject();
    // Only the question text loses its outer spaces on saving. The answer and the explanation,
    // checked below, keep theirs.
    EXPECT_EQ(bare.value(QStringLiteral("question_text")), QStringLiteral("Bare question"));
    EXPECT_EQ(bare.value(QStringLiteral("question_type")), QStringLiteral("short_answer"));
    EXPECT_EQ(bare.value(QStringLiteral("difficulty")), QStringLiteral("medium"));
    EXPECT_EQ(bare.value(QStringLiteral("marks")).toDouble(), 1);
    // Options that are not an array are stored as null; the text "A or B" is neither split nor
    // wrapped in a list.
    EXPECT_TRUE(bare.value(QStringLiteral("options")).isNull());
    EXPECT_EQ(bare.value(QStringLiteral("correct_answer")), QStringLiteral(" kept spaces "));
    EXPECT_EQ(bare.value(QStringLiteral("explanation")), QStringLiteral(" also kept "));
    EXPECT_EQ(bare.value(QStringLiteral("core_competences")).toArray(), QJsonArray());
    const QJsonObject tagged = rows.at(1).toObject();
    EXPECT_EQ(tagged.value(QStringLiteral("question_type")), QStringLiteral("essay"));
    // Fractional marks survive: 4.5 is neither rounded nor replaced by the default of 1.
    EXPECT_EQ(tagged.value(QStringLiteral("marks")).toDouble(), 4.5);
    EXPECT_EQ(tagged.value(QStringLiteral("core_competences")).toArray(),
              QJsonArray{QStringLiteral("Critical thinking")});
    EXPECT_EQ(tagged.value(QStringLiteral("class_id")).toString(), exams.basic8);

    // One question that cannot be filed keeps the whole set out.
    struct Case {
        // Printed when a case fails, as the question object itself would say little.
        const char* what;
        QJsonObject question;
        QString refusal;
    };
    // Wrong types are refused, not converted: "2" in quotes is no number although it could be read
    // as one, and a competence of 1 is not turned into text. Leaving a field out is allowed, as
    // the bare question above shows; giving it the wrong type is not.
    const std::vector<Case> cases{
        {"marks as text", json(R"({"question_text":"Q","marks":"2"})"),
         AIQuestionService::marksNotANumber},
        {"a competence that is no text", json(R"({"question_text":"Q","core_competences":[1]})"),
         AIQuestionService::competencesNotTexts},
    };
    for (const Case& item : cases) {
        // The good question stands first on purpose of the check: if rows were written one by one,
        // "Fine" would already be stored when the second is refused, and the count after the loop
        // would exceed 2.
        const QJsonArray set{json(R"({"question_text":"Fine"})"), item.question};
        EXPECT_EQ(failureOf(teacher.saveDrafts(exams.mathematics, exams.basic7, set)), item.refusal)
            << item.what;
    }
    EXPECT_EQ(stored().size(), 2);
    // Nothing to save sends nothing.
    runTask(teacher.saveDrafts(exams.mathematics, exams.basic7, QJsonArray()));
    EXPECT_EQ(stored().size(), 2);
}

// A reviewer may give a question no marks; a negative figure is refused and changes nothing.
TEST_F(AIQuestionServiceTest, AReviewStoresZeroMarksAndRefusesNegativeOnes) {
    runTask(teacher.saveDrafts(exams.mathematics, exams.basic7,
                               QJsonArray{json(R"({"question_text":"Q","marks":2})")}));
    // The id is read back from the pending list; the school is new, so its single draft is the
    // first entry.
    const QString draftId =
        runTask(teacher.pendingDrafts()).first().toObject().value(QStringLiteral("id")).toString();
    // The cases run in order on the same draft, so each row depends on the one before. An empty
    // refusal means the update succeeds. The last field is what the table holds afterwards: -1 is
    // refused and leaves the 0 of the first case, and -0.5 leaves the 2.5 of the third.
    const struct {
        double marks;
        QString refusal;
        double stored;
    } cases[] = {
        {0, QString(), 0},
        {-1, AIQuestionService::negativeMarks, 0},
        {2.5, QString(), 2.5},
        {-0.5, AIQuestionService::negativeMarks, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marks);
        EXPECT_EQ(failureOf(teacher.updateDraft(draftId, QStringLiteral("Q"), {}, {}, c.marks, {})),
                  c.refusal);
        // Checked after refusals too, since a refused update must leave the previous marks in
        // place.
        EXPECT_EQ(stored().first().toObject().value(QStringLiteral("marks")).toDouble(), c.stored);
    }
}

TEST_F(AIQuestionServiceTest, RefusalsOfTheGeneratorAndOfSignedOutCallers) {
    // 31 is the first count above the permitted 30.
    QuestionRequest tooMany = request(QStringLiteral("Fractions"), 31);
    try {
        runTask(teacher.generate(tooMany));
        // Reached only when generate() throws nothing. Without this line the test would pass
        // silently in that case, because the check on the message sits in the handler.
        ADD_FAILURE() << "31 questions were drafted";
    } catch (const std::exception& error) {
        // Compares the text that FriendlyError makes of the exception, which is the wording meant
        // for display, and not what() itself.
        EXPECT_EQ(app::FriendlyError::message(error),
                  QStringLiteral("Choose between 1 and 30 questions."));
    }

    // Held in a variable declared before the service that uses it, so the client is destroyed
    // after the service.
    auto signedOut = signedOutClient();
    AIQuestionService nobody(*signedOut);
    // Without a session, reading gives an empty list while the two writes below fail with a
    // message.
    EXPECT_TRUE(runTask(nobody.pendingDrafts()).isEmpty());
    EXPECT_EQ(failureOf(nobody.saveDrafts(exams.mathematics, exams.basic7,
                                          QJsonArray{json(R"({"question_text":"Q"})")})),
              AIQuestionService::signInToSave);
    // A real bank question is created first, so the refusal comes from the missing session and not
    // from an unknown id. The constant differs from the one for saving.
    EXPECT_EQ(failureOf(nobody.approveDraft(exams.addBankQuestion(QStringLiteral("Q"), false))),
              AIQuestionService::signIn);
}

} // namespace
} // namespace velmora::test
