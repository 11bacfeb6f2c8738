/*
 * Connects desktop notifications to the app: it sets up a notifier once, sends taps to the
 * matching callback and raises a counter when the alert state may have changed. The account lookup
 * decides whether a tap counts and whose preference is written, so it should be set before
 * initialize, which subscribes to it only once.
 */
#include "app/core/services/device_notification_service.h"

#include "app/core/routing/account_lookup.h"
#include "platform/notify/dbus_desktop_notifier.h"
#include "platform/storage/preferences.h"

namespace velmora::app {

namespace {
constexpr auto lessonReminderPayload = "lesson-reminder";
}

DeviceNotificationService::DeviceNotificationService()
    : m_status(alertsOffText())
    , m_changes(0) {}

// Created on first use and never deleted, so it is not torn down with other statics at exit.
DeviceNotificationService& DeviceNotificationService::instance() {
    static DeviceNotificationService* service = new DeviceNotificationService;
    return *service;
}

void DeviceNotificationService::setNotifier(notify::DesktopNotifier* notifier) {
    if (m_notifier)
        m_notifier->deleteLater();
    m_notifier = notifier;
    notifier->setParent(this);
}

QCoro::Task<void> DeviceNotificationService::initialize() {
    if (m_initialized)
        co_return;
    if (!m_notifier)
        setNotifier(new notify::DbusDesktopNotifier);
    QPointer<notify::DesktopNotifier> notifier = m_notifier;
    co_await notifier->initialize();
    // Checked again because the await lets other calls run: a second initialize may have finished,
    // or setNotifier may have replaced and deleted this notifier. Without it, taps could be
    // connected twice.
    if (m_initialized || !notifier)
        co_return;
    m_initialized = true;
    connect(notifier, &notify::DesktopNotifier::tapped, this,
            &DeviceNotificationService::handleTap);
    if (m_lookup) {
        m_authSubscription =
            connect(m_lookup, &AccountLookup::authStateChanged, this, [this] { raiseChanges(); });
    }
    raiseChanges();
}

QCoro::Task<void> DeviceNotificationService::disable(bool signingOut) {
    // Only a deliberate switch-off is remembered, per user: "u1" gets "velmora_alerts_u1" set to
    // false. Signing out leaves the saved choice alone.
    if (!signingOut && m_lookup && m_lookup->hasSession())
        storage::Preferences().setBool(
            QStringLiteral("velmora_alerts_") + m_lookup->currentUserId(), false);
    m_status.setValue(alertsOffText());
    co_return;
}

void DeviceNotificationService::handleTap(const QString& payload) {
    if (!m_lookup || !m_lookup->hasSession())
        return;
    // Any payload other than the lesson reminder's, an empty one included, counts as a notice.
    const std::function<void()>& callback =
        payload == QLatin1String(lessonReminderPayload) ? onLessonReminderTap : onNoticeTap;
    if (callback)
        callback();
}

void DeviceNotificationService::raiseChanges() {
    // The number only signals a change; counting up makes each new value differ from the last.
    m_changes.setValue(m_changes.value().toInt() + 1);
}

void DeviceNotificationService::dispose() {
    disconnect(m_authSubscription);
}

} // namespace velmora::app
