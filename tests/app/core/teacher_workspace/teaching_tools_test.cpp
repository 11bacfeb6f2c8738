// The eight teaching tools and the Marking Assistant's percentage, sentence and saved text.
#include "app/core/teacher_workspace/teaching_tools.h"

#include <gtest/gtest.h>

using namespace velmora::app::teacher_workspace;

// Checks plain values with no backend or fixture: the list of tools by position, and the feedback
// built from a score and maximum given as text. One call to markingFeedback yields a title, a
// sentence and a content block that repeats the typed values. The date is passed in, so the
// expected title does not depend on the day the test runs.
TEST(TeachingTools, EightToolsInGridOrderWithTheirTypeCodes) {
    QStringList codes;
    for (const TeachingTool& tool : teachingTools())
        codes.append(tool.typeCode);
    EXPECT_EQ(codes, QStringList({"lesson_plan", "scheme", "worksheet", "quiz", "marking",
                                  "report_comment", "differentiation", "resource"}));
    // Positions count from zero in the order checked above, so 6 is "differentiation" and 2 is
    // "worksheet". Reordering the tools means changing these indexes too.
    EXPECT_EQ(teachingTools().at(6).hint,
              QStringLiteral("Suggested sections: Support • Standard • Extension"));
    EXPECT_TRUE(teachingTools().at(2).hint.isEmpty());
}

TEST(TeachingTools, MarkingAssistantPercentageAndSentence) {
    const QString strong = QStringLiteral("Strong work. Keep building on this understanding.");
    const QString good =
        QStringLiteral("Good progress. Review the areas noted and practise again.");
    const QString practise =
        QStringLiteral("Keep practising the key skills and ask for help where needed.");
    // Score and maximum stay text because entries that are not numbers are among the cases.
    struct Case {
        QString score;
        QString maximum;
        QString performance;
        QString sentence;
    };
    // The sentence changes at 80 and at 50, each limit belonging to the higher band. 17 of 20 is
    // 85.0%, so strong; 79.99 prints as 80.0% but stays in the middle band. A zero or negative
    // maximum, a word or "inf" all give 0.0% instead of an error.
    const QList<Case> cases{
        {"17", "20", "Performance: 85.0%", strong},
        {"80", "100", "Performance: 80.0%", strong},
        {"79.99", "100", "Performance: 80.0%", good}, // shown rounded, judged exactly
        {"50", "", "Performance: 50.0%", good},       // a blank maximum is 100
        {"49.9", "100", "Performance: 49.9%", practise},
        {"17", "0", "Performance: 0.0%", practise},
        {"17", "-5", "Performance: 0.0%", practise},
        {"seventeen", "20", "Performance: 0.0%", practise},
        {"30", "20", "Performance: 150.0%", strong}, // nothing is checked
        {" 2.5 ", "5", "Performance: 50.0%", good},
        {"inf", "20", "Performance: 0.0%", practise},
    };
    for (const Case& c : cases) {
        const MarkingFeedback feedback =
            markingFeedback(c.score, c.maximum, "", QDate(2026, 10, 2));
        // The percentage is the second line of the content, after the score line, so at(1) depends
        // on that layout.
        EXPECT_EQ(feedback.content.split('\n').at(1), c.performance) << c.score.toStdString();
        EXPECT_EQ(feedback.sentence, c.sentence) << c.score.toStdString();
    }
}

TEST(TeachingTools, MarkingFeedbackKeepsWhatWasTyped) {
    const MarkingFeedback feedback =
        markingFeedback("seventeen", "20", "Careful working.", QDate(2026, 10, 2));
    EXPECT_EQ(feedback.title, QStringLiteral("Marking feedback 2026-10-02"));
    // The unreadable score is kept as typed in the first line, although it counts as 0.0% in the
    // second.
    EXPECT_EQ(
        feedback.content,
        QStringLiteral("Score: seventeen/20\nPerformance: 0.0%\nObservation: Careful working.\n"
                       "Suggested feedback: Keep practising the key skills and ask for help "
                       "where needed."));
}
