#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// What the teacher assignments page computes from the school's rows: its statistics, filters,
// texts, and one teacher's changes for a year from the pairs ticked in the bulk dialog.
namespace velmora::app::assignments::assignment_rules {

struct Statistics {
    int assignments = 0;
    int teachers = 0;
    int classes = 0;
    int subjects = 0;
};
// Counted over every row, filtered or not; distinct non-empty ids.
Statistics statistics(const QJsonArray& rows);

// The dropdown filters (empty = all) and the search text.
struct Filter {
    QString teacherId;
    QString classId;
    QString yearId;
    QString search;
};
bool passes(const QJsonObject& row, const Filter& filter);
QList<QJsonObject> filtered(const QJsonArray& rows, const Filter& filter);

// The joined names of a row.
QString teacherName(const QJsonObject& row);
QString className(const QJsonObject& row);
QString subjectName(const QJsonObject& row);
QString yearName(const QJsonObject& row);

// "1 assignment", "2 assignments".
QString countText(int count);
// The trimmed name's first letter in upper case, "?" for an empty name.
QString avatarLetter(const QString& name);
// "Ama Owusu will no longer be assigned Mathematics for Basic 7 in 2026/2027."
QString removalText(const QJsonObject& row);

// The id when it is among the rows' ids, else empty.
QString keptId(const QString& id, const QJsonArray& rows);
// The bulk teacher: kept when still listed, else the first teacher, else empty.
QString bulkTeacher(const QString& current, const QJsonArray& teachers);
// The bulk year: kept when still listed, else the first current year, else the first, else empty.
QString bulkYear(const QString& current, const QJsonArray& years);

// A class and subject pair's key: class id "::" subject id.
QString pairKey(const QString& classId, const QString& subjectId);
// The teacher's rows of the year by pair key, in their order.
QMap<QString, QString> existingPairs(const QJsonArray& rows, const QString& teacherId,
                                     const QString& yearId);
// The classes the dialog shows: `active` not false.
QList<QJsonObject> activeClasses(const QJsonArray& classes);
// The subjects a class offers: joined subject rows of class-subject rows whose `active` is not
// false.
QList<QJsonObject> offeredSubjects(const QJsonArray& classSubjects);

// What saving a selection changes: the rows to delete and the pairs to add.
struct Changes {
    QStringList removedIds;
    QList<std::pair<QString, QString>> added; // class id, subject id
    bool isEmpty() const { return removedIds.isEmpty() && added.isEmpty(); }
};
// Keys that do not split into exactly two ids are skipped.
Changes changes(const QMap<QString, QString>& existing, const QStringList& selected);

// "Assignments · Ama Owusu" ("Teacher" when the id is not among the teachers).
QString dialogTitle(const QString& teacherId, const QJsonArray& teachers);
// "Academic year: 2026/2027" ("Academic year" when unknown).
QString dialogYearLine(const QString& yearId, const QJsonArray& years);
// "3 assignments selected".
QString selectionText(int count);

// The page's wording of a duplicate: "That teacher assignment already exists." when the error's
// text (without a leading "Exception:") speaks of one, else none.
std::optional<QString> duplicateSentence(const QString& errorText);

} // namespace velmora::app::assignments::assignment_rules
