#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace velmora::test {

// org.freedesktop.Notifications on its own connection to the (private) session bus, recording
// what it is asked to show. click() and close() send the signals a desktop sends.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id;
        QString appName;
        uint replacesId;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    FakeNotificationServer();
    ~FakeNotificationServer() override;
    bool start();

    void click(uint id, const QString& action = QStringLiteral("default")) {
        emit ActionInvoked(id, action);
    }
    void close(uint id) { emit NotificationClosed(id, 2); }

    QList<Shown> shown;
    bool refuse = false;

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    uint m_nextId = 1;
};

} // namespace velmora::test
