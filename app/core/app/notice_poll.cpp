/*
 * Decides from one backend reply what to show and what to remember, without any input or output of
 * its own. afterReply picks the notices to show and leaves the bookkeeping to storedAfter, which
 * also accepts a smaller count when only the first rows were handled. Both walk the rows in reply
 * order and treat an id as known when it is in the stored list or came earlier in the same reply,
 * so they agree on what is new.
 */
#include "app/core/app/notice_poll.h"

#include "app/core/common/row_values.h"

#include <QJsonObject>
#include <QSet>

namespace velmora::app::app::notice_poll {

namespace {

QString timeOf(const QJsonArray& rows, qsizetype index) {
    return textOf(rows.at(index).toObject().value(QStringLiteral("available_at")));
}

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
    for (qsizetype index = 0; cursor && index < rows.size(); ++index) {
        Notice notice = noticeOf(rows.at(index).toObject());
        if (seenBefore.contains(notice.id) || added.contains(notice.id))
            continue;
        added.insert(notice.id);
        // The position counts skipped rows too, so it indexes the reply and not the show list.
        notice.row = index;
        outcome.show.append(notice);
    }
    outcome.stored = storedAfter(cursor, seen, rows, rows.size());
    return outcome;
}

Stored storedAfter(const std::optional<QString>& cursor, const QStringList& seen,
                   const QJsonArray& rows, qsizetype handled) {
    Stored stored;
    const QSet<QString> seenBefore(seen.cbegin(), seen.cend());
    QSet<QString> added;
    QStringList fresh;
    for (qsizetype index = 0; index < handled; ++index) {
        const QString id = noticeOf(rows.at(index).toObject()).id;
        if (seenBefore.contains(id) || added.contains(id))
            continue;
        added.insert(id);
        // Rows a, b, c with b already seen give "c, a" in front of the old list; b keeps its old
        // place there.
        fresh.prepend(id);
    }
    stored.seen = fresh + seen;
    // Cutting from the end drops the ids seen longest ago: 2 new ones before 299 old ones make
    // 301, and the last goes.
    if (stored.seen.size() > seenLimit)
        stored.seen.resize(seenLimit);
    if (rows.isEmpty()) {
        if (!cursor)
            stored.cursor = epochCursor;
        return stored;
    }
    for (qsizetype last = handled - 1; last >= 0; --last) {
        // With times 10:00, 10:05, 10:05 and two rows handled, row 1 shares its time with the
        // unhandled row 2, so the cursor becomes 10:00; with all three handled it becomes 10:05.
        // If no row qualifies, the cursor stays none.
        if (last + 1 == rows.size() || timeOf(rows, last) != timeOf(rows, last + 1)) {
            stored.cursor = timeOf(rows, last);
            break;
        }
    }
    return stored;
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
    // The mask keeps the result between 0 and 1073741823, so the int is not negative.
    return int(hash & 0x3FFFFFFFu);
}

} // namespace velmora::app::app::notice_poll
