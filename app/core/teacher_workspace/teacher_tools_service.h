#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::teacher_workspace {

// The teacher workspace's records: the teaching resources teachers save from their tools, and
// the school's teaching context. Which resources a caller reads and deletes is the backend's row
// rules' decision (a teacher's own; an administrator's school's). Stateless.
class TeacherToolsService {
public:
    explicit TeacherToolsService(backend::BackendClient& client = sharedClient());

    // The resources the caller may read, newest first, with their class and subject.
    QCoro::Task<QJsonArray> resources();
    // Saves a new resource; a class or subject left out ties it to none.
    QCoro::Task<void> saveResource(std::optional<QString> classId, std::optional<QString> subjectId,
                                   QString resourceType, QString title, QString content);
    QCoro::Task<void> deleteResource(QString resourceId);
    // The school's teaching context, or none when it was never saved or nobody is signed in.
    QCoro::Task<std::optional<QString>> teachingContext();
    // Creates or replaces the school's teaching context.
    QCoro::Task<void> saveTeachingContext(QString text);

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::teacher_workspace
