#pragma once

#include "app/core/common/latest_request.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>
#include <optional>

namespace velmora::app {

class LoadingScroll;

// The signed-in user's notifications, newest first, with the device alert controls and the
// school updates card above them. A tap marks one read; "Mark all read" marks every unread one.
class NotificationsPage : public QWidget {
    Q_OBJECT
public:
    explicit NotificationsPage(QWidget* parent = nullptr);

    QCoro::Task<void> load();

private:
    QCoro::Task<void> markRead(QJsonObject notification);
    QCoro::Task<void> markAllRead();
    void render();
    QWidget* header();
    QWidget* tile(const QJsonObject& notification);

    LoadingScroll* m_body;
    LatestRequest m_loads;
    bool m_loading = true;
    bool m_markingAll = false;
    std::optional<QString> m_error;
    QJsonArray m_notifications;
};

} // namespace velmora::app
