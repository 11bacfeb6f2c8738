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

namespace velmora::app::platform_admin {

// The platform operator's view of every school: figures, the registry, one school's details and
// the change of a school's platform access. The server decides who may call them.
class PlatformAdminService {
public:
    explicit PlatformAdminService(backend::BackendClient& client = sharedClient());

    // Fails with "Platform analytics could not be loaded." when the answer is no object.
    QCoro::Task<QJsonObject> analytics();
    // Fails as a whole when the answer is no list of objects.
    QCoro::Task<QJsonArray> schools();
    // Fails when the answer holds no `school` object.
    QCoro::Task<QJsonObject> schoolDetails(QString schoolId);
    // Checks status and reason before anything is sent; a suspension's reason is sent trimmed.
    QCoro::Task<void> setSchoolStatus(QString schoolId, QString status,
                                      std::optional<QString> reason);

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::platform_admin
