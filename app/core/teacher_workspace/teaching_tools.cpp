/*
 * Supplies the fixed catalogue of teaching tools and turns a typed score into ready-made marking
 * feedback. The feedback is worked out in one pass: both texts become numbers, the numbers a
 * percentage, the percentage one of three sentences, and these the title and content. No clock or
 * stored data is read, so equal arguments give equal results.
 */
#include "app/core/teacher_workspace/teaching_tools.h"

#include <QStringList>
#include <cmath>

namespace velmora::app::teacher_workspace {

namespace {

// The text as a finite decimal number, else the fallback.
double numberOr(const QString& text, double fallback) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // The words "inf" and "nan" parse successfully, so ok alone is not enough; the finite test
    // keeps them out of the percentage.
    return ok && std::isfinite(value) ? value : fallback;
}

} // namespace

const QList<TeachingTool>& teachingTools() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The values of an entry follow the field order of TeachingTool, and {} in the
    // last place is an empty hint.
    static const QList<TeachingTool> tools{
        {QStringLiteral("Lesson Planner"), QStringLiteral("lesson_plan"),
         QStringLiteral(
             "Plan lessons with objectives, activities, materials, assessment and homework."),
         QStringLiteral(
             "Suggested sections: Topic • Objectives • Activities • Materials • Assessment • "
             "Homework")},
        {QStringLiteral("Scheme of Learning"), QStringLiteral("scheme"),
         QStringLiteral("Build a term sequence of topics, objectives and assessment checkpoints."),
         QStringLiteral("Suggested sections: Week • Topic • Objectives • Activities • Assessment • "
                        "Resources")},
        {QStringLiteral("Worksheet Builder"),
         QStringLiteral("worksheet"),
         QStringLiteral(
             "Create reusable class worksheets with instructions, questions and answer notes."),
         {}},
        {QStringLiteral("Quiz & Assessment Builder"), QStringLiteral("quiz"),
         QStringLiteral("Draft quizzes, tests and answer keys before sending them to learners."),
         QStringLiteral("Suggested sections: Instructions • Questions • Answer key • Marks")},
        {QStringLiteral("Marking Assistant"),
         QStringLiteral("marking"),
         QStringLiteral("Record a score and prepare clear teacher feedback for review."),
         {}},
        {QStringLiteral("Report Comment Assistant"),
         QStringLiteral("report_comment"),
         QStringLiteral("Prepare learner comments from performance and teacher observations."),
         {}},
        {QStringLiteral("Differentiated Learning"), QStringLiteral("differentiation"),
         QStringLiteral("Prepare support, standard and extension activities for one lesson."),
         QStringLiteral("Suggested sections: Support • Standard • Extension")},
        {QStringLiteral("Resource Library"),
         QStringLiteral("resource"),
         QStringLiteral("Save and reuse lesson plans, worksheets, quizzes and teaching resources."),
         {}}};
    return tools;
}

// Must stay equal to the Marking Assistant's type code in the list above; the two texts are
// written separately and nothing ties them together.
const QString& markingTypeCode() {
    static const QString code = QStringLiteral("marking");
    return code;
}

MarkingFeedback markingFeedback(const QString& score, const QString& maximum,
                                const QString& observation, const QDate& today) {
    const double scoreValue = numberOr(score, 0);
    const double maximumValue = numberOr(maximum, 100);
    MarkingFeedback feedback;
    // The test keeps a zero or negative maximum out of the division. 17 of 20 gives 85; 45 with an
    // empty maximum is taken as 45 of 100.
    feedback.percentage = maximumValue > 0 ? scoreValue / maximumValue * 100 : 0;
    // Each bound belongs to the better sentence: exactly 80 is strong work and exactly 50 good
    // progress. The unrounded percentage is compared, so 1999 of 2500, which is 79.96, counts as
    // good progress although it prints as 80.0.
    if (feedback.percentage >= 80)
        feedback.sentence = QStringLiteral("Strong work. Keep building on this understanding.");
    else if (feedback.percentage >= 50)
        feedback.sentence =
            QStringLiteral("Good progress. Review the areas noted and practise again.");
    else
        feedback.sentence =
            QStringLiteral("Keep practising the key skills and ask for help where needed.");
    feedback.title =
        QStringLiteral("Marking feedback ") + today.toString(QStringLiteral("yyyy-MM-dd"));
    // Score and maximum appear as typed, not as the numbers read from them, and the percentage
    // gets one decimal: 2 of 3 gives "Score: 2/3" and "Performance: 66.7%".
    feedback.content =
        QStringList{QStringLiteral("Score: ") + score + QStringLiteral("/") + maximum,
                    QStringLiteral("Performance: ") + QString::number(feedback.percentage, 'f', 1) +
                        QStringLiteral("%"),
                    QStringLiteral("Observation: ") + observation,
                    QStringLiteral("Suggested feedback: ") + feedback.sentence}
            .join(QLatin1Char('\n'));
    return feedback;
}

} // namespace velmora::app::teacher_workspace
