/*
 * Calls the backend procedure with the term's id and passes on its reply, which becomes an empty
 * object when it is anything else.
 */
#include "app/core/calendar/term_progress_service.h"

#include "platform/backend/backend_client.h"

namespace velmora::app::calendar {

TermProgressService::TermProgressService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonObject> TermProgressService::progress(QString termId) {
    const QJsonObject args{{QStringLiteral("p_term_id"), termId}};
    const QJsonValue reply = co_await m_client.rpc(QStringLiteral("velmora_term_progress"), args);
    co_return reply.toObject();
}

} // namespace velmora::app::calendar
