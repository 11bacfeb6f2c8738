#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace velmora::app::platform_admin {

// A stored status or role key in the words the operator reads: "Active", "School
// administrator"…; "Not configured" when blank; any other key with its underscores as blanks.
QString label(const QJsonValue& value);

// A count as shown: the whole number a value holds or its text spells, else 0.
qint64 countOf(const QJsonValue& value);

// Whether the school row's platform access is exactly "suspended".
bool isSuspended(const QJsonObject& school);

// What the registry's search looks in: the school's name, code, region, district and status,
// joined by single spaces and lower-cased.
QString schoolSearchText(const QJsonObject& school);
// Whether the school passes the access filter ("all", "active" or "suspended").
bool passesAccess(const QJsonObject& school, const QString& access);

// The schools that pass the access filter ("all", "active" or "suspended") and whose name, code,
// region, district and status hold the query, whatever the case, in the server's order.
QList<QJsonObject> filteredSchools(const QJsonArray& schools, const QString& query,
                                   const QString& access);

// The school card's second line: code, district and region joined by " • ", those missing left out.
QString schoolPlace(const QJsonObject& school);

// The elements of value that are objects, in order; none when value is not an array.
QList<QJsonObject> recordsOf(const QJsonValue& value);

// An audit time: a calendar date as "5 Mar 2026", an instant as "5 Mar 2026, 14:07" in local
// time, "—" when missing or unreadable.
QString auditTime(const QJsonValue& value);

// A detail line's value: the text, or "—" when it is missing or blank.
QString detailValue(const QJsonValue& value);

} // namespace velmora::app::platform_admin
