/*
 * Reads and writes the school's learner and enrolment rows, and passes photo work on to the photo
 * service. Reads start from MySchool::ownRows, while writes first wait for MySchool::resolve and
 * then work through the school it returns. Saving from the editor chains the single operations:
 * row, then photo, then enrolment. No transaction spans those steps, so what an earlier one stored
 * stays when a later one fails. Most arguments are taken by value because a coroutine can outlive
 * the caller's own copies while it is suspended.
 */
#include "app/core/learners/learners_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/my_school.h"
#include "app/core/common/service_support.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"
#include "platform/ui/image_preparation.h"

namespace velmora::app::learners {

namespace {

// A learner without a gender holds null, never an empty text; any other stored value is written
// back as it stands.
QJsonValue genderValue(const QString& gender) {
    return gender.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(gender);
}

// The columns every learner write sends; the code is the caller's to add.
QJsonObject learnerColumns(const StudentDetails& details) {
    // The photo column is left out as well, since its value differs by caller: an insert writes
    // null and an update writes whatever path it is given.
    return QJsonObject{{QStringLiteral("name_order"), details.nameOrder},
                       {QStringLiteral("full_name"), details.fullName.trimmed()},
                       {QStringLiteral("gender"), genderValue(details.gender)},
                       {QStringLiteral("date_of_birth"), dayValue(details.dateOfBirth)},
                       {QStringLiteral("status"), details.status}};
}

} // namespace

// Only a reference to the client is kept, here and in the photo service, so the client must
// outlive both.
LearnersService::LearnersService(backend::BackendClient& client)
    : m_client(client)
    , m_photos(client) {}

QCoro::Task<QJsonArray> LearnersService::students() {
    backend::QueryBuilder read = MySchool::ownRows(m_client, QStringLiteral("students"));
    read.order(QStringLiteral("full_name"), false);
    co_return co_await readOwnSchool(m_client, std::move(read), MySchool::profileNotFound);
}

QCoro::Task<LearnerList> LearnersService::studentsWithRights() {
    backend::QueryBuilder read =
        MySchool::ownRows(m_client, QStringLiteral("students"), registerColumns());
    read.order(QStringLiteral("full_name"), false);
    auto [me, learners] =
        co_await readOwnSchoolAs(m_client, std::move(read), MySchool::profileNotFound);
    // A structured binding is not moved from implicitly on return, hence the explicit move of the
    // rows.
    co_return LearnerList{me.isAdmin(), std::move(learners)};
}

QCoro::Task<QString> LearnersService::addStudent(StudentDetails details) {
    const MySchool school = co_await MySchool::resolve(m_client);
    QJsonObject row = school.stamped(learnerColumns(details));
    const QString code = details.studentCode.trimmed();
    // A code made only of spaces trims to nothing and leaves the key out of the row altogether,
    // rather than sending empty text as a value.
    if (!code.isEmpty())
        row.insert(QStringLiteral("student_code"), code);
    // A photo path contains the learner's id, which is not known until this insert returns.
    // saveLearner therefore uploads afterwards and writes the path through updateStudent.
    row.insert(QStringLiteral("photo_url"), QJsonValue::Null);
    // The new id is asked back with the insert because the photo path and the enrolment both
    // depend on it.
    const QJsonObject inserted = co_await m_client.from(QStringLiteral("students"))
                                     .insert(row)
                                     .select(QStringLiteral("id"))
                                     .single();
    co_return inserted.value(QStringLiteral("id")).toString();
}

// Writes the photo column every time: without a photoPath it becomes null. A caller that wants to
// keep the current photo must pass its stored path again.
QCoro::Task<void> LearnersService::updateStudent(QString studentId, StudentDetails details,
                                                 std::optional<QString> photoPath) {
    const MySchool school = co_await MySchool::resolve(m_client);
    QJsonObject row = learnerColumns(details);
    const QString code = details.studentCode.trimmed();
    if (!code.isEmpty())
        row.insert(QStringLiteral("student_code"), code);
    row.insert(QStringLiteral("photo_url"),
               photoPath ? QJsonValue(*photoPath) : QJsonValue(QJsonValue::Null));
    co_await school.update(QStringLiteral("students"), studentId, row);
}

QCoro::Task<void> LearnersService::deleteStudent(QString studentId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    co_await school.remove(QStringLiteral("students"), studentId);
}

// Runs the steps one after another, and an exception from any of them ends the save there. stored
// must hold a function, because calling an empty std::function throws, and after an insert the new
// row would already exist.
QCoro::Task<void> LearnersService::saveLearner(LearnerSave save,
                                               std::function<void(const LearnerSaved&)> stored) {
    LearnerSaved saved{save.learnerId, std::nullopt};
    if (saved.learnerId.isEmpty()) {
        saved.learnerId = co_await addStudent(save.details);
        // Reported before the photo is tried, so that a retry can carry the new id and take the
        // update branch instead of adding the learner twice.
        stored(saved);
    } else {
        // The old path stays in the row even when a new photo is about to follow. If the upload
        // then fails, the row still names a photo that has not been deleted.
        const std::optional<QString> kept =
            save.removeStoredPhoto ? std::nullopt : save.storedPhoto;
        co_await updateStudent(saved.learnerId, save.details, kept);
    }
    // The order is upload, then row, then removal of the old photo. Deleting first would leave the
    // row naming a missing object if a later step failed.
    if (save.newPhoto) {
        const QString path = co_await uploadStudentPhoto(*save.newPhoto, saved.learnerId);
        co_await updateStudent(saved.learnerId, save.details, path);
        saved.photoPath = path;
        stored(saved);
        // The comparison keeps the photo just stored from being deleted when the old and new paths
        // are equal.
        if (save.storedPhoto && *save.storedPhoto != path)
            co_await deleteStudentPhoto(save.storedPhoto);
    } else if (save.removeStoredPhoto && save.storedPhoto) {
        // The row has already been written with a null photo by either branch above, so it no
        // longer refers to this object.
        co_await deleteStudentPhoto(save.storedPhoto);
    }
    // Without both ids the enrolment is left as it is; clearing the class does not unenrol the
    // learner, which takes removeEnrolment.
    if (!save.yearId.isEmpty() && !save.classId.isEmpty())
        co_await enrolStudent(save.classId, saved.learnerId, save.yearId);
}

QCoro::Task<QJsonArray> LearnersService::enrolments(QString academicYearId) {
    backend::QueryBuilder read =
        MySchool::ownRows(m_client, QStringLiteral("student_enrolments"),
                          QStringLiteral("id, student_id, class_id, academic_year_id, "
                                         "students(full_name,student_code), classes(name,level), "
                                         "academic_years(name)"));
    read.eq(QStringLiteral("academic_year_id"), academicYearId)
        .order(QStringLiteral("created_at"), false);
    co_return co_await readOwnSchool(m_client, std::move(read), MySchool::profileNotFound);
}

QCoro::Task<QJsonArray> LearnersService::classesOfLearners(QString academicYearId) {
    backend::QueryBuilder read = MySchool::ownRows(m_client, QStringLiteral("student_enrolments"),
                                                   QStringLiteral("id,student_id,class_id"));
    // Newest first matters here: LearnerRegister::setEnrolments keeps the first row it meets for
    // each learner.
    read.eq(QStringLiteral("academic_year_id"), academicYearId)
        .order(QStringLiteral("created_at"), false);
    co_return co_await readOwnSchool(m_client, std::move(read), MySchool::profileNotFound);
}

QCoro::Task<void> LearnersService::enrolStudent(QString classId, QString studentId,
                                                QString academicYearId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    backend::UpsertOptions options;
    // Learner and year together identify the row. Enrolling a learner of class A in class B for
    // the same year changes the class on that row instead of adding a second one.
    options.onConflict = QStringLiteral("student_id,academic_year_id");
    const QJsonObject row = school.stamped({{QStringLiteral("student_id"), studentId},
                                            {QStringLiteral("class_id"), classId},
                                            {QStringLiteral("academic_year_id"), academicYearId}});
    co_await m_client.from(QStringLiteral("student_enrolments")).upsert(row, options).execute();
}

// Takes the id of the enrolment row, not that of the learner.
QCoro::Task<void> LearnersService::removeEnrolment(QString enrolmentId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    co_await school.remove(QStringLiteral("student_enrolments"), enrolmentId);
}

QCoro::Task<QString> LearnersService::uploadStudentPhoto(ui::PickedImage file, QString studentId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    // The school's id becomes the first folder of the path, the same prefix that deletePhoto later
    // demands.
    co_return co_await m_photos.upload(file, school.id(), studentId);
}

QCoro::Task<void> LearnersService::deleteStudentPhoto(std::optional<QString> photoPath) {
    // This lookup runs outside the catch in deletePhoto, so its failure still reaches the caller
    // even though a failed removal does not.
    const MySchool school = co_await MySchool::resolve(m_client);
    co_await m_photos.deletePhoto(photoPath, school.id());
}

QCoro::Task<std::optional<QString>>
LearnersService::studentPhotoUrl(std::optional<QString> photoPath) {
    co_return co_await m_photos.signedUrl(photoPath);
}

} // namespace velmora::app::learners
