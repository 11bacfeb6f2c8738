/*
 * Offers four backend procedures to the platform operator as coroutines over one client. The three
 * reads check the outer shape of the answer and throw FormatError when it does not fit. The status
 * change checks its arguments instead and ignores the answer.
 */
#include "app/core/platform_admin/platform_admin_service.h"

#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

namespace velmora::app::platform_admin {

// The client is held by reference and not owned, so it must outlive the service.
PlatformAdminService::PlatformAdminService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonObject> PlatformAdminService::analytics() {
    const QJsonValue answer = co_await m_client.rpc(QStringLiteral("platform_analytics"));
    if (!answer.isObject())
        throw FormatError(QStringLiteral("Platform analytics could not be loaded."));
    co_return answer.toObject();
}

QCoro::Task<QJsonArray> PlatformAdminService::schools() {
    const QJsonValue answer = co_await m_client.rpc(QStringLiteral("platform_school_overview"));
    const QJsonArray rows = answer.toArray();
    // toArray turns a non-array into an empty list, which would pass for a platform without
    // schools, so the type is checked separately. A real empty list is accepted.
    bool allRows = answer.isArray();
    for (const QJsonValue& row : rows)
        allRows = allRows && row.isObject();
    if (!allRows)
        throw FormatError(
            QStringLiteral("The school overview could not be loaded. Refresh and try again."));
    co_return rows;
}

QCoro::Task<QJsonObject> PlatformAdminService::schoolDetails(QString schoolId) {
    const QJsonValue answer = co_await m_client.rpc(QStringLiteral("platform_school_details"),
                                                    {{QStringLiteral("p_school_id"), schoolId}});
    // The `school` object is only checked here; the caller gets the whole answer around it.
    if (!answer.isObject() || !answer[QStringLiteral("school")].isObject())
        throw FormatError(
            QStringLiteral("School details could not be loaded. Refresh and try again."));
    co_return answer.toObject();
}

QCoro::Task<void> PlatformAdminService::setSchoolStatus(QString schoolId, QString status,
                                                        std::optional<QString> reason) {
    const bool suspending = status == QLatin1String("suspended");
    if (!suspending && status != QLatin1String("active"))
        throw FormatError(QStringLiteral("Choose Active or Suspended."));
    // The optional is tested before it is read, and the length counts after trimming: "  ab c "
    // has four characters left and is refused.
    if (suspending && (!reason || reason->trimmed().size() < 5))
        throw FormatError(QStringLiteral("Enter a suspension reason of at least five characters."));
    // p_reason is sent in every case: null without a reason, trimmed for a suspension, and as
    // given for an activation.
    QJsonValue sentReason(QJsonValue::Null);
    if (suspending)
        sentReason = reason->trimmed();
    else if (reason)
        sentReason = *reason;
    co_await m_client.rpc(QStringLiteral("platform_set_school_status"),
                          {{QStringLiteral("p_school_id"), schoolId},
                           {QStringLiteral("p_status"), status},
                           {QStringLiteral("p_reason"), sentReason}});
}

} // namespace velmora::app::platform_admin
