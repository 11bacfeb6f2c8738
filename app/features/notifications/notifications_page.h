#pragma once

#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

class QVBoxLayout;

namespace velmora::app {

// The signed-in user's notifications, newest first, with the device alert controls and the
// school updates card above them. A tap marks one read; "Mark all read" marks every unread one.
class NotificationsPage : public WorkspacePage {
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

    QVBoxLayout* m_list;
    QWidget* m_shown = nullptr;
    bool m_markingAll = false;
    QJsonArray m_notifications;
};

} // namespace velmora::app
