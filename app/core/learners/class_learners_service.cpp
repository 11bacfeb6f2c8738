/*
 * Reads and writes a class teacher's learners by sending table queries and procedure calls to the
 * backend client. The methods that reach the backend are coroutines and take their arguments by
 * value, so these stay alive while a call is waiting. snapshot() builds on learners() and adds the
 * school, the caller's name and the labels an export needs. Errors the client throws are not
 * caught here and reach whoever awaits the task.
 */
#include "app/core/learners/class_learners_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/service_support.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

namespace velmora::app::learners {

namespace {

// An absent id and an empty one both become JSON null, so the procedures see a single form of
// "none": saveLearner registers a new learner on it and setLearnerPhoto clears the photo.
QJsonValue idOrNull(const std::optional<QString>& id) {
    return id && !id->isEmpty() ? QJsonValue(*id) : QJsonValue(QJsonValue::Null);
}

QString embedded(const QJsonObject& row, const char* table, const char* field) {
    return row.value(QLatin1String(table)).toObject().value(QLatin1String(field)).toString();
}

} // namespace

// Only the reference is kept, so the client must outlive the service.
ClassLearnersService::ClassLearnersService(backend::BackendClient& client)
    : m_client(client) {}

QString ClassLearnersService::userId() const {
    return currentUserId(m_client);
}

QCoro::Task<QJsonArray> ClassLearnersService::assignments() {
    const QString user = userId();
    // Checked before the query, since an empty id would otherwise be sent as the teacher filter.
    // The throw happens inside the coroutine and surfaces when the task is awaited.
    if (user.isEmpty())
        throw FormatError(signInFirst);
    co_return co_await m_client.from(QStringLiteral("class_teacher_assignments"))
        .select(QStringLiteral("school_id,class_id,academic_year_id,can_register_learners,"
                               "classes(name),academic_years(name,is_current)"))
        .eq(QStringLiteral("teacher_user_id"), user)
        .execute();
}

QCoro::Task<QJsonArray> ClassLearnersService::learners(QString classId, QString yearId) {
    const QJsonObject args{{QStringLiteral("p_class_id"), classId},
                           {QStringLiteral("p_year_id"), yearId}};
    const QJsonValue reply = co_await m_client.rpc(QStringLiteral("velmora_class_learners"), args);
    // A class without learners is an empty array and passes; null or an object is refused, so a
    // bad reply is not mistaken for an empty class.
    if (!reply.isArray())
        throw FormatError(QStringLiteral("The class learners could not be read."));
    co_return reply.toArray();
}

QCoro::Task<void> ClassLearnersService::importLearners(QString classId, QString yearId,
                                                       QList<TabularRecord> records) {
    QJsonArray rows;
    for (const TabularRecord& record : records) {
        QJsonObject row;
        // Insert replaces an existing key, so if a record repeats a field name the last value
        // stays.
        for (const auto& [key, value] : record.fields())
            row.insert(key, value);
        rows.append(row);
    }
    const QJsonObject args{{QStringLiteral("p_class_id"), classId},
                           {QStringLiteral("p_year_id"), yearId},
                           {QStringLiteral("p_rows"), rows}};
    // All rows go in one call, which lets the backend take or refuse the import as a whole; the
    // reply is not read.
    co_await m_client.rpc(QStringLiteral("velmora_import_class_learners"), args);
}

QCoro::Task<QString> ClassLearnersService::saveLearner(QString classId, QString yearId,
                                                       std::optional<QString> studentId,
                                                       QJsonObject profile) {
    const QJsonObject args{{QStringLiteral("p_class_id"), classId},
                           {QStringLiteral("p_year_id"), yearId},
                           {QStringLiteral("p_student_id"), idOrNull(studentId)},
                           {QStringLiteral("p_profile"), profile}};
    const QJsonValue reply =
        co_await m_client.rpc(QStringLiteral("velmora_save_class_learner"), args);
    // Follow-up calls such as setLearnerPhoto need the id, so a reply without one counts as a
    // failure even though the call itself returned.
    if (!reply.isString() || reply.toString().isEmpty())
        throw FormatError(QStringLiteral("The learner could not be saved."));
    co_return reply.toString();
}

QCoro::Task<void> ClassLearnersService::setLearnerPhoto(QString classId, QString yearId,
                                                        QString studentId,
                                                        std::optional<QString> path) {
    const QJsonObject args{{QStringLiteral("p_class_id"), classId},
                           {QStringLiteral("p_year_id"), yearId},
                           {QStringLiteral("p_student_id"), studentId},
                           {QStringLiteral("p_path"), idOrNull(path)}};
    co_await m_client.rpc(QStringLiteral("velmora_set_class_learner_photo"), args);
}

QCoro::Task<QJsonArray> ClassLearnersService::terms(QString yearId) {
    co_return co_await m_client.from(QStringLiteral("terms"))
        .select(QStringLiteral("id,name,start_date,end_date"))
        .eq(QStringLiteral("academic_year_id"), yearId)
        .order(QStringLiteral("start_date"), false)
        .execute();
}

QCoro::Task<QJsonObject> ClassLearnersService::reportComments(QString classId, QString termId,
                                                              QString studentId) {
    const QJsonObject args{{QStringLiteral("p_class_id"), classId},
                           {QStringLiteral("p_term_id"), termId},
                           {QStringLiteral("p_student_id"), studentId}};
    const QJsonValue reply =
        co_await m_client.rpc(QStringLiteral("velmora_class_report_comments"), args);
    // A reply that is not an object becomes an empty object here instead of an error.
    co_return reply.toObject();
}

QCoro::Task<void> ClassLearnersService::saveReportComments(QString classId, QString termId,
                                                           QString studentId, QJsonObject values) {
    const QJsonObject args{{QStringLiteral("p_class_id"), classId},
                           {QStringLiteral("p_term_id"), termId},
                           {QStringLiteral("p_student_id"), studentId},
                           {QStringLiteral("p_values"), values}};
    // The same procedure as in reportComments; the added p_values is what tells a write from a
    // read.
    co_await m_client.rpc(QStringLiteral("velmora_class_report_comments"), args);
}

QCoro::Task<ClassListSnapshot> ClassLearnersService::snapshot(QJsonObject assignment,
                                                              QString owner) {
    const QString classId = assignment.value(QLatin1String("class_id")).toString();
    const QString yearId = assignment.value(QLatin1String("academic_year_id")).toString();
    const QJsonArray rows = co_await learners(classId, yearId);
    const QJsonObject school =
        co_await m_client.from(QStringLiteral("schools"))
            .select(QStringLiteral("name"))
            .eq(QStringLiteral("id"), assignment.value(QLatin1String("school_id")).toString())
            .single();
    const Caller me = co_await Caller::read(m_client);
    // The reads above suspend, and the user may sign out or change meanwhile. The check comes
    // after the last of them, and nothing is awaited between it and the result, so a list read for
    // one user is not handed out under another's sign-in.
    if (userId() != owner)
        throw FormatError(QStringLiteral("Your sign-in changed."));
    const QString className = embedded(assignment, "classes", "name");
    co_return ClassListSnapshot{rows, school.value(QLatin1String("name")).toString(),
                                className.isEmpty() ? QStringLiteral("Class") : className,
                                embedded(assignment, "academic_years", "name"), me.fullName()};
}

} // namespace velmora::app::learners
