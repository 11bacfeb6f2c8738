#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// What the notifications page shows of the rows it read, computed without drawing.
namespace velmora::app::notifications {

// The notifications not read yet.
int unreadCount(const QJsonArray& notifications);
// "1 unread notification", "2 unread notifications", or "You are all caught up.".
QString unreadLine(int unread);

// The kind that picks a notification's icon: success, review, announcement or warning; any other
// value, or none, is info.
QString kindOf(const QJsonObject& notification);
QString titleOf(const QJsonObject& notification);

// A creation time in local time, "5/3/2026 · 2:07 PM"; none when the row's time does not read.
std::optional<QString> dateLabel(const QJsonObject& notification);
QString dateLabel(const QDateTime& localTime);

// The school updates card lists the newest of the notices, which arrive oldest first.
inline constexpr int shownSchoolUpdates = 10;
QJsonArray newestUpdates(const QJsonArray& notices);

} // namespace velmora::app::notifications
