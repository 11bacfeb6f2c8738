// The rules the examinations page and the printed paper share.
#include "app/core/exams/exam_paper_rules.h"
#include "tests/support/qt_printers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::app {
namespace {

namespace rules = exams::exam_rules;

TEST(ExamPaperRulesTest, MarkFiguresAndLabels) {
    // Whole numbers lose their decimals, others keep one: 7.75 becomes 7.8. Only a figure of
    // exactly 1 takes the singular, so 0.5 is "marks". Null counts as 0, and a number held as text
    // is read, so "3" gives 3.
    const struct {
        QJsonValue value;
        const char* figure;
        const char* label;
    } cases[] = {
        {5, "5", "5 marks"},
        {5.0, "5", "5 marks"},
        {1, "1", "1 mark"},
        {1.0, "1", "1 mark"},
        {2.5, "2.5", "2.5 marks"},
        {7.75, "7.8", "7.8 marks"},
        {0.5, "0.5", "0.5 marks"},
        {QJsonValue(), "0", "0 marks"},
        {QStringLiteral("3"), "3", "3 marks"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rules::markFigure(c.value), QString::fromLatin1(c.figure)) << c.figure;
        EXPECT_EQ(rules::marksLabel(c.value), QString::fromLatin1(c.label)) << c.label;
    }
}

TEST(ExamPaperRulesTest, NumbersFollowTheHighestNumberInUse) {
    // Builds rows that hold nothing but sequence_no, the one field the numbering needs here.
    auto rows = [](std::initializer_list<QJsonValue> numbers) {
        QJsonArray array;
        for (const QJsonValue& number : numbers)
            array.append(QJsonObject{{QStringLiteral("sequence_no"), number}});
        return array;
    };
    // With no rows at all, numbering starts at 1.
    EXPECT_EQ(rules::nextSequenceNumber({}), 1);
    // The highest number counts, not the last row or the number of rows: for 5 and 1 the next is
    // 6, where the last row would give 2 and the count 3.
    EXPECT_EQ(rules::nextSequenceNumber(rows({5, 1})), 6);
    // After number 2 of 1..3 was removed, the next is 4, never 3 again.
    EXPECT_EQ(rules::nextSequenceNumber(rows({3, 1})), 4);
    // A row whose number is null does not push the count on, so the result is 1 as for an empty
    // list.
    EXPECT_EQ(rules::nextSequenceNumber(rows({QJsonValue()})), 1);
    // The argument is a zero-based index, so 0 gives A and 2 gives C.
    EXPECT_EQ(rules::suggestedSectionTitle(0), QStringLiteral("Section A"));
    EXPECT_EQ(rules::suggestedSectionTitle(2), QStringLiteral("Section C"));
}

TEST(ExamPaperRulesTest, StatusesAndCreateDialogValues) {
    // A row without a status counts as a draft, which the table below shows to be open for
    // editing.
    EXPECT_EQ(rules::statusOf({}), QStringLiteral("draft"));
    const struct {
        const char* status;
        bool open;
    } statuses[] = {{"draft", true}, {"review", true}, {"published", false}, {"archived", false}};
    for (const auto& s : statuses)
        EXPECT_EQ(
            rules::isOpenForEditing({{QStringLiteral("status"), QString::fromLatin1(s.status)}}),
            s.open)
            << s.status;
    // Text that is no number falls back to 90 minutes, and empty total marks to 70. Spaces around
    // a number are ignored.
    EXPECT_EQ(rules::durationMinutesOf(QStringLiteral("ninety")), 90);
    EXPECT_EQ(rules::durationMinutesOf(QStringLiteral(" 45 ")), 45);
    EXPECT_DOUBLE_EQ(rules::totalMarksOf(QString()), 70);
    EXPECT_DOUBLE_EQ(rules::totalMarksOf(QStringLiteral("52.5")), 52.5);
    // The paper code comes first, then the title, then a fixed name, so a print job is never left
    // without one.
    EXPECT_EQ(rules::printJobName({{QStringLiteral("title"), QStringLiteral("Maths")}}),
              QStringLiteral("Maths"));
    EXPECT_EQ(rules::printJobName({{QStringLiteral("paper_code"), QStringLiteral("M-1")},
                                   {QStringLiteral("title"), QStringLiteral("Maths")}}),
              QStringLiteral("M-1"));
    EXPECT_EQ(rules::printJobName({}), QStringLiteral("Examination Paper"));
}

// The create-paper dialog refuses what the backend keeps no paper with before sending it.
TEST(ExamPaperRulesTest, PaperFiguresOutsideWhatTheBackendKeepsAreRefused) {
    const QString duration = QStringLiteral("Enter a duration from 1 to 1440 minutes.");
    const QString total = QStringLiteral("Enter total marks above 0 and up to 10000.");
    // An empty refusal means the figures are accepted. Both ends of the duration are allowed, 1
    // and 1440, while total marks must exceed 0 and may reach 10000. "an hour" and an empty total
    // pass because unreadable input falls back to 90 minutes and 70 marks, which lie inside the
    // limits.
    const struct {
        const char* duration;
        const char* total;
        QString refusal;
    } cases[] = {
        {"90", "70", {}},         {"1", "0.5", {}},      {"1440", "10000", {}},
        {"an hour", "", {}},      {"0", "70", duration}, {" -5 ", "70", duration},
        {"1441", "70", duration}, {"90", "0", total},    {"90", "-1", total},
        {"90", "10000.5", total}, {"0", "0", duration},
    };
    for (const auto& c : cases) {
        // The total is examined only when the duration passes, so the last case, with 0 in both
        // fields, reports the duration.
        QString refusal = rules::durationRefusal(QString::fromLatin1(c.duration));
        if (refusal.isEmpty())
            refusal = rules::totalMarksRefusal(QString::fromLatin1(c.total));
        EXPECT_EQ(refusal, c.refusal) << c.duration << " / " << c.total;
    }
}

TEST(ExamPaperRulesTest, ManualQuestionsKeepFilledOptionsOfMultipleChoiceOnly) {
    rules::ManualQuestionInput typed;
    typed.sectionId = QStringLiteral("s1");
    typed.questionText = QStringLiteral("Pick one");
    // Not a number, so the question gets the default of 1 mark checked below.
    typed.marks = QStringLiteral("two");
    typed.cognitiveLevel = QStringLiteral("Apply");
    // Filled and blank options alternate, to show that blanks are dropped wherever they stand.
    typed.options = {QStringLiteral("A text"), QStringLiteral("   "), QStringLiteral("C text"),
                     QString()};

    typed.questionType = QStringLiteral("multiple_choice");
    exams::ExamQuestion question = rules::manualQuestion(QStringLiteral("p1"), 4, typed);
    // The remaining options close up and keep their order, so "C text" moves from third place to
    // second.
    EXPECT_EQ(question.options, (QStringList{QStringLiteral("A text"), QStringLiteral("C text")}));
    EXPECT_DOUBLE_EQ(question.marks, 1);
    EXPECT_EQ(question.sequenceNo, 4);
    EXPECT_EQ(question.sectionId, QStringLiteral("s1"));

    // Only the type changes between rounds; the typed options stay filled in. They must be ignored
    // for these types, leaving the options unset and not merely an empty list.
    for (const char* type : {"true_false", "short_answer", "essay"}) {
        typed.questionType = QString::fromLatin1(type);
        EXPECT_FALSE(rules::manualQuestion(QStringLiteral("p1"), 4, typed).options) << type;
    }
}

TEST(ExamPaperRulesTest, BankQuestionsFillWhatTheBankLeftOut) {
    // The bank row holds only an id, so everything else checked here is a fallback: short_answer,
    // 1 mark, no options and no competences. The section is absent because none was passed in.
    const exams::ExamQuestion bare = rules::bankQuestion(
        QStringLiteral("p1"), std::nullopt, 3, {{QStringLiteral("id"), QStringLiteral("b1")}});
    EXPECT_EQ(bare.questionType, QStringLiteral("short_answer"));
    EXPECT_DOUBLE_EQ(bare.marks, 1);
    EXPECT_FALSE(bare.sectionId);
    EXPECT_FALSE(bare.options);
    EXPECT_TRUE(bare.coreCompetences.isEmpty());
    // The copy remembers which bank question it came from.
    EXPECT_EQ(bare.sourceQuestionId, QStringLiteral("b1"));

    const QJsonObject full{
        {QStringLiteral("id"), QStringLiteral("b2")},
        {QStringLiteral("question_text"), QStringLiteral("Which is prime?")},
        {QStringLiteral("question_type"), QStringLiteral("multiple_choice")},
        {QStringLiteral("marks"), 3},
        {QStringLiteral("options"), QJsonArray{QStringLiteral("4"), QStringLiteral("7")}},
        {QStringLiteral("strand"), QStringLiteral("Number")},
        {QStringLiteral("cognitive_level"), QStringLiteral("Remember")},
        {QStringLiteral("core_competences"), QJsonArray{QStringLiteral("Critical thinking")}},
        {QStringLiteral("difficulty"), QStringLiteral("hard")},
    };
    // Section and number come from the arguments, since they belong to the paper; text, options,
    // marks and curriculum fields come from the bank row.
    const exams::ExamQuestion copied =
        rules::bankQuestion(QStringLiteral("p1"), QStringLiteral("s1"), 5, full);
    EXPECT_EQ(copied.sectionId, QStringLiteral("s1"));
    EXPECT_EQ(copied.options, (QStringList{QStringLiteral("4"), QStringLiteral("7")}));
    EXPECT_DOUBLE_EQ(copied.marks, 3);
    EXPECT_EQ(copied.strand, QStringLiteral("Number"));
    EXPECT_EQ(copied.cognitiveLevel, QStringLiteral("Remember"));
    EXPECT_EQ(copied.coreCompetences, QStringList{QStringLiteral("Critical thinking")});
}

} // namespace
} // namespace velmora::app
