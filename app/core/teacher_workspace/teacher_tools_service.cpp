#include "app/core/teacher_workspace/teacher_tools_service.h"

#include "app/core/common/my_school.h"
#include "app/core/common/service_support.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/query_builder.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"

namespace velmora::app::teacher_workspace {

namespace {

const QString kResources = QStringLiteral("teacher_resources");
const QString kContext = QStringLiteral("school_teaching_context");

QJsonValue idOrNull(const std::optional<QString>& id) {
    return id ? QJsonValue(*id) : QJsonValue();
}

// The time of saving as UTC with its zone, so that the order is the same on every computer (the
// backend stamps its own time in any case).
QString savedAt() {
    return Clock::now().toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

TeacherToolsService::TeacherToolsService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<std::optional<QJsonObject>> TeacherToolsService::profile() {
    co_return co_await readStaffRow(m_client, QStringLiteral("id,school_id,full_name,role"));
}

QCoro::Task<QJsonObject> TeacherToolsService::requiredProfile() {
    const std::optional<QJsonObject> row = co_await profile();
    if (!row)
        throw FormatError(MySchool::profileNotFound);
    co_return *row;
}

QCoro::Task<QJsonArray> TeacherToolsService::resources() {
    co_return co_await m_client.from(kResources)
        .select(QStringLiteral("*,classes(name,level),subjects(name,code)"))
        .order(QStringLiteral("updated_at"), false)
        .execute();
}

QCoro::Task<void> TeacherToolsService::saveResource(std::optional<QString> classId,
                                                    std::optional<QString> subjectId,
                                                    QString resourceType, QString title,
                                                    QString content) {
    const QJsonObject author = co_await requiredProfile();
    const QJsonObject row{{QStringLiteral("school_id"), author.value(QStringLiteral("school_id"))},
                          {QStringLiteral("created_by"), author.value(QStringLiteral("id"))},
                          {QStringLiteral("resource_type"), resourceType},
                          {QStringLiteral("title"), title.trimmed()},
                          {QStringLiteral("content"), content.trimmed()},
                          {QStringLiteral("class_id"), idOrNull(classId)},
                          {QStringLiteral("subject_id"), idOrNull(subjectId)},
                          {QStringLiteral("updated_at"), savedAt()}};
    co_await m_client.from(kResources).insert(row).execute();
}

QCoro::Task<void> TeacherToolsService::deleteResource(QString resourceId) {
    co_await m_client.from(kResources).deleteRows().eq(QStringLiteral("id"), resourceId).execute();
}

QCoro::Task<std::optional<QString>> TeacherToolsService::teachingContext() {
    const std::optional<QJsonObject> caller = co_await profile();
    if (!caller)
        co_return std::nullopt;
    const QString schoolId = schoolIdOf(caller);
    if (schoolId.isEmpty())
        throw FormatError(MySchool::profileNotFound);
    const std::optional<QJsonObject> row = co_await m_client.from(kContext)
                                               .select(QStringLiteral("context_text"))
                                               .eq(QStringLiteral("school_id"), schoolId)
                                               .maybeSingle();
    if (!row || !row->value(QStringLiteral("context_text")).isString())
        co_return std::nullopt;
    co_return row->value(QStringLiteral("context_text")).toString();
}

QCoro::Task<void> TeacherToolsService::saveTeachingContext(QString text) {
    const QJsonObject editor = co_await requiredProfile();
    const QJsonObject row{{QStringLiteral("school_id"), editor.value(QStringLiteral("school_id"))},
                          {QStringLiteral("context_text"), text.trimmed()},
                          {QStringLiteral("updated_by"), editor.value(QStringLiteral("id"))},
                          {QStringLiteral("updated_at"), savedAt()}};
    backend::UpsertOptions options;
    options.onConflict = QStringLiteral("school_id");
    co_await m_client.from(kContext).upsert(row, options).execute();
}

} // namespace velmora::app::teacher_workspace
