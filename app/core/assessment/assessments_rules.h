#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// What the assessment periods page, its term preparation and its blueprints decide from rows.
namespace velmora::app::assessment::assessments_rules {

// A joined row's `name`, else its `full_name`; empty for anything that is not a row.
QString nameOf(const QJsonValue& value);
// The period's class level as a whole number (a fraction dropped); 0 without a class or level.
int classLevel(const QJsonObject& period);
// "Key Phase 2 · B2–B3" below 4, "Key Phase 3 · B4–B6" from 4 to 6, "Key Phase 4 · B7–B9" above.
QString keyPhase(int level);
// "Common Core Programme (CCP)" from level 7, else "Standards-Based Curriculum (SBC)".
QString curriculum(int level);
// The explanation beside a period's status.
QString statusExplanation(const QString& status);

// The academic year of the period's term; empty without one.
QString periodYear(const QJsonObject& period);
// The periods of a teaching scope (class, subject and year) among the assignments, in order.
QJsonArray periodsInScopes(const QJsonArray& periods, const QJsonArray& assignments);
// The periods of the year, in order; every period without a year chosen.
QJsonArray periodsOfYear(const QJsonArray& periods, const std::optional<QString>& year);
int countWithStatus(const QJsonArray& periods, const QString& status);
// The year kept after a load: the previous one while it exists, else the current year, else the
// first; none without years.
std::optional<QString> settledYear(const QJsonArray& years, const std::optional<QString>& previous);
// The scheme a new period starts on: the first whose name holds "30/70", else the first.
std::optional<QString> preferredScheme(const QJsonArray& schemes);

// A count from a backend reply as the reply gives it.
QString countText(const QJsonValue& value);
// The question before a term is prepared, from the preview reply.
QString previewQuestion(const QJsonObject& preview);
// The message after a term was prepared, from the run reply.
QString preparedMessage(const QJsonObject& run);

// A choice of a drop-down: what it shows and what is stored.
struct Choice {
    QString shown;
    QString stored;
};
const QList<Choice>& purposes();
const QList<Choice>& modes();
const QList<Choice>& cognitiveDemands();
const QList<Choice>& itemTypes();

// The values a blueprint dialog starts with: from the stored blueprint, or the defaults.
struct BlueprintStart {
    QString purpose;
    QString mode;
    QString duration;
    QString totalMarks;
    QString curriculumVersion;
    QString teacherNotes;
    QJsonArray rows;
};
BlueprintStart blueprintStart(const std::optional<QJsonObject>& blueprint);

// A coverage row's heading: its standard and indicator codes, each "No … code" when missing.
QString coverageHeading(const QJsonObject& row);
// Its strand, sub-strand, item type, cognitive demand and marks, then " mark(s)".
QString coverageLine(const QJsonObject& row);
// Its competence codes, each once, in their order.
QStringList competenceCodes(const QJsonObject& row);
// A number typed into a field: none unless it is a finite number.
std::optional<double> typedNumber(const QString& text);
// A whole number of minutes typed into a field: none unless it is one.
std::optional<int> typedWholeNumber(const QString& text);

} // namespace velmora::app::assessment::assessments_rules
