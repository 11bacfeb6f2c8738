#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::staff {

// One subject taught in one class, as the bulk replacement of a teacher's assignments takes it.
struct TeachingAssignmentItem {
    QString classId;
    QString subjectId;
};

// The school's teachers, their teaching assignments and the invitations that bring new ones in.
// Stateless; each call finds the caller's school afresh (MySchool). Its own refusals are
// FormatErrors; backend failures pass through.
class TeachersService {
public:
    explicit TeachersService(backend::BackendClient& client = sharedClient());

    QCoro::Task<QJsonArray> teachers();
    QCoro::Task<void> removeTeacher(QString teacherUserId);

    // Teaching assignments.
    QCoro::Task<QJsonArray> assignments();
    QCoro::Task<void> addAssignment(QString classId, QString subjectId, QString teacherUserId,
                                    QString academicYearId);
    QCoro::Task<void> deleteAssignment(QString assignmentId);
    QCoro::Task<void> replaceAssignments(QList<TeachingAssignmentItem> items, QString teacherUserId,
                                         QString academicYearId);
    // Adds and removes some of one teacher's pairs for a year in one transaction: every change
    // is saved, or none.
    QCoro::Task<void> changeAssignments(QString teacherUserId, QString academicYearId,
                                        QList<TeachingAssignmentItem> added,
                                        QStringList removedAssignmentIds);

    // Invitations.
    QCoro::Task<QList<QJsonObject>> invitations();
    QCoro::Task<QJsonObject> addTeacher(QString email, QString fullName, QString role);
    QCoro::Task<void> deletePendingInvitation(QString invitationId);

    // The request fields of the invitation function's "create" action.
    static QJsonObject invitationCreateRequest(const QString& email, const QString& fullName,
                                               const QString& role);

private:
    QCoro::Task<QJsonObject> invokeInvitations(QJsonObject request);

    backend::BackendClient& m_client;
};

} // namespace velmora::app::staff
