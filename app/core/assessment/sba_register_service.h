#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::assessment {

// The SBA activity register of an assessment period, kept by the backend: its activities, every
// learner's raw mark per activity with the totals and SBA /30 the backend computes, and its
// revision. Both calls answer the whole register; refusals pass through unchanged (the
// backend's own begin "SBA: ").
class SbaRegisterService {
public:
    explicit SbaRegisterService(backend::BackendClient& client = sharedClient());

    QCoro::Task<QJsonObject> read(QString periodId);
    // One action ("add", "archive", "save_scores" or "apply") with its values, made on the
    // register of the given revision; the backend refuses it when the register moved on since.
    QCoro::Task<QJsonObject> change(QString periodId, QString action, QJsonObject values,
                                    QJsonValue revision);

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::assessment
