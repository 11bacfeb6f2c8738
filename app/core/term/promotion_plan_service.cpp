/*
 * Sends a promotion plan to the backend as a remote procedure call. Preview and apply take the
 * same arguments and differ only in the procedure they name; send builds the arguments and checks
 * the reply for both.
 */
#include "app/core/term/promotion_plan_service.h"

#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

namespace velmora::app::term {

PromotionPlanService::PromotionPlanService(backend::BackendClient& client)
    : m_client(client) {}

// The parameters are taken by value so the coroutine holds its own copies, which stay valid while
// it is suspended.
QCoro::Task<QJsonObject> PromotionPlanService::preview(QString sourceYearId, QString targetYearId,
                                                       QJsonArray decisions) {
    co_return co_await send(QStringLiteral("velmora_preview_student_promotion"), sourceYearId,
                            targetYearId, decisions);
}

QCoro::Task<QJsonObject> PromotionPlanService::apply(QString sourceYearId, QString targetYearId,
                                                     QJsonArray decisions) {
    co_return co_await send(QStringLiteral("promote_students"), sourceYearId, targetYearId,
                            decisions);
}

QCoro::Task<QJsonObject> PromotionPlanService::send(QString procedure, QString sourceYearId,
                                                    QString targetYearId, QJsonArray decisions) {
    const QJsonObject args{{QStringLiteral("p_source_year_id"), sourceYearId},
                           {QStringLiteral("p_target_year_id"), targetYearId},
                           {QStringLiteral("p_decisions"), decisions}};
    const QJsonValue reply = co_await m_client.rpc(procedure, args);
    // toObject would turn a null or array reply into an empty object, which a caller could take
    // for a result, so such a reply raises an error instead.
    if (!reply.isObject())
        throw PlainError(QStringLiteral("The promotion reply was not an object."));
    co_return reply.toObject();
}

} // namespace velmora::app::term
