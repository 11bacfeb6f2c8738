#pragma once

#include "app/core/common/shared_client.h"
#include "app/core/learners/student_photo_service.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velmora::backend {
class BackendClient;
}
namespace velmora::ui {
struct PickedImage;
}

namespace velmora::app::learners {

// The learner fields the register writes.
struct StudentDetails {
    QString studentCode; // blank: the server makes one on insert, the stored one stays on update
    std::optional<QDate> dateOfBirth;
    QString gender;
    QString fullName;
    QString nameOrder; // "surname_first" or "unknown"
    QString status;
};

// One save of the learner editor: the learner's fields, a new photo or the removal of the stored
// one, and the learner's class in a year.
struct LearnerSave {
    QString learnerId; // empty: a new learner
    StudentDetails details;
    std::optional<QString> storedPhoto;
    bool removeStoredPhoto = false;
    std::shared_ptr<const ui::PickedImage> newPhoto; // none: the photo stays as it is
    QString classId;                                 // with yearId: the class of that year
    QString yearId;
};

// What a learner save has stored so far: a retry after a failure goes on from here.
struct LearnerSaved {
    QString learnerId;
    std::optional<QString> photoPath; // set once a new photo is stored and named by the row
};

// The school's learners with whether the caller is an administrator, who may change them.
struct LearnerList {
    bool callerIsAdmin = false;
    QJsonArray learners;
};

// The school's learners, their photos and their enrolments. Stateless; each call finds the
// caller's school afresh (MySchool). Its own refusals are FormatErrors; backend failures pass
// through.
class LearnersService {
public:
    explicit LearnersService(backend::BackendClient& client = sharedClient());

    QCoro::Task<QJsonArray> students();
    // The learners as the register and its editor read them, with the caller's rights, in one
    // round trip: only the columns they show and edit (registerColumns), so that a school of
    // 20,000 learners keeps no more of each row than it uses.
    QCoro::Task<LearnerList> studentsWithRights();
    static QString registerColumns() {
        return QStringLiteral(
            "id,student_code,name_order,full_name,gender,date_of_birth,photo_url,status");
    }
    QCoro::Task<QString> addStudent(StudentDetails details);
    QCoro::Task<void> updateStudent(QString studentId, StudentDetails details,
                                    std::optional<QString> photoPath);
    QCoro::Task<void> deleteStudent(QString studentId);
    // The learner editor's save as one call: the row, the photo (stored, named by the row, the old
    // one removed) and the enrolment. stored hears each step that is kept, also when a later one
    // fails.
    QCoro::Task<void> saveLearner(LearnerSave save,
                                  std::function<void(const LearnerSaved&)> stored);

    // Enrolments.
    QCoro::Task<QJsonArray> enrolments(QString academicYearId);
    // The enrolments of the year as the register reads them: `id`, `student_id` and `class_id`
    // alone, newest first.
    QCoro::Task<QJsonArray> classesOfLearners(QString academicYearId);
    QCoro::Task<void> enrolStudent(QString classId, QString studentId, QString academicYearId);
    QCoro::Task<void> removeEnrolment(QString enrolmentId);

    // Photos.
    QCoro::Task<QString> uploadStudentPhoto(ui::PickedImage file, QString studentId);
    QCoro::Task<void> deleteStudentPhoto(std::optional<QString> photoPath);
    QCoro::Task<std::optional<QString>> studentPhotoUrl(std::optional<QString> photoPath);

private:
    backend::BackendClient& m_client;
    StudentPhotoService m_photos;
};

} // namespace velmora::app::learners
