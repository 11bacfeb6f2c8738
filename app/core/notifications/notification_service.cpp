/*
 * Reads and stamps the signed-in user's notification rows and fetches school notices through the
 * backend client. The three table calls take the user id first and filter by it, so they ask for
 * that user's rows alone. The notices come from a database procedure and are checked for shape
 * before they are returned.
 */
#include "app/core/notifications/notification_service.h"

#include "app/core/common/service_support.h"
#include "platform/backend/backend_client.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"

#include <algorithm>

namespace velmora::app::notifications {

namespace {

// UTC with milliseconds, so the stored text names the same instant whatever the device's time
// zone.
QJsonObject readNow() {
    return {{QStringLiteral("read_at"), Clock::now().toUTC().toString(Qt::ISODateWithMs)}};
}

} // namespace

NotificationService::NotificationService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonArray> NotificationService::list() {
    const QString userId = currentUserId(m_client);
    if (userId.isEmpty())
        co_return QJsonArray();
    co_return co_await m_client.from(QStringLiteral("notifications"))
        .select(QStringLiteral(
            "id,school_id,user_id,title,message,kind,entity_type,entity_id,read_at,created_at"))
        .eq(QStringLiteral("user_id"), userId)
        .order(QStringLiteral("created_at"), false)
        .limit(listLimit)
        .execute();
}

QCoro::Task<void> NotificationService::markRead(QString id) {
    const QString userId = currentUserId(m_client);
    if (userId.isEmpty())
        co_return;
    co_await m_client.from(QStringLiteral("notifications"))
        .update(readNow())
        .eq(QStringLiteral("id"), id)
        .eq(QStringLiteral("user_id"), userId)
        .execute();
}

QCoro::Task<void> NotificationService::markAllRead() {
    const QString userId = currentUserId(m_client);
    if (userId.isEmpty())
        co_return;
    // The empty QVariant stands for null: rows already read are left out, so they keep their
    // earlier time.
    co_await m_client.from(QStringLiteral("notifications"))
        .update(readNow())
        .eq(QStringLiteral("user_id"), userId)
        .is(QStringLiteral("read_at"), QVariant())
        .execute();
}

QCoro::Task<QJsonArray> NotificationService::schoolUpdates() {
    const QJsonObject args{{QStringLiteral("p_after"), QJsonValue()}};
    const QJsonValue reply = co_await m_client.rpc(QStringLiteral("velmora_device_notices"), args);
    const QJsonArray rows = reply.toArray();
    // toArray() gives an empty array for a reply that is not one, and all_of is true for an empty
    // range, so the isArray() test below is what tells a wrong reply from an empty list.
    const bool allRows =
        std::all_of(rows.begin(), rows.end(), [](const QJsonValue& row) { return row.isObject(); });
    if (!reply.isArray() || !allRows)
        throw PlainError(QStringLiteral("The school updates did not arrive as a list of rows."));
    co_return rows;
}

} // namespace velmora::app::notifications
