#pragma once

#include "app/core/common/my_school.h"
#include "app/core/common/shared_client.h"
#include "app/core/learners/student_photo_service.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::backend {
class BackendClient;
}
namespace velmora::ui {
struct PickedImage;
}

namespace velmora::app::school {

// One subject taught in one class, as the bulk replacement of a teacher's assignments takes it.
struct TeachingAssignmentItem {
    QString classId;
    QString subjectId;
};

// The learner fields the register writes.
struct StudentDetails {
    QString studentCode; // blank: the server makes one on insert, the stored one stays on update
    std::optional<QDate> dateOfBirth;
    QString gender;
    QString fullName;
    QString nameOrder; // "surname_first" or "unknown"
    QString status;
};

// The shared data service of the school workspace: academic structure, teachers and their
// assignments, learners and enrolments. Stateless; each call finds the caller's school afresh
// (MySchool). Its own refusals are FormatErrors; backend failures pass through.
class SchoolService {
public:
    explicit SchoolService(backend::BackendClient& client = sharedClient());

    // Staff profile and school.
    QCoro::Task<std::optional<QJsonObject>> profile();
    QCoro::Task<QString> schoolId();
    QCoro::Task<bool> isAdmin();

    // Academic years (all of them, latest name first).
    QCoro::Task<QJsonArray> currentYears();

    // Classes.
    QCoro::Task<QJsonArray> classes(bool includeArchived = false);
    QCoro::Task<QMap<QString, int>> classSubjectCounts();
    QCoro::Task<void> addClass(int level, QString name);
    QCoro::Task<void> updateClass(QString classId, int level, QString name);
    QCoro::Task<void> setClassActive(QString classId, bool active);
    QCoro::Task<QMap<QString, int>> classUsage(QString classId);
    QCoro::Task<void> deleteClass(QString classId);

    // Subjects.
    QCoro::Task<QJsonArray> subjects(bool includeArchived = false);
    QCoro::Task<void> addSubject(QString code, QString name, QString phase);
    QCoro::Task<void> updateSubject(QString code, QString subjectId, QString name, QString phase);
    QCoro::Task<void> setSubjectActive(QString subjectId, bool active);
    QCoro::Task<void> deleteSubject(QString subjectId);

    // Subjects offered in a class.
    QCoro::Task<QJsonArray> classSubjects(QString classId);
    QCoro::Task<void> addSubjectToClass(QString classId, QString subjectId);
    QCoro::Task<void> removeSubjectFromClass(QString classSubjectId);

    // Class teacher.
    QCoro::Task<std::optional<QJsonObject>> classTeacherAssignment(QString classId,
                                                                   QString academicYearId);
    QCoro::Task<void> assignClassTeacher(bool mayRegister, QString classId,
                                         std::optional<QString> teacherUserId,
                                         QString academicYearId);

    QCoro::Task<QJsonObject> setupStandardAcademicStructure();

    // Teachers, invitations and teaching assignments.
    QCoro::Task<QJsonArray> teachers();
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
    QCoro::Task<void> removeTeacher(QString teacherUserId);
    QCoro::Task<QList<QJsonObject>> invitations();
    QCoro::Task<QJsonObject> addTeacher(QString email, QString fullName, QString role);
    QCoro::Task<void> deletePendingInvitation(QString invitationId);

    // Learners and enrolments.
    QCoro::Task<QJsonArray> students();
    QCoro::Task<QString> addStudent(StudentDetails details);
    QCoro::Task<void> updateStudent(QString studentId, StudentDetails details,
                                    std::optional<QString> photoPath);
    QCoro::Task<void> deleteStudent(QString studentId);
    QCoro::Task<QJsonArray> enrolments(QString academicYearId);
    QCoro::Task<void> enrolStudent(QString classId, QString studentId, QString academicYearId);
    QCoro::Task<void> removeEnrolment(QString enrolmentId);
    QCoro::Task<QString> uploadStudentPhoto(ui::PickedImage file, QString studentId);
    QCoro::Task<void> deleteStudentPhoto(std::optional<QString> photoPath);
    QCoro::Task<std::optional<QString>> studentPhotoUrl(std::optional<QString> photoPath);

    // The request fields of the invitation function's "create" action.
    static QJsonObject invitationCreateRequest(const QString& email, const QString& fullName,
                                               const QString& role);

private:
    QCoro::Task<std::optional<QJsonObject>> findClassNamed(MySchool school, QString name,
                                                           QString columns, QString excludeId);
    QCoro::Task<QJsonObject> invokeInvitations(QJsonObject request);

    backend::BackendClient& m_client;
    learners::StudentPhotoService m_photos;
};

} // namespace velmora::app::school
