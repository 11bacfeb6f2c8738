#include "app/core/app/notice_poll.h"

#include "app/core/common/row_values.h"

#include <QJsonObject>
#include <QSet>

namespace velmora::app::app::notice_poll {

namespace {

Notice noticeOf(const QJsonObject& row) {
    Notice notice;
    notice.id = textOf(row.value(QStringLiteral("id")));
    notice.lessonReminder = row.value(QStringLiteral("type")).toString() == lessonReminderPayload;
    notice.lessonKey = textOf(row.value(QStringLiteral("lesson_key")));
    return notice;
}

} // namespace

Outcome afterReply(const std::optional<QString>& cursor, const QStringList& seen,
                   const QJsonArray& rows) {
    Outcome outcome;
    const QSet<QString> seenBefore(seen.cbegin(), seen.cend());
    QSet<QString> added;
    QStringList fresh;
    for (const QJsonValue& value : rows) {
        const Notice notice = noticeOf(value.toObject());
        if (seenBefore.contains(notice.id) || added.contains(notice.id))
            continue;
        added.insert(notice.id);
        fresh.prepend(notice.id);
        if (cursor)
            outcome.show.append(notice);
    }
    outcome.seen = fresh + seen;
    if (outcome.seen.size() > seenLimit)
        outcome.seen.resize(seenLimit);
    if (!rows.isEmpty())
        outcome.cursor = textOf(rows.last().toObject().value(QStringLiteral("available_at")));
    else if (!cursor)
        outcome.cursor = epochCursor;
    return outcome;
}

QString titleOf(const Notice& notice) {
    return notice.lessonReminder ? QStringLiteral("Velmora lesson reminder")
                                 : QStringLiteral("Velmora school update");
}

QString bodyOf(const Notice& notice) {
    return notice.lessonReminder
               ? QStringLiteral("You have an upcoming lesson. Open Velmora to view your timetable.")
               : QStringLiteral("Your school has published an update. Open Velmora to view it.");
}

QString payloadOf(const Notice& notice) {
    return notice.lessonReminder ? lessonReminderPayload : schoolUpdatePayload;
}

int numberOf(const QString& noticeId) {
    // FNV-1a over the UTF-16 code units: the same on every run and every machine.
    quint32 hash = 2166136261u;
    for (const QChar unit : noticeId) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return int(hash & 0x3FFFFFFFu);
}

} // namespace velmora::app::app::notice_poll
