/*
 * Reads and changes admission applications through the backend and handles the applicants' photos.
 * The lists, creating, updating and the photo methods first resolve the caller's school and use it
 * for their queries, arguments or storage folders; changing a status and accepting go straight to
 * a procedure with the application's id. uploadPhoto only stores the file and returns its path, so
 * the caller must then pass that path to create or update. attachAdmissionPhotoToStudent copies
 * such a photo to a learner and then removes the original.
 */
#include "app/core/learners/admissions_service.h"

#include "app/core/common/image_upload_rules.h"
#include "app/core/common/my_school.h"
#include "app/core/common/service_support.h"
#include "app/core/learners/student_photo_service.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/ui/image_preparation.h"

namespace velmora::app::learners {

namespace {

// Nothing is trimmed here, so a text of blanks is sent as it is.
QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue pathOrNull(const std::optional<QString>& path) {
    return path ? QJsonValue(*path) : QJsonValue(QJsonValue::Null);
}

// The fields create and update share, in the order the backend lists them. The names are the
// table's columns; the procedure's parameters are the same names with "p_" in front.
QList<QPair<QString, QJsonValue>> applicantFields(const AdmissionDetails& details,
                                                  const std::optional<QString>& photoPath) {
    // Choices left open are sent as null, while free text left blank is sent as an empty string.
    // Only the guardian's email is lower-cased; names keep the case they were typed in.
    return {{QStringLiteral("full_name"), details.fullName.trimmed()},
            {QStringLiteral("gender"), textOrNull(details.gender)},
            {QStringLiteral("date_of_birth"), dayValue(details.dateOfBirth)},
            {QStringLiteral("previous_school"), details.previousSchool.trimmed()},
            {QStringLiteral("requested_class_id"), textOrNull(details.requestedClassId)},
            {QStringLiteral("guardian_name"), details.guardianName.trimmed()},
            {QStringLiteral("guardian_phone"), details.guardianPhone.trimmed()},
            {QStringLiteral("guardian_email"), details.guardianEmail.trimmed().toLower()},
            {QStringLiteral("guardian_relationship"), details.guardianRelationship.trimmed()},
            {QStringLiteral("address"), details.address.trimmed()},
            {QStringLiteral("notes"), details.notes.trimmed()},
            {QStringLiteral("photo_path"), pathOrNull(photoPath)}};
}

// School s1, owner a7 and extension jpg at 1700000000000 ms give "s1/a7/1700000000000.jpg". The
// school must come first, because attachAdmissionPhotoToStudent checks for that prefix. The time
// gives a later photo a new name; only two made for one owner in the same millisecond would share
// a path.
QString objectPath(const QString& schoolId, const QString& ownerId, const QString& extension) {
    return schoolId + QLatin1Char('/') + ownerId + QLatin1Char('/') +
           QString::number(Clock::msecsSinceEpoch()) + QLatin1Char('.') + extension;
}

// With upsert, an upload to a path that already exists replaces the object. A newer photo gets a
// new path from objectPath, so a cached copy of the old one does not hide it.
backend::FileOptions photoOptions(const QString& extension) {
    backend::FileOptions options;
    options.contentType = imageContentType(extension);
    options.cacheControl = QStringLiteral("3600");
    options.upsert = true;
    return options;
}

} // namespace

AdmissionsService::AdmissionsService(backend::BackendClient& client)
    : m_client(client) {}

// The sign-in is checked before the school is looked up, so a signed-out caller gets this
// sentence. Nothing is remembered here: each call resolves the school again.
QCoro::Task<MySchool> AdmissionsService::mySchool() {
    if (currentUserId(m_client).isEmpty())
        throw FormatError(QStringLiteral("You are not signed in."));
    co_return co_await MySchool::resolve(m_client);
}

QCoro::Task<QJsonArray> AdmissionsService::years() {
    const MySchool school = co_await mySchool();
    co_return co_await school
        .select(QStringLiteral("academic_years"), QStringLiteral("id,name,is_current"))
        .order(QStringLiteral("name"), false)
        .execute();
}

QCoro::Task<QJsonArray> AdmissionsService::classes() {
    const MySchool school = co_await mySchool();
    // Only active classes are listed, so the class requested in an older application may be absent
    // from this result.
    co_return co_await school
        .select(QStringLiteral("classes"), QStringLiteral("id,name,level,active"))
        .eq(QStringLiteral("active"), true)
        .order(QStringLiteral("level"), false)
        .order(QStringLiteral("name"), false)
        .execute();
}

QCoro::Task<QJsonArray> AdmissionsService::applications(QString academicYearId) {
    const MySchool school = co_await mySchool();
    // The year and the requested class come nested in each row, so their names can be shown
    // without another query.
    backend::QueryBuilder query =
        school.select(QStringLiteral("admission_applications"),
                      QStringLiteral("*, academic_years(id,name), classes(id,name,level)"));
    // An empty id means every year. The result of eq is not kept, which relies on the call
    // changing the builder itself.
    if (!academicYearId.isEmpty())
        query.eq(QStringLiteral("academic_year_id"), academicYearId);
    co_return co_await query.order(QStringLiteral("created_at"), false).execute();
}

QCoro::Task<QString> AdmissionsService::createApplication(AdmissionDetails details,
                                                          std::optional<QString> photoPath) {
    // Checked before the school is resolved, so a missing year costs no request.
    if (details.academicYearId.isEmpty())
        throw FormatError(QStringLiteral("Choose the academic year of the application."));
    const MySchool school = co_await mySchool();
    QJsonObject args{{QStringLiteral("p_academic_year_id"), details.academicYearId}};
    for (const auto& [column, value] : applicantFields(details, photoPath))
        args.insert(QStringLiteral("p_") + column, value);
    args.insert(QStringLiteral("p_school_id"), school.id());
    const QJsonValue reply =
        co_await m_client.rpc(QStringLiteral("create_admission_application"), args);
    // toObject() gives an empty object for any other kind of reply, so a null reply and one
    // without an id end in the same error. The procedure has already run by then, so this error
    // does not mean that no application was made.
    const QJsonValue id = reply.toObject().value(QStringLiteral("id"));
    if (!id.isString())
        throw PlainError(QStringLiteral("The new application's id was missing from the reply."));
    co_return id.toString();
}

// Every shared field is sent each time, not just those that changed. To keep the present photo,
// pass its path again: without one, photo_path is sent as null. The academic year is not among the
// shared fields, so the one in details is not used here.
QCoro::Task<void> AdmissionsService::updateApplication(QString applicationId,
                                                       AdmissionDetails details,
                                                       std::optional<QString> photoPath) {
    const MySchool school = co_await mySchool();
    QJsonObject changes;
    for (const auto& [column, value] : applicantFields(details, photoPath))
        changes.insert(column, value);
    co_await school.update(QStringLiteral("admission_applications"), applicationId, changes);
}

// Takes the stored form of the status, such as under_review, not its label. The note is always
// sent as null.
QCoro::Task<void> AdmissionsService::changeStatus(QString applicationId, QString status) {
    const QJsonObject args{{QStringLiteral("p_application_id"), applicationId},
                           {QStringLiteral("p_status"), status},
                           {QStringLiteral("p_note"), QJsonValue::Null}};
    co_await m_client.rpc(QStringLiteral("set_admission_status"), args);
}

QCoro::Task<QJsonObject> AdmissionsService::acceptApplication(QString applicationId) {
    const QJsonObject args{{QStringLiteral("p_application_id"), applicationId}};
    const QJsonValue reply =
        co_await m_client.rpc(QStringLiteral("accept_admission_application"), args);
    // The shape is checked after the procedure has run, so this error does not tell that the
    // acceptance failed.
    if (!reply.isObject())
        throw PlainError(QStringLiteral("The acceptance reply was not an object."));
    co_return reply.toObject();
}

QCoro::Task<QString> AdmissionsService::uploadPhoto(QString applicationId, ui::PickedImage file) {
    const MySchool school = co_await mySchool();
    // Both size checks come before anything is sent; a photo of exactly maxImageBytes passes.
    if (file.bytes.isEmpty())
        throw FormatError(QStringLiteral("The selected photo is empty."));
    if (file.bytes.size() > maxImageBytes)
        throw FormatError(QStringLiteral("Applicant photos must be 2 MB or smaller."));
    // The path and the content type both come from this one extension, so they agree.
    const QString extension = imageExtension(file.fileName);
    const QString path = objectPath(school.id(), applicationId, extension);
    const QByteArray bytes = file.bytes;
    const backend::FileOptions options = photoOptions(extension);
    co_await m_client.storage().from(photoBucket).upload(path, bytes, options);
    // A path within the bucket, in the form attachAdmissionPhotoToStudent expects back.
    co_return path;
}

// The order of steps limits what a failure leaves behind: the copy is stored first, then the
// learner is pointed at it, and only then is the original removed. If the download or upload
// fails, no record has changed; if the update fails, the original is still in place beside an
// unused copy.
QCoro::Task<void> AdmissionsService::attachAdmissionPhotoToStudent(QString photoPath,
                                                                   QString studentId) {
    // The school is needed to judge the path. The slash belongs to the prefix, so for school s1 a
    // path under "s10/" is refused.
    const MySchool school = co_await mySchool();
    // Only an object of the school's own folder, named the way this service names them.
    if (!photoPath.startsWith(school.id() + QLatin1Char('/')) ||
        photoPath.contains(QLatin1String("..")) || photoPath.contains(QLatin1Char('\\')))
        throw FormatError(QStringLiteral("Invalid admission photo path."));
    const QByteArray bytes = co_await m_client.storage().from(photoBucket).download(photoPath);
    if (bytes.isEmpty())
        throw FormatError(QStringLiteral("The admission photograph could not be read."));
    // Works on a path as well as on a file name, since objectPath puts the extension at the end.
    const QString extension = imageExtension(photoPath);
    // A new name in the learner's own folder; the applicant's id does not carry over.
    const QString copy = objectPath(school.id(), studentId, extension);
    const backend::FileOptions options = photoOptions(extension);
    co_await m_client.storage().from(StudentPhotoService::bucket).upload(copy, bytes, options);
    // Despite the column's name, what is sent is the path within the bucket, not a full link.
    const QJsonObject changes{{QStringLiteral("photo_url"), copy}};
    co_await school.update(QStringLiteral("students"), studentId, changes);
    // Only the removal is inside the try; a failure in any earlier step reaches the caller.
    try {
        const QStringList paths{photoPath};
        co_await m_client.storage().from(photoBucket).remove(paths);
    } catch (const std::exception&) {
        // The learner has the copy; an applicant photo that cannot be removed stays behind.
    }
}

} // namespace velmora::app::learners
