#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// What the term completion card shows of a term's report readiness counts.
namespace velmora::app::calendar::term_progress {

// One count of the reply: its key, the chip's label and the screen where it is worked off.
struct Count {
    QString key;
    QString label;
    QString route;
};
// The five counts in the order they are shown.
const QList<Count>& counts();

// The count under key; 0 when the reply lacks it.
double valueOf(const QJsonObject& progress, const QString& key);
// "Missing mark cells: 3".
QString chipText(const Count& count, const QJsonObject& progress);
// The first next step that applies to the counts.
QString nextStep(const QJsonObject& progress);
// Whether approved reports are ready (false when the reply lacks the count).
bool reportsReady(const QJsonObject& progress);

// "2026/2027 — Term 1": the joined year's name and the term's name.
QString termLabel(const QJsonObject& term);
// The term to show first: the first of the list (as ordered) whose dates both parse and that holds
// the local moment (its end date counts whole), else the first term, else empty.
QString initialTermId(const QJsonArray& terms, const QDateTime& now);

} // namespace velmora::app::calendar::term_progress
