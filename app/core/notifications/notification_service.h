#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QString>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::notifications {

// The signed-in user's in-app notifications: the newest 100, and marking them read. Without a
// signed-in user the list is empty and marking does nothing.
class NotificationService {
public:
    static constexpr int listLimit = 100;

    explicit NotificationService(backend::BackendClient& client = sharedClient());

    QCoro::Task<QJsonArray> list();
    QCoro::Task<void> markRead(QString id);
    // Stamps every unread notification of the user, also those beyond the newest 100.
    QCoro::Task<void> markAllRead();
    // The school updates and lesson reminders meant for the caller (the backend's last 30 days),
    // oldest first; an empty list for an account without a school. Fails when the answer is not
    // a list of rows.
    QCoro::Task<QJsonArray> schoolUpdates();

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::notifications
