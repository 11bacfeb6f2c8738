/*
 * Shows notices through the freedesktop notification service with asynchronous D-Bus calls.
 * initialize() probes the service and subscribes to its signals, and show() refuses to run before
 * that has succeeded. Two maps tie the sides together: one leads from the caller's number to the
 * server's id, for replacing a notice, the other from the server's id to the payload a click
 * emits.
 */
#include "platform/notify/dbus_desktop_notifier.h"

#include <QCoroDBusPendingReply>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace velmora::notify {

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
constexpr int callTimeoutMs = 5000;

QDBusMessage methodCall(const QString& method) {
    return QDBusMessage::createMethodCall(service, path, interface, method);
}
} // namespace

DbusDesktopNotifier::DbusDesktopNotifier(QString applicationName, QDBusConnection bus,
                                         QObject* parent)
    : DesktopNotifier(parent)
    , m_applicationName(std::move(applicationName))
    , m_bus(std::move(bus)) {}

QCoro::Task<void> DbusDesktopNotifier::initialize() {
    if (m_initialized)
        co_return;
    if (!m_bus.isConnected())
        throw DesktopNotifierError("There is no session bus for desktop notifications.");
    QDBusPendingReply<QStringList> reply =
        m_bus.asyncCall(methodCall(QStringLiteral("GetCapabilities")), callTimeoutMs);
    co_await reply;
    // Throwing here leaves m_initialized false, so a later initialize() probes again.
    if (reply.isError())
        throw DesktopNotifierError(
            (QStringLiteral("Desktop notifications are not available: ") + reply.error().message())
                .toStdString());
    // Connected once, after the service has answered: a later initialize() returns at once.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
    m_initialized = true;
}

QCoro::Task<void> DbusDesktopNotifier::show(Notice notice) {
    if (!m_initialized)
        throw DesktopNotifierError("Desktop notifications are not initialized.");
    // An id of 0 asks the server for a new notice. If number 7 was shown as server id 42, showing
    // 7 again sends 42 and replaces it.
    const uint replaces = m_serverIds.value(notice.id, 0);
    QDBusMessage call = methodCall(QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("velmora")}};
    call << m_applicationName << replaces << QString() << notice.title << notice.body
         << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << hints << int(-1);
    QDBusPendingReply<uint> reply = m_bus.asyncCall(call, callTimeoutMs);
    co_await reply;
    if (reply.isError())
        throw DesktopNotifierError(
            (QStringLiteral("The notice could not be shown: ") + reply.error().message())
                .toStdString());
    const uint serverId = reply.value();
    // The old payload goes first because the server may answer with the same id; removing it after
    // the insert would drop the new payload.
    m_payloads.remove(replaces);
    m_payloads.insert(serverId, notice.payload);
    m_serverIds.insert(notice.id, serverId);
}

void DbusDesktopNotifier::onActionInvoked(uint serverId, const QString& actionKey) {
    const auto found = m_payloads.constFind(serverId);
    // The service's signals can concern other programs' notices, so ids without a payload here are
    // ignored.
    if (found == m_payloads.constEnd() || actionKey != QLatin1String("default"))
        return;
    emit tapped(*found);
}

void DbusDesktopNotifier::onNotificationClosed(uint serverId, uint) {
    m_payloads.remove(serverId);
    // Searched by value, as the map is keyed by the caller's number. Once the entry is gone,
    // showing that number again opens a new notice.
    m_serverIds.removeIf([serverId](auto entry) { return entry.value() == serverId; });
}

} // namespace velmora::notify
