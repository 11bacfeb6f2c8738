#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace velmora::app::reports::report_card_rules {

// What the report card page works out from the rows it reads, without drawing anything.

// Every report map is fetched in groups of at most this many learners.
inline constexpr int batchSize = 100;

// The term that contains today, by calendar date (start <= today <= end, so the last day counts),
// among terms whose start and end both read as dates; else the first term; empty without terms.
QString currentTermId(const QJsonArray& terms, const QDate& today);
// "2026/2027 · Term 1": the academic year's name and the term's name.
QString termLabel(const QJsonObject& term);
// "Ama Mensah · Basic 7": an enrolment row's learner and class.
QString learnerLabel(const QJsonObject& enrolment);

// A report is ready once every subject's result is approved; a missing summary is not ready.
bool isReady(const QJsonObject& report);
bool isPublished(const QJsonObject& report);
// The readiness banner's sentence for the report's summary.
QString readinessText(const QJsonObject& report);
// "Published 19 Dec 2026, 9:30 AM" in local time, or the stored text when it is not a time.
QString publishedLine(const QJsonValue& publishedAt);
// "Approved", "Pending", "Not created", another status as it is, "-" without one.
QString statusText(const QJsonValue& status);

// The classes of an enrolment list as (id, name), in the order they first appear; a later row of
// the same class names it again.
QList<std::pair<QString, QString>> classesOf(const QJsonArray& enrolments);
// The learner ids of one class, in list order.
QStringList learnerIdsOf(const QJsonArray& enrolments, const QString& classId);
// "Preparing learners 101–200 of 250…" for the group that starts at offset.
QString batchProgress(int offset, int count);

} // namespace velmora::app::reports::report_card_rules
