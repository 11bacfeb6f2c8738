#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// How mark entry picks what to open and names it in its drop-downs.
namespace velmora::app::assessment::marks_selection {

// The first scope whose class and subject are the period's and whose academic year is the
// year of the period's term; none when no scope covers the period.
std::optional<QJsonObject> scopeOfPeriod(const QJsonArray& scopes, const QJsonObject& period);
// The period with the preferred id when given and listed; else the first open one; else the
// first; none for an empty list.
std::optional<QJsonObject> periodToOpen(const QJsonArray& periods,
                                        const std::optional<QString>& preferredId);

// A scope as "class · subject · year", a period as "term · scheme" (the `name` of each
// embedded row, blank when missing).
QString scopeLabel(const QJsonObject& scope);
QString periodLabel(const QJsonObject& period);

} // namespace velmora::app::assessment::marks_selection
