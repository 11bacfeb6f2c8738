#pragma once

#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

class QPushButton;

namespace velmora::app {

// The signed-in user's notifications, newest first, with the device alert controls and the
// school updates card above them. A tap marks one read; "Mark all read" marks every unread one.
// Every load shows only its progress in place of the page's content, which comes back whole and
// new: the alert controls and the updates card too, which reads its notices again.
class NotificationsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit NotificationsPage(QWidget* parent = nullptr);

    QCoro::Task<void> load();

private:
    QCoro::Task<void> markRead(QJsonObject notification);
    QCoro::Task<void> markAllRead();
    void render();
    // "Mark all read", or a small spinner in its place while every notification is marked.
    void showMarkingAll();
    QWidget* header();
    QWidget* tile(const QJsonObject& notification);

    bool m_markingAll = false;
    QJsonArray m_notifications;
    QPushButton* m_markAll = nullptr;
    QWidget* m_marking = nullptr;
};

} // namespace velmora::app
