/*
 * Calls two backend procedures, one to read a period's SBA register and one to change it. Each
 * call packs its arguments into a JSON object, suspends until the client answers and returns the
 * reply. No register is kept here, so callers pass the revision themselves.
 */
#include "app/core/assessment/sba_register_service.h"

#include "platform/backend/backend_client.h"

namespace velmora::app::assessment {

SbaRegisterService::SbaRegisterService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonObject> SbaRegisterService::read(QString periodId) {
    const QJsonObject arguments{{QStringLiteral("p_period_id"), periodId}};
    const QJsonValue reply =
        co_await m_client.rpc(QStringLiteral("velmora_sba_register"), arguments);
    // A reply that is not a JSON object becomes an empty object here, not an error.
    co_return reply.toObject();
}

QCoro::Task<QJsonObject> SbaRegisterService::change(QString periodId, QString action,
                                                    QJsonObject values, QJsonValue revision) {
    const QJsonObject arguments{{QStringLiteral("p_period_id"), periodId},
                                {QStringLiteral("p_action"), action},
                                {QStringLiteral("p_values"), values},
                                {QStringLiteral("p_revision"), revision}};
    const QJsonValue reply =
        co_await m_client.rpc(QStringLiteral("velmora_save_sba_register"), arguments);
    co_return reply.toObject();
}

} // namespace velmora::app::assessment
