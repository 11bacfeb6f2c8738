#pragma once

#include "app/core/common/my_school.h"
#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::school {

// The school's academic structure: years, classes, the subjects each class offers, class
// teachers and the standard structure. Stateless; each call finds the caller's school afresh
// (MySchool). Its own refusals are FormatErrors; backend failures pass through.
class ClassesService {
public:
    explicit ClassesService(backend::BackendClient& client = sharedClient());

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

    // Subjects offered in a class.
    QCoro::Task<QJsonArray> classSubjects(QString classId);
    // The same rows of every class of the school in one read, by class id.
    QCoro::Task<QHash<QString, QJsonArray>> classSubjectsByClass();
    QCoro::Task<void> addSubjectToClass(QString classId, QString subjectId);
    QCoro::Task<void> removeSubjectFromClass(QString classSubjectId);

    // Class teacher.
    QCoro::Task<std::optional<QJsonObject>> classTeacherAssignment(QString classId,
                                                                   QString academicYearId);
    QCoro::Task<void> assignClassTeacher(bool mayRegister, QString classId,
                                         std::optional<QString> teacherUserId,
                                         QString academicYearId);

    QCoro::Task<QJsonObject> setupStandardAcademicStructure();

private:
    QCoro::Task<std::optional<QJsonObject>> findClassNamed(MySchool school, QString name,
                                                           QString columns, QString excludeId);

    backend::BackendClient& m_client;
};

} // namespace velmora::app::school
