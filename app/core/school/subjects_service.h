#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QString>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::school {

// The school's subject library. Stateless; each call finds the caller's school afresh
// (MySchool); backend failures pass through.
class SubjectsService {
public:
    explicit SubjectsService(backend::BackendClient& client = sharedClient());

    QCoro::Task<QJsonArray> subjects(bool includeArchived = false);
    QCoro::Task<void> addSubject(QString code, QString name, QString phase);
    QCoro::Task<void> updateSubject(QString code, QString subjectId, QString name, QString phase);
    QCoro::Task<void> setSubjectActive(QString subjectId, bool active);
    QCoro::Task<void> deleteSubject(QString subjectId);

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::school
