#pragma once

#include "app/core/exams/exam_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// The rules of building a paper that the examinations page and the printed paper share: how mark
// values read, how new sections and questions are numbered, when a paper is open for editing,
// and the question rows made from the add-question dialog and from the question bank.
namespace velmora::app::exams::exam_rules {

struct Choice {
    QString value;
    QString label;
};

// The question types the page offers, stored value and label.
const QList<Choice>& questionTypes();
// The cognitive demands, stored and shown as they are.
const QStringList& cognitiveLevels();

// A mark value: whole numbers without decimals (5 and 5.0 read 5), others rounded to one decimal
// place, halves up (7.75 reads 7.8).
QString markFigure(double value);
// An absent value reads "0".
QString markFigure(const QJsonValue& value);
// "[1 mark]" reads "1 mark", every other figure takes "marks".
QString marksLabel(const QJsonValue& value);

// One more than the highest `sequence_no` of the rows (a missing one counts 0): 1 for none.
// Questions are numbered across the paper and never renumbered, so after a removal the next
// number is still one no question has.
int nextSequenceNumber(const QJsonArray& rows);
// "Section A" for the first section, "Section B" for the second, and so on.
QString suggestedSectionTitle(int sectionCount);

// A paper's status; a missing one counts as "draft".
QString statusOf(const QJsonObject& paper);
// Open for editing: "draft" or "review".
bool isOpenForEditing(const QJsonObject& paper);
double declaredTotal(const QJsonObject& paper);
double questionMarks(const QJsonArray& questions);

// What the create-paper dialog gives: whole minutes (90 when the text is not one) and a total
// (70 when the text is not a number).
int durationMinutesOf(const QString& text);
double totalMarksOf(const QString& text);
// Why a duration or a total as read above cannot make a paper (the backend keeps 1 to 1440
// minutes and more than 0 up to 10000 marks); empty when it can.
QString durationRefusal(const QString& durationText);
QString totalMarksRefusal(const QString& totalText);
// The name of the print job: the paper's code, else its title, else "Examination Paper".
QString printJobName(const QJsonObject& paper);

// The add-question dialog's fields as typed.
struct ManualQuestionInput {
    QString sectionId;
    QString questionText;
    QString questionType;
    QString marks;
    QString cognitiveLevel;
    std::array<QString, 4> options; // A to D
    QString correctAnswer;
    QString guidance;
};

ExamQuestion manualQuestion(const QString& paperId, int sequenceNo,
                            const ManualQuestionInput& input);
// A copy of an approved bank question for the paper, in firstSectionId (none without sections).
ExamQuestion bankQuestion(const QString& paperId, const std::optional<QString>& firstSectionId,
                          int sequenceNo, const QJsonObject& bankRow);

} // namespace velmora::app::exams::exam_rules
