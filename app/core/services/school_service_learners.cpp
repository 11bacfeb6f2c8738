/*
 * Covers the learners of a school: their records, their enrolment in a class for a year, and their
 * photos. Each operation except studentPhotoUrl() first awaits schoolId() and works within that
 * school. A photo for a new learner takes three calls: addStudent() returns the id,
 * uploadStudentPhoto() needs that id, and updateStudent() then writes the path into the row, since
 * the photo methods do not change the row themselves.
 */
#include "core/services/school_service.h"
#include "core/services/service_support.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/errors.h"
#include "platform/ui/image_preparation.h"

namespace velmora::app {

namespace {

// The columns every learner write sends; the code is the caller's to add.
QJsonObject learnerColumns(const StudentDetails& details) {
    // Only the name is trimmed; the other values go out as given. A missing birth date becomes
    // null, which in an update clears a stored date.
    return QJsonObject{{QStringLiteral("name_order"), details.nameOrder},
                       {QStringLiteral("full_name"), details.fullName.trimmed()},
                       {QStringLiteral("gender"), details.gender},
                       {QStringLiteral("date_of_birth"), dayValue(details.dateOfBirth)},
                       {QStringLiteral("status"), details.status}};
}

} // namespace

QCoro::Task<QJsonArray> SchoolService::students() {
    const QString school = co_await schoolId();
    co_return co_await m_client.from(QStringLiteral("students"))
        .select()
        .eq(QStringLiteral("school_id"), school)
        .order(QStringLiteral("full_name"), false)
        .execute();
}

QCoro::Task<QString> SchoolService::addStudent(StudentDetails details) {
    const QString school = co_await schoolId();
    QJsonObject row = learnerColumns(details);
    row.insert(QStringLiteral("school_id"), school);
    const QString code = details.studentCode.trimmed();
    // A blank code is left out of the row rather than sent as empty text, which leaves the
    // column's value to the server.
    if (!code.isEmpty())
        row.insert(QStringLiteral("student_code"), code);
    // A new learner starts without a photo, because uploading one needs the id that this insert
    // creates.
    row.insert(QStringLiteral("photo_url"), QJsonValue::Null);
    const QJsonObject inserted = co_await m_client.from(QStringLiteral("students"))
                                     .insert(row)
                                     .select(QStringLiteral("id"))
                                     .single();
    co_return inserted.value(QStringLiteral("id")).toString();
}

QCoro::Task<void> SchoolService::updateStudent(QString studentId, StudentDetails details,
                                               std::optional<QString> photoPath) {
    const QString school = co_await schoolId();
    QJsonObject row = learnerColumns(details);
    const QString code = details.studentCode.trimmed();
    // Here a blank code keeps the stored one, so this method can replace a code but not clear it.
    if (!code.isEmpty())
        row.insert(QStringLiteral("student_code"), code);
    // Written in each update, so a caller that wants to keep the photo must pass its current path.
    // No path sets the column to null, but does not delete the stored photo; that is left to
    // deleteStudentPhoto().
    row.insert(QStringLiteral("photo_url"),
               photoPath ? QJsonValue(*photoPath) : QJsonValue(QJsonValue::Null));
    co_await m_client.from(QStringLiteral("students"))
        .update(row)
        .eq(QStringLiteral("id"), studentId)
        .eq(QStringLiteral("school_id"), school)
        .execute();
}

// Deletes the row only. deleteStudentPhoto() is a separate call and needs the path, so read
// photo_url before the row is gone.
QCoro::Task<void> SchoolService::deleteStudent(QString studentId) {
    const QString school = co_await schoolId();
    co_await m_client.from(QStringLiteral("students"))
        .deleteRows()
        .eq(QStringLiteral("id"), studentId)
        .eq(QStringLiteral("school_id"), school)
        .execute();
}

QCoro::Task<QJsonArray> SchoolService::enrolments(QString academicYearId) {
    const QString school = co_await schoolId();
    // The learner, class and year names are embedded in each row, so a list can be shown without
    // further requests.
    co_return co_await m_client.from(QStringLiteral("student_enrolments"))
        .select(QStringLiteral("id, student_id, class_id, academic_year_id, "
                               "students(full_name,student_code), classes(name,level), "
                               "academic_years(name)"))
        .eq(QStringLiteral("school_id"), school)
        .eq(QStringLiteral("academic_year_id"), academicYearId)
        .order(QStringLiteral("created_at"), false)
        .execute();
}

QCoro::Task<void> SchoolService::enrolStudent(QString classId, QString studentId,
                                              QString academicYearId) {
    const QString school = co_await schoolId();
    backend::UpsertOptions options;
    // The key is learner and year, without the class. Enrolling a learner of class A in class B
    // for the same year therefore moves the existing enrolment instead of adding a second one.
    options.onConflict = QStringLiteral("student_id,academic_year_id");
    const QJsonObject row{{QStringLiteral("school_id"), school},
                          {QStringLiteral("student_id"), studentId},
                          {QStringLiteral("class_id"), classId},
                          {QStringLiteral("academic_year_id"), academicYearId}};
    co_await m_client.from(QStringLiteral("student_enrolments")).upsert(row, options).execute();
}

QCoro::Task<void> SchoolService::removeEnrolment(QString enrolmentId) {
    const QString school = co_await schoolId();
    co_await m_client.from(QStringLiteral("student_enrolments"))
        .deleteRows()
        .eq(QStringLiteral("id"), enrolmentId)
        .eq(QStringLiteral("school_id"), school)
        .execute();
}

QCoro::Task<QString> SchoolService::uploadStudentPhoto(ui::PickedImage file, QString studentId) {
    const QString school = co_await schoolId();
    co_return co_await m_photos.upload(file, school, studentId);
}

QCoro::Task<void> SchoolService::deleteStudentPhoto(std::optional<QString> photoPath) {
    const QString school = co_await schoolId();
    co_await m_photos.deletePhoto(photoPath, school);
}

QCoro::Task<std::optional<QString>>
SchoolService::studentPhotoUrl(std::optional<QString> photoPath) {
    // The path goes to the photo store as it is, even when there is none, and no school is looked
    // up.
    co_return co_await m_photos.signedUrl(photoPath);
}

} // namespace velmora::app
