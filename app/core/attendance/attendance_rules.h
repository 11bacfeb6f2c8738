#pragma once

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QString>

// What the attendance page shows and allows, computed from the rows it has read.
namespace velmora::app::attendance {

// The three statuses a register day holds, in the order the chips show them.
inline const QStringList statusChoices{QStringLiteral("present"), QStringLiteral("late"),
                                       QStringLiteral("absent")};

// The first and last dates the date picker offers.
inline const QDate firstPickableDate{2020, 1, 1};
inline const QDate lastPickableDate{2035, 1, 1};

// A class and academic year a teacher teaches (any subject) or keeps as class teacher: the
// register the teacher may write.
struct Scope {
    QString classId;
    QString yearId;
    friend bool operator==(const Scope&, const Scope&) = default;
};
inline size_t qHash(const Scope& scope, size_t seed = 0) {
    return qHashMulti(seed, scope.classId, scope.yearId);
}

// The class kept when it is still offered; else the first class whose `active` is not false,
// else the first class, else none (empty).
QString pickClass(const QJsonArray& classes, const QString& chosen);
// The year kept when it is still offered; else the current year, else the first, else none.
QString pickYear(const QJsonArray& years, const QString& chosen);
// The term kept when it is still offered; else the first (the one that starts last), else none.
QString pickTerm(const QJsonArray& terms, const QString& chosen);

// The classes a non-administrator is offered: those of `classes` whose id is taught, in order.
QJsonArray classesTaught(const QJsonArray& classes, const QSet<QString>& taughtClassIds);

// Whether the caller may change the register of the class in the year: administrators always,
// teachers for their scopes only.
bool canMark(bool isAdmin, const QSet<Scope>& scopes, const QString& classId,
             const QString& yearId);

// The statuses of a day as the page keeps them: learner id to status, from the class's day rows;
// a row without a status reads "present".
QHash<QString, QString> dayStatuses(const QJsonArray& dayRows);

struct DayCounts {
    int marked = 0;
    int learners = 0;
    int present = 0;
    int late = 0;
    int absent = 0;
};
DayCounts dayCounts(const QHash<QString, QString>& statuses, int learners);

// The date as the date button and the register's subtitle write it: 5/3/2026.
QString shortDateText(const QDate& day);

} // namespace velmora::app::attendance
