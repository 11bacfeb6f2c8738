/*
 * Stands in for the desktop's notification service: start() puts the object and its name on the
 * bus, and from then on Notify hands out ids and records each accepted call for the tests to read.
 * With refuse set, a call gets a D-Bus error and leaves no record.
 */
#include "tests/platform/notify/fake_notification_server.h"

#include <QDBusError>

namespace velmora::test {

namespace {
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
}

// Qt hands back the existing connection when a name is used twice, so two servers alive at once
// would share this one.
FakeNotificationServer::FakeNotificationServer()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                          QStringLiteral("fake-notification-server"))) {}

FakeNotificationServer::~FakeNotificationServer() {
    m_bus.unregisterService(serviceName);
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-server"));
}

// The object goes first, so whoever sees the service name appear can already call it.
bool FakeNotificationServer::start() {
    return m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                QDBusConnection::ExportAllSlots |
                                    QDBusConnection::ExportAllSignals) &&
           m_bus.registerService(serviceName);
}

QStringList FakeNotificationServer::GetCapabilities() {
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString&,
                                    const QString& summary, const QString& body,
                                    const QStringList& actions, const QVariantMap& hints, int) {
    if (refuse) {
        // This sends the error as the reply; the 0 returned after it does not reach the caller.
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Notifications are switched off"));
        return 0;
    }
    // Two new notices get 1 and 2; replacing 1 gives 1 again, and the next new one gets 3. Zero
    // stands for "replaces nothing", so the count starts at 1.
    const uint id = replacesId != 0 ? replacesId : m_nextId++;
    shown.append({id, appName, replacesId, summary, body, actions, hints});
    return id;
}

void FakeNotificationServer::CloseNotification(uint id) {
    close(id);
}

} // namespace velmora::test
