#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The rules of mark entry that do not depend on a page: what kind a component is, which texts
// are valid marks, how numbers are written, and the weighted preview with its grade band.
namespace velmora::app::assessment::mark_rules {

// A backend number: a number as it is, a text parsed as a number, anything else 0.
double numberOf(const QJsonValue& value);
// The text of a row's member, empty unless it is a text.
QString textOf(const QJsonObject& row, const QString& key);

// Kinds and names of a component, from its `name`.
bool isClassComponent(const QJsonObject& component);
bool isExamComponent(const QJsonObject& component);
QString componentTitle(const QJsonObject& component);
// `max_score` and `weight_percent`, 0 when missing.
double componentMaximum(const QJsonObject& component);
double componentWeight(const QJsonObject& component);
// The unit shown after a mark cell: "/30" for a class component, "/70" for another component
// named as an examination, none otherwise (the component's maximum does not change it).
QString cellSuffix(const QJsonObject& component);

// The trimmed text as a number, or none when it is not one (empty text included). Infinite and
// NaN values parse; isValidMark refuses them.
std::optional<double> parseMark(const QString& text);
// A number from 0 to maximum (inclusive), finite.
bool isValidMark(const QString& text, double maximum);

// A decimal in its shortest form with at least one digit after the point: 20.0, 12.5.
QString decimalText(double value);
// A number as plain text: 30, 12.5; empty for null.
QString plainNumber(const QJsonValue& value);
// A stored mark as a cell shows it before it is edited: whole numbers as digits, others with
// exactly two decimals.
QString formatScore(double value);

// The class phase of a level: "SBC · Key Phase 2" below 4, "SBC · Key Phase 3" from 4 to 6,
// "CCP · Key Phase 4" from 7; empty without a level.
QString phaseLabel(const QJsonValue& level);

// One component of a learner's total: the raw mark against its maximum and weight.
struct WeightedMark {
    double raw = 0;
    double maximum = 0;
    double weight = 0;
};

// The weighted total out of 100 in hundredths, computed as the backend computes the stored
// total: each raw × weight ÷ maximum as exact decimals (the division rounded to the backend's
// scale), summed, then rounded once to two decimals half away from zero.
qint64 weightedTotalHundredths(const QList<WeightedMark>& marks);
// The total as the grid shows it: one decimal where that is exact ("80.0", "49.5"), else both
// decimals as stored ("49.99"), never rounded to a figure of another grade.
QString totalText(qint64 hundredths);
// "Grade 1" (90 and above) to "Grade 9" (below 35); each bound inclusive.
QString gradeBand(qint64 hundredths);

} // namespace velmora::app::assessment::mark_rules
