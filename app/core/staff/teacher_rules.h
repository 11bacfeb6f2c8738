#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

// What the teachers page and its assignments dialog show of their rows.
namespace velmora::app::staff::teacher_rules {

// An invitation's state: Accepted, else Expired (an `expires_at` before now), else Email failed
// (`email_sent` exactly false), else Pending.
enum class InvitationState { Accepted, Expired, EmailFailed, Pending };
InvitationState invitationState(const QJsonObject& invitation, const QDateTime& now);
// "Expires 05/03/2026" from `expires_at`'s own calendar date; empty when it does not parse.
QString expiresLine(const QJsonObject& invitation);

// The teacher's assignment rows in every year.
int assignmentCount(const QString& teacherId, const QJsonArray& assignments);
// The distinct subject names of them, sorted and joined with " • "; "No teaching assignments"
// without any.
QString subjectNames(const QString& teacherId, const QJsonArray& assignments);
// "1 assignment", "3 assignments".
QString assignmentBadge(int count);
// "teacher", "class teacher".
QString roleLabel(const QJsonObject& row);

// The key of one subject in one class: class id "::" subject id.
QString assignmentKey(const QString& classId, const QString& subjectId);
// Classes by level (none last), then name; subjects by name.
QList<QJsonObject> gridClasses(const QJsonArray& classes);
QList<QJsonObject> gridSubjects(const QJsonArray& subjects);
// The keys the teacher holds in the year among the given assignment rows, in their order.
QList<QString> savedKeys(const QJsonArray& assignments, const QString& teacherId,
                         const QString& yearId);
// "3 teaching assignments saved successfully."
QString savedReport(int count);

} // namespace velmora::app::staff::teacher_rules
