#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// What the staff dashboard shows, computed from its rows without drawing.
namespace velmora::app::dashboard::dashboard_rules {

inline const QString totalsFailed =
    QStringLiteral("Some dashboard totals could not load. Pull down to refresh or contact your "
                   "administrator.");
inline const QString loadFailedLead =
    QStringLiteral("The dashboard could not load. Refresh and try again. ");

// A school administrator or a platform administrator.
bool isAdmin(const QString& role);
// A teacher or a class teacher.
bool isTeacher(const QString& role);

// What the set-up checks are made of.
struct SetupFacts {
    bool yearFound = false;
    int datedTerms = 0; // terms of the current year with both dates
    qint64 classes = 0;
    qint64 subjects = 0;
    qint64 teachers = 0;
    qint64 students = 0;
    qint64 assignments = 0; // of the current year
    qint64 periods = 0;     // of the current year's terms
};
// The set-up status map of the eight checks the dashboard decides (keys year, terms, classes,
// subjects, teachers, students, assignments, assessments); "first_report" is not among them.
QVariantMap setupStatus(const SetupFacts& facts);

// How many different non-empty values rows hold under key.
int distinctCount(const QJsonArray& rows, const QString& key);

// "1 assignment", "12 assignments", or the sentence for none.
QString assignmentsSubtitle(qsizetype count);
// An assignment row's class name, "Class" without one.
QString assignmentClass(const QJsonObject& assignment);
// "Mathematics · 2026/2027": the subject ("Subject" without one) and the year's name.
QString assignmentDetail(const QJsonObject& assignment);

// The school's district and region joined by " · ", leaving out empty ones.
QString districtLine(const QJsonObject& school);
// The school row's field as trimmed text, empty when missing.
QString schoolField(const QJsonObject& school, const QString& key);

} // namespace velmora::app::dashboard::dashboard_rules
