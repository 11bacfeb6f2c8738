#pragma once

#include "app/core/common/my_school.h"
#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}
namespace velmora::ui {
struct PickedImage;
}

namespace velmora::app::learners {

// What an administrator enters for one admission application, as typed: the service trims the
// texts and lower-cases the e-mail.
struct AdmissionDetails {
    QString academicYearId; // sent on create only: an application never changes its year
    QString fullName;
    QString gender; // "Male", "Female"; empty for none
    std::optional<QDate> dateOfBirth;
    QString previousSchool;
    QString requestedClassId; // empty for none
    QString guardianName;
    QString guardianPhone;
    QString guardianEmail;
    QString guardianRelationship;
    QString address;
    QString notes;
};

// Admission applications of the caller's school: the years and classes they are made for, the
// list, create and edit, status changes and acceptance (the backend makes the learner), and the
// applicant photos in the bucket "admission-photos", copied to the learner photos on acceptance.
// Stateless; each call finds the caller's school afresh. Its own refusals are FormatErrors.
class AdmissionsService {
public:
    explicit AdmissionsService(backend::BackendClient& client = sharedClient());

    QCoro::Task<QJsonArray> years();
    QCoro::Task<QJsonArray> classes();
    // Newest first, with the year and the requested class embedded; every year when none is given.
    QCoro::Task<QJsonArray> applications(QString academicYearId = {});

    // Answers the new application's id.
    QCoro::Task<QString> createApplication(AdmissionDetails details,
                                           std::optional<QString> photoPath = std::nullopt);
    // Writes every field but the year; a null photo path clears the photo.
    QCoro::Task<void> updateApplication(QString applicationId, AdmissionDetails details,
                                        std::optional<QString> photoPath);
    QCoro::Task<void> changeStatus(QString applicationId, QString status);
    // The backend's reply: `student_id` and `photo_path`.
    QCoro::Task<QJsonObject> acceptApplication(QString applicationId);

    // Stores the applicant photo under "<school>/<application>/<ms>.<ext>"; answers the path.
    QCoro::Task<QString> uploadPhoto(QString applicationId, ui::PickedImage file);
    // Copies the applicant photo into the learner photos, points the learner at the copy and
    // removes the applicant photo (a failed removal is ignored).
    QCoro::Task<void> attachAdmissionPhotoToStudent(QString photoPath, QString studentId);

    static inline const QString photoBucket = QStringLiteral("admission-photos");

private:
    // The caller's school; refuses a caller who is not signed in.
    QCoro::Task<MySchool> mySchool();
    backend::BackendClient& m_client;
};

} // namespace velmora::app::learners
