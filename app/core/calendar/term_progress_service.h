#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::calendar {

// A term's report readiness counts as the backend computes them (velmora_term_progress).
class TermProgressService {
public:
    explicit TermProgressService(backend::BackendClient& client = sharedClient());

    // The reply object; a reply that is not one reads as no counts.
    QCoro::Task<QJsonObject> progress(QString termId);

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::calendar
