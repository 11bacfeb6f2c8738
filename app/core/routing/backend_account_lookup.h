#pragma once

#include "app/core/routing/account_lookup.h"

#include <QPointer>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app {

// The account lookups on the backend client: its session, the staff row and the portal and
// invitation procedures. Auth events of the client are passed on as they come.
class BackendAccountLookup : public AccountLookup {
    Q_OBJECT
public:
    explicit BackendAccountLookup(backend::BackendClient* client, QObject* parent = nullptr);

    bool hasSession() const override;
    QString currentUserId() const override;
    QString endedSessionUserId() const override;
    QString endedSessionEmail() const override;
    QCoro::Task<std::optional<QJsonObject>> staffRow(QString userId) override;
    QCoro::Task<bool> hasStaffRow(QString userId) override;
    QCoro::Task<QJsonValue> myTeacherInvitations() override;
    QCoro::Task<QJsonValue> claimPortalAccess(std::optional<QString> schoolCode) override;
    QCoro::Task<std::optional<QString>> schoolCode(QString schoolId) override;
    QCoro::Task<QJsonValue> hasPortalIdentity() override;
    QCoro::Task<void> signOut() override;

private:
    QPointer<backend::BackendClient> m_client;
};

} // namespace velmora::app
