/*
 * Turns notification rows into the texts and counts a page shows, without reading the backend or
 * keeping state. Rows are read leniently: a missing or odd field leads to a fallback label or no
 * date instead of an error. The row form of dateLabel parses the time and converts it to local
 * time, then hands it to the other form for the wording.
 */
#include "app/core/notifications/notification_rules.h"

#include "app/core/common/row_values.h"

namespace velmora::app::notifications {

int unreadCount(const QJsonArray& notifications) {
    int unread = 0;
    // A value that is not an object reads as an empty one, so it has no read_at and counts as
    // unread.
    for (const QJsonValue& value : notifications)
        if (value.toObject().value(QStringLiteral("read_at")).isNull() ||
            value.toObject().value(QStringLiteral("read_at")).isUndefined())
            ++unread;
    return unread;
}

QString unreadLine(int unread) {
    if (unread == 0)
        return QStringLiteral("You are all caught up.");
    return QString::number(unread) + QStringLiteral(" unread notification") +
           (unread == 1 ? QString() : QStringLiteral("s"));
}

QString kindOf(const QJsonObject& notification) {
    const QString kind = textOf(notification.value(QStringLiteral("kind")));
    for (const char* known : {"success", "review", "announcement", "warning"})
        if (kind == QLatin1String(known))
            return kind;
    return QStringLiteral("info");
}

QString titleOf(const QJsonObject& notification) {
    const QString title = textOf(notification.value(QStringLiteral("title")));
    return title.isEmpty() ? QStringLiteral("Notification") : title;
}

std::optional<QString> dateLabel(const QJsonObject& notification) {
    const QDateTime created = QDateTime::fromString(
        textOf(notification.value(QStringLiteral("created_at"))), Qt::ISODateWithMs);
    if (!created.isValid())
        return std::nullopt;
    return dateLabel(created.toLocalTime());
}

QString dateLabel(const QDateTime& localTime) {
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    // Midnight and noon leave 0 after the division and must show 12: 0:05 reads 12:05 AM, while
    // 14:07 reads 2:07 PM.
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1/%2/%3 \u00b7 %4:%5 %6")
        .arg(date.day())
        .arg(date.month())
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(hour)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QJsonArray newestUpdates(const QJsonArray& notices) {
    QJsonArray newest;
    // Walks back from the end, which turns oldest first into newest first: of 12 notices it takes
    // indexes 11 down to 2. An empty list starts at -1 and yields nothing.
    for (qsizetype index = notices.size() - 1; index >= 0 && newest.size() < shownSchoolUpdates;
         --index)
        newest.append(notices.at(index));
    return newest;
}

} // namespace velmora::app::notifications
