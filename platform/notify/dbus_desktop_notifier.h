#pragma once

#include "platform/notify/desktop_notifier.h"

#include <QDBusConnection>
#include <QHash>

namespace velmora::notify {

// org.freedesktop.Notifications on the session bus. A click on the notice ("default" action)
// reports its payload.
class DbusDesktopNotifier : public DesktopNotifier {
    Q_OBJECT
public:
    explicit DbusDesktopNotifier(QString applicationName = QStringLiteral("Velmora"),
                                 QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    QCoro::Task<void> initialize() override;
    QCoro::Task<void> show(Notice notice) override;

private slots:
    void onActionInvoked(uint serverId, const QString& actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    QString m_applicationName;
    QDBusConnection m_bus;
    bool m_initialized = false;
    QHash<uint, QString> m_payloads; // by the server's id, while the notice is open
    QHash<int, uint> m_serverIds;    // the caller's number to the server's id
};

} // namespace velmora::notify
