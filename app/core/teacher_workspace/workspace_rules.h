#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// What the teacher workspace shows of its rows: the year's assignments, their labels, the saved
// resources under the chosen assignment and the selection kept across reloads.
namespace velmora::app::teacher_workspace::workspace_rules {

// "Good morning, " and the trimmed full name; "Teacher" only when there is no name at all (no
// staff profile).
QString greeting(const std::optional<QString>& fullName);

// Every assignment without a year; else those of the year, in their order.
QList<QJsonObject> visibleAssignments(const QJsonArray& assignments, const QString& yearId);
// "Basic 7 · Mathematics · 2026/2027"; a missing part leaves its place empty.
QString assignmentLabel(const QJsonObject& assignment);
// "0 assignments", "1 assignment".
QString assignmentCount(int count);

// The year chosen at load: the current one, else the first, else none; a chosen year is kept.
QString settledYear(const QString& current, const QJsonArray& years);
// The assignment chosen after a load: kept while visible, else the first visible, else none.
std::optional<QJsonObject> settledAssignment(const std::optional<QJsonObject>& current,
                                             const QList<QJsonObject>& visible);

// The resources of the assignment (resources without a class or subject belong to every one)
// whose title or content holds the search text, ignoring case and surrounding spaces.
QList<QJsonObject> filteredResources(const QJsonArray& resources,
                                     const std::optional<QJsonObject>& assignment,
                                     const QString& search);
// "lesson_plan · Basic 7 · Mathematics", with "General" and "All subjects" for missing names.
QString resourceSubtitle(const QJsonObject& resource);

} // namespace velmora::app::teacher_workspace::workspace_rules
