/*
 * Turns the rows the attendance page has read into its choices and figures, without keeping state.
 * The pick functions share one pattern: an earlier choice stays while a row still carries its id,
 * otherwise a fallback is taken from the row order, so callers must pass rows already sorted. The
 * status map from dayStatuses is the input that dayCounts tallies.
 */
#include "app/core/attendance/attendance_rules.h"

#include "app/core/common/row_values.h"

#include <QJsonObject>

namespace velmora::app::attendance {

namespace {

bool offers(const QJsonArray& rows, const QString& id) {
    // Without this, an empty choice would count as offered by a row whose id reads as empty text.
    if (id.isEmpty())
        return false;
    for (const QJsonValue& row : rows) {
        if (textOf(row.toObject().value(QStringLiteral("id"))) == id)
            return true;
    }
    return false;
}

QString firstIdWhere(const QJsonArray& rows, const auto& wanted) {
    for (const QJsonValue& row : rows) {
        if (wanted(row.toObject()))
            return textOf(row.toObject().value(QStringLiteral("id")));
    }
    // When no row is wanted the first one still wins, so the result is empty only for no rows or a
    // row with an empty id.
    return rows.isEmpty() ? QString() : textOf(rows.first().toObject().value(QStringLiteral("id")));
}

} // namespace

QString pickClass(const QJsonArray& classes, const QString& chosen) {
    if (offers(classes, chosen))
        return chosen;
    return firstIdWhere(classes, [](const QJsonObject& row) {
        // A row without `active` passes, since a missing value is not equal to false.
        return row.value(QStringLiteral("active")) != QJsonValue(false);
    });
}

QString pickYear(const QJsonArray& years, const QString& chosen) {
    if (offers(years, chosen))
        return chosen;
    return firstIdWhere(years, [](const QJsonObject& row) {
        return row.value(QStringLiteral("is_current")) == QJsonValue(true);
    });
}

QString pickTerm(const QJsonArray& terms, const QString& chosen) {
    if (offers(terms, chosen))
        return chosen;
    return firstIdWhere(terms, [](const QJsonObject&) { return true; });
}

QJsonArray classesTaught(const QJsonArray& classes, const QSet<QString>& taughtClassIds) {
    QJsonArray kept;
    for (const QJsonValue& row : classes) {
        if (taughtClassIds.contains(textOf(row.toObject().value(QStringLiteral("id")))))
            kept.append(row);
    }
    return kept;
}

bool canMark(bool isAdmin, const QSet<Scope>& scopes, const QString& classId,
             const QString& yearId) {
    // Both ids must match: a scope of class c1 in year y1 gives no right to c1 in y2.
    return isAdmin || scopes.contains(Scope{classId, yearId});
}

QHash<QString, QString> dayStatuses(const QJsonArray& dayRows) {
    QHash<QString, QString> statusOf;
    for (const QJsonValue& value : dayRows) {
        const QJsonObject row = value.toObject();
        const QJsonValue status = row.value(QStringLiteral("status"));
        // Should a learner occur twice, the later row's status replaces the earlier one.
        statusOf.insert(textOf(row.value(QStringLiteral("student_id"))),
                        status.isString() ? status.toString() : QStringLiteral("present"));
    }
    return statusOf;
}

DayCounts dayCounts(const QHash<QString, QString>& statuses, int learners) {
    DayCounts counts;
    // Counts every entry, also one with a status outside the three below: present, late and
    // "other" among 5 learners give marked 3, present 1, late 1, absent 0.
    counts.marked = int(statuses.size());
    counts.learners = learners;
    for (const QString& status : statuses) {
        if (status == QLatin1String("present"))
            ++counts.present;
        else if (status == QLatin1String("late"))
            ++counts.late;
        else if (status == QLatin1String("absent"))
            ++counts.absent;
    }
    return counts;
}

QString shortDateText(const QDate& day) {
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

} // namespace velmora::app::attendance
