#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// What the reports overview shows of its lists and of a learner's report map, as text.
namespace velmora::app::reports::reports_overview {

// A term as its drop-down shows it: "2026/2027 · Term 2" (a missing part is left empty).
QString termLabel(const QJsonObject& term);
// A learner (an enrolment row) as its drop-down shows it: the name, empty when missing.
QString learnerLabel(const QJsonObject& enrolment);
// The learner id an enrolment row stands for, empty when missing.
QString learnerId(const QJsonObject& enrolment);

// The term to show: the chosen one while the list holds it, else the first term of a current
// year, else the first term; none without terms.
std::optional<QString> preferredTerm(const QJsonArray& terms, const std::optional<QString>& chosen);
// The learner to show: the chosen one while the list holds it, else the first row's learner;
// none when that is empty or the list is.
std::optional<QString> preferredLearner(const QJsonArray& learners,
                                        const std::optional<QString>& chosen);

// The learner's figures as chips: "Subjects: 3", "Approved: 2", "Pending: 1", "Average: 52.7",
// "Position: 2", "Attendance: 54/60".
QStringList chips(const QJsonObject& report);

// One subject of the report as its line shows it.
struct SubjectLine {
    QString name;   // "Subject" when missing
    QString status; // "pending" when missing
    QString result; // the total and the grade: "82 · 1", "- · -"
};
QList<SubjectLine> subjectLines(const QJsonObject& report);

} // namespace velmora::app::reports::reports_overview
