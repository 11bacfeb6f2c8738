/*
 * Stores and reads saved teaching resources and the teaching context text of a school. Each method
 * first looks up the caller or the school and only then builds its query from the result.
 * Resources are added as new rows or deleted, while the context is overwritten in place. The
 * lookup is not kept, so the next call makes it again.
 */
#include "app/core/teacher_workspace/teacher_tools_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/my_school.h"
#include "app/core/common/row_values.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/query_builder.h"

namespace velmora::app::teacher_workspace {

namespace {

const QString kResources = QStringLiteral("teacher_resources");
const QString kContext = QStringLiteral("school_teaching_context");

// A missing id becomes a JSON null instead of a skipped key, so the row names the column either
// way. An empty text counts as an id and goes through unchanged.
QJsonValue idOrNull(const std::optional<QString>& id) {
    return id ? QJsonValue(*id) : QJsonValue();
}

} // namespace

TeacherToolsService::TeacherToolsService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonArray> TeacherToolsService::resources() {
    const Caller me = co_await Caller::read(m_client);
    // A caller without a school gets an empty list before any resource query is made.
    if (!me.hasSchool())
        co_return QJsonArray();
    co_return co_await me.school()
        .select(kResources, QStringLiteral("*,classes(name,level),subjects(name,code)"))
        .order(QStringLiteral("updated_at"), false)
        .execute();
}

// The time of saving is the server's (UTC), so the newest-first order never depends on a
// computer's clock or zone.
QCoro::Task<void> TeacherToolsService::saveResource(std::optional<QString> classId,
                                                    std::optional<QString> subjectId,
                                                    QString resourceType, QString title,
                                                    QString content) {
    const Caller me = co_await Caller::read(m_client);
    const QJsonObject row =
        me.school().stamped({{QStringLiteral("created_by"), me.userId()},
                             {QStringLiteral("resource_type"), resourceType},
                             {QStringLiteral("title"), title.trimmed()},
                             {QStringLiteral("content"), content.trimmed()},
                             {QStringLiteral("class_id"), idOrNull(classId)},
                             {QStringLiteral("subject_id"), idOrNull(subjectId)}});
    // A plain insert: no earlier resource is looked for, so saving the same title again asks for
    // another row.
    co_await m_client.from(kResources).insert(row).execute();
}

QCoro::Task<void> TeacherToolsService::deleteResource(QString resourceId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    co_await school.remove(kResources, resourceId);
}

QCoro::Task<std::optional<QString>> TeacherToolsService::teachingContext() {
    const Caller me = co_await Caller::read(m_client);
    if (!me.hasProfile())
        co_return std::nullopt;
    const std::optional<QJsonObject> row =
        co_await me.school().select(kContext, QStringLiteral("context_text")).maybeSingle();
    // A missing row, a null and a value of another type all count as no context. A stored empty
    // text passes this test.
    if (!row || !row->value(QStringLiteral("context_text")).isString())
        co_return std::nullopt;
    co_return textOf(row->value(QStringLiteral("context_text")));
}

QCoro::Task<void> TeacherToolsService::saveTeachingContext(QString text) {
    const Caller me = co_await Caller::read(m_client);
    // Blank input is trimmed to an empty text and saved like any other, so clearing the context
    // does not remove the row.
    const QJsonObject row = me.school().stamped({{QStringLiteral("context_text"), text.trimmed()},
                                                 {QStringLiteral("updated_by"), me.userId()}});
    backend::UpsertOptions options;
    // An existing row with the same school_id is updated instead of a second one being added. The
    // database needs a unique constraint on that column for this to work.
    options.onConflict = QStringLiteral("school_id");
    co_await m_client.from(kContext).upsert(row, options).execute();
}

} // namespace velmora::app::teacher_workspace
