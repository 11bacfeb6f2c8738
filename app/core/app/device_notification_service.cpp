#include "app/core/app/device_notification_service.h"

#include "app/core/routing/account_lookup.h"
#include "platform/base/errors.h"
#include "platform/notify/dbus_desktop_notifier.h"
#include "platform/storage/preferences.h"

namespace velmora::app::app {

namespace {
constexpr auto lessonReminderPayload = "lesson-reminder";
}

DeviceNotificationService::DeviceNotificationService()
    : m_status(alertsOffText())
    , m_changes(0) {}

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

QString DeviceNotificationService::optInKey(const QString& userId) const {
    return QStringLiteral("velmora_alerts_") + userId;
}

QString DeviceNotificationService::preferencesFile() const {
    return m_preferencesFile.isEmpty() ? storage::Preferences::defaultFilePath()
                                       : m_preferencesFile;
}

QCoro::Task<std::optional<QString>> DeviceNotificationService::notificationPromptUser() {
    if (!m_initialized || !m_lookup || !m_lookup->hasSession())
        co_return std::nullopt;
    const QString userId = m_lookup->currentUserId();
    if (userId.isEmpty())
        co_return std::nullopt;
    const std::optional<bool> optedIn =
        storage::Preferences(preferencesFile()).getBool(optInKey(userId));
    if (optedIn.value_or(false) || !m_lookup || m_lookup->currentUserId() != userId)
        co_return std::nullopt;
    co_return userId;
}

QCoro::Task<void> DeviceNotificationService::enable() {
    co_await initialize();
    if (!m_lookup || !m_lookup->hasSession() || m_lookup->currentUserId().isEmpty())
        throw FormatError(QStringLiteral("Sign in before enabling device alerts."));
    storage::Preferences(preferencesFile()).setBool(optInKey(m_lookup->currentUserId()), true);
    m_status.setValue(enabledText());
}

QCoro::Task<void> DeviceNotificationService::disable(bool signingOut) {
    if (!signingOut && m_lookup && m_lookup->hasSession())
        storage::Preferences(preferencesFile()).setBool(optInKey(m_lookup->currentUserId()), false);
    m_status.setValue(alertsOffText());
    co_return;
}

void DeviceNotificationService::handleTap(const QString& payload) {
    if (!m_lookup || !m_lookup->hasSession())
        return;
    const std::function<void()>& callback =
        payload == QLatin1String(lessonReminderPayload) ? onLessonReminderTap : onNoticeTap;
    if (callback)
        callback();
}

void DeviceNotificationService::raiseChanges() {
    m_changes.setValue(m_changes.value().toInt() + 1);
}

void DeviceNotificationService::dispose() {
    disconnect(m_authSubscription);
}

} // namespace velmora::app::app
