/*
 * Sends the house page's two requests to the backend as remote procedure calls, over a client that
 * is borrowed and must outlive this service. Loading checks only that the answer is an object; the
 * lists inside it are not looked at.
 */
#include "app/core/houses/school_house_service.h"

#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QJsonArray>

namespace velmora::app::houses {

SchoolHouseService::SchoolHouseService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonObject> SchoolHouseService::load() {
    const QJsonValue answer = co_await m_client.rpc(QStringLiteral("velmora_house_snapshot"));
    if (!answer.isObject())
        throw PlainError(QStringLiteral("The school houses answer has the wrong shape."));
    co_return answer.toObject();
}

QCoro::Task<void> SchoolHouseService::assign(QStringList studentIds,
                                             std::optional<QString> houseId) {
    // Without a house id the parameter is still sent, as an explicit null.
    co_await m_client.rpc(
        QStringLiteral("velmora_assign_student_houses"),
        {{QStringLiteral("p_student_ids"), QJsonArray::fromStringList(studentIds)},
         {QStringLiteral("p_house_id"),
          houseId ? QJsonValue(*houseId) : QJsonValue(QJsonValue::Null)}});
}

} // namespace velmora::app::houses
