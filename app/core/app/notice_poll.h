#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What one poll of the backend's device notices decides, computed without the backend, the
// preferences or the desktop: which notices to show, the seen list and the cursor to store.
namespace velmora::app::app::notice_poll {

// A notice row as the poll reads it: its id as text, whether it is a lesson reminder, its lesson,
// and where it stands in the reply.
struct Notice {
    QString id;
    bool lessonReminder = false;
    QString lessonKey;
    qsizetype row = 0;
};

// At most this many ids are remembered as seen, the most recently seen first.
inline constexpr int seenLimit = 300;
// The cursor stored when the first poll on a device found nothing.
inline const QString epochCursor = QStringLiteral("1970-01-01T00:00:00Z");

// What a poll stores.
struct Stored {
    QStringList seen;              // the list to store
    std::optional<QString> cursor; // the cursor to store; none leaves the stored one
};

struct Outcome {
    QList<Notice> show; // in the order the backend returned them
    Stored stored;      // once every row is handled
};

// The first poll for a user on a device (no cursor yet) shows nothing and records every notice as
// seen; a later poll shows each returned notice not seen before. Every returned id goes in front
// of the seen list, the last returned first; the cursor becomes the last row's `available_at`.
Outcome afterReply(const std::optional<QString>& cursor, const QStringList& seen,
                   const QJsonArray& rows);

// What the poll stores once the first `handled` rows are handled (shown, or seen before), so that
// a poll cut short (the application quits while it shows its notices) never shows those rows
// again: their ids in front of the seen list, and the cursor at the newest time whose rows are
// all handled (rows of the same time after them are fetched again and told apart by the list).
Stored storedAfter(const std::optional<QString>& cursor, const QStringList& seen,
                   const QJsonArray& rows, qsizetype handled);

// The desktop notification of a notice: its title, body and tap payload by kind, and a number
// that is the same for the same notice id on every run (a stable hash in the low 30 bits).
QString titleOf(const Notice& notice);
QString bodyOf(const Notice& notice);
QString payloadOf(const Notice& notice);
int numberOf(const QString& noticeId);

inline const QString lessonReminderPayload = QStringLiteral("lesson-reminder");
inline const QString schoolUpdatePayload = QStringLiteral("school-update");

} // namespace velmora::app::app::notice_poll
