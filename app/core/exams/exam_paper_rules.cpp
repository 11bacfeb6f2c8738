/*
 * Pure functions over JSON rows and typed text, with no state beyond two constant lists. The
 * readers of dialog text replace what they cannot parse with a default, and the refusal functions
 * judge the value after that replacement, so a blank field passes as its default. The two question
 * builders fill an ExamQuestion from different sources, and both take the sequence number from the
 * caller instead of working it out.
 */
#include "app/core/exams/exam_paper_rules.h"

#include "app/core/common/row_values.h"

#include <QChar>
#include <algorithm>
#include <cmath>

namespace velmora::app::exams::exam_rules {

namespace {

// Keeps "not given" apart from "given but empty": a missing or null value becomes nullopt, an
// empty text stays a text.
std::optional<QString> optionalTextOf(const QJsonObject& row, const QString& key) {
    const QJsonValue value = row.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return textOf(value);
}

// A value that is not an array gives an empty list, since toArray() then returns an empty array.
QStringList textsOf(const QJsonValue& value) {
    QStringList texts;
    for (const QJsonValue& item : value.toArray())
        texts.append(textOf(item));
    return texts;
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may hold on to
// the reference.
const QList<Choice>& questionTypes() {
    static const QList<Choice> types{
        {QStringLiteral("multiple_choice"), QStringLiteral("Multiple choice")},
        {QStringLiteral("true_false"), QStringLiteral("True / False")},
        {QStringLiteral("short_answer"), QStringLiteral("Short answer")},
        {QStringLiteral("essay"), QStringLiteral("Essay / theory")},
    };
    return types;
}

const QStringList& cognitiveLevels() {
    static const QStringList levels{
        QStringLiteral("Remember"), QStringLiteral("Understand"), QStringLiteral("Apply"),
        QStringLiteral("Analyse"),  QStringLiteral("Evaluate"),   QStringLiteral("Create"),
    };
    return levels;
}

QString markFigure(double value) {
    if (value == std::trunc(value))
        return QString::number(value, 'f', 0);
    // Adding 0.5 before floor() rounds halves up: 2.25 becomes 22.5, then 23, and reads 2.3.
    return QString::number(std::floor(value * 10 + 0.5) / 10, 'f', 1);
}

QString markFigure(const QJsonValue& value) {
    return markFigure(numberOf(value));
}

QString marksLabel(const QJsonValue& value) {
    const QString figure = markFigure(value);
    // The singular is decided on the formatted figure, so 1 and 1.0 both read "1 mark", while 0.5
    // reads "0.5 marks".
    return figure +
           (figure == QLatin1String("1") ? QStringLiteral(" mark") : QStringLiteral(" marks"));
}

int nextSequenceNumber(const QJsonArray& rows) {
    // Starting at 0 makes an empty list give 1. Gaps are not filled: rows numbered 1, 2 and 5 give
    // 6.
    int highest = 0;
    for (const QJsonValue& row : rows)
        highest =
            std::max(highest, int(numberOf(row.toObject().value(QStringLiteral("sequence_no")))));
    return highest + 1;
}

QString suggestedSectionTitle(int sectionCount) {
    // 65 is the character code of A, so with two sections already present the suggestion is
    // "Section C".
    return QStringLiteral("Section ") + QChar(65 + sectionCount);
}

QString statusOf(const QJsonObject& paper) {
    const QJsonValue status = paper.value(QStringLiteral("status"));
    // A status that is not a string also counts as draft, which leaves the paper open for editing.
    // An empty string is kept as it is and does not count as open.
    return status.isString() ? status.toString() : QStringLiteral("draft");
}

bool isOpenForEditing(const QJsonObject& paper) {
    const QString status = statusOf(paper);
    return status == QLatin1String("draft") || status == QLatin1String("review");
}

double declaredTotal(const QJsonObject& paper) {
    return numberOf(paper.value(QStringLiteral("total_marks")));
}

// Adds the marks as stored, not as shown: two questions of 2.25 sum to 4.5, although each one
// reads 2.3.
double questionMarks(const QJsonArray& questions) {
    double sum = 0;
    for (const QJsonValue& question : questions)
        sum += numberOf(question.toObject().value(QStringLiteral("marks")));
    return sum;
}

int durationMinutesOf(const QString& text) {
    bool ok = false;
    const int minutes = text.trimmed().toInt(&ok);
    // Text such as "1.5" or "abc" fails toInt() and gives 90, but "0" parses and stays 0 for
    // durationRefusal() to reject.
    return ok ? minutes : 90;
}

double totalMarksOf(const QString& text) {
    bool ok = false;
    const double total = text.trimmed().toDouble(&ok);
    return ok ? total : 70;
}

QString durationRefusal(const QString& durationText) {
    const int minutes = durationMinutesOf(durationText);
    if (minutes < 1 || minutes > 1440)
        return QStringLiteral("Enter a duration from 1 to 1440 minutes.");
    return {};
}

QString totalMarksRefusal(const QString& totalText) {
    const double total = totalMarksOf(totalText);
    // The range is tested positively and then negated so that NaN, which fails every comparison,
    // is refused as well.
    if (!(total > 0 && total <= 10000))
        return QStringLiteral("Enter total marks above 0 and up to 10000.");
    return {};
}

QString printJobName(const QJsonObject& paper) {
    for (const QString& field : {QStringLiteral("paper_code"), QStringLiteral("title")}) {
        const QString text = textOf(paper.value(field));
        // A blank code counts as missing and the title is tried next; the text chosen is returned
        // untrimmed.
        if (!text.trimmed().isEmpty())
            return text;
    }
    return QStringLiteral("Examination Paper");
}

ExamQuestion manualQuestion(const QString& paperId, int sequenceNo,
                            const ManualQuestionInput& input) {
    ExamQuestion question;
    question.paperId = paperId;
    question.sectionId = input.sectionId;
    question.sequenceNo = sequenceNo;
    question.questionText = input.questionText;
    question.questionType = input.questionType;
    bool ok = false;
    const double marks = input.marks.trimmed().toDouble(&ok);
    // Marks that do not parse count as 1. A number that does parse is taken as typed, with no
    // range check here.
    question.marks = ok ? marks : 1;
    // Options are carried over for multiple choice alone, so text left in those fields under
    // another question type does not reach the question.
    if (input.questionType == QLatin1String("multiple_choice")) {
        QStringList options;
        for (const QString& option : input.options) {
            // Blank fields are dropped and later ones move up: with A, C and D filled in, the
            // question gets three options and the typed C becomes the second.
            if (!option.trimmed().isEmpty())
                options.append(option);
        }
        question.options = options;
    }
    question.correctAnswer = input.correctAnswer;
    question.explanation = input.guidance;
    question.cognitiveLevel = input.cognitiveLevel;
    return question;
}

ExamQuestion bankQuestion(const QString& paperId, const std::optional<QString>& firstSectionId,
                          int sequenceNo, const QJsonObject& bankRow) {
    ExamQuestion question;
    question.paperId = paperId;
    question.sectionId = firstSectionId;
    question.sequenceNo = sequenceNo;
    question.questionText = textOf(bankRow.value(QStringLiteral("question_text")));
    question.questionType = optionalTextOf(bankRow, QStringLiteral("question_type"))
                                .value_or(QStringLiteral("short_answer"));
    const QJsonValue marks = bankRow.value(QStringLiteral("marks"));
    // Missing or null marks count as 1, the same default as for a typed question, while a stored 0
    // stays 0.
    question.marks = marks.isUndefined() || marks.isNull() ? 1 : numberOf(marks);
    // Options are set only from an array; otherwise the field keeps the initial value ExamQuestion
    // gives it.
    if (bankRow.value(QStringLiteral("options")).isArray())
        question.options = textsOf(bankRow.value(QStringLiteral("options")));
    question.correctAnswer = textOf(bankRow.value(QStringLiteral("correct_answer")));
    question.explanation = textOf(bankRow.value(QStringLiteral("explanation")));
    // The curriculum fields stay optional, so one the bank row lacks is passed on as absent and
    // not as an empty text.
    question.curriculumFrameworkId =
        optionalTextOf(bankRow, QStringLiteral("curriculum_framework_id"));
    question.strand = optionalTextOf(bankRow, QStringLiteral("strand"));
    question.subStrand = optionalTextOf(bankRow, QStringLiteral("sub_strand"));
    question.contentStandardCode = optionalTextOf(bankRow, QStringLiteral("content_standard_code"));
    question.indicatorCode = optionalTextOf(bankRow, QStringLiteral("indicator_code"));
    question.cognitiveLevel = optionalTextOf(bankRow, QStringLiteral("cognitive_level"));
    question.coreCompetences = textsOf(bankRow.value(QStringLiteral("core_competences")));
    // Records which bank row the copy was made from.
    question.sourceQuestionId = textOf(bankRow.value(QStringLiteral("id")));
    return question;
}

} // namespace velmora::app::exams::exam_rules
