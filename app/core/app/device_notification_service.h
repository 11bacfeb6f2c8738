#pragma once

#include "app/core/common/value_notifier.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace velmora::notify {
class DesktopNotifier;
}

namespace velmora::app {
class AccountLookup;
} // namespace velmora::app

namespace velmora::app::app {

// The process-wide desktop-alert service. This is the part the application root and the update
// prompt use: its tap callbacks, one-time start, status text, change counter and the signed-in
// user's opt-in, kept per user in local preferences.
class DeviceNotificationService : public QObject {
    Q_OBJECT
public:
    static DeviceNotificationService& instance();

    static QString alertsOffText() { return QStringLiteral("Device alerts are off."); }
    static QString initializeFailedText() {
        return QStringLiteral("Device alerts could not initialize. Try enabling them again.");
    }
    static QString enabledText() {
        return QStringLiteral("Windows alerts are enabled while Velmora is running or minimized.");
    }

    // The account whose session the taps and the change counter follow; set before initialize().
    void setAccountLookup(AccountLookup* lookup) { m_lookup = lookup; }
    // The desktop-notification facility; the desktop's own (over D-Bus) unless one is set
    // before initialize(). The service takes ownership.
    void setNotifier(notify::DesktopNotifier* notifier);
    // Where the opt-ins are kept; the user's preferences file unless set.
    void setPreferencesFile(const QString& path) { m_preferencesFile = path; }

    // Does its work once per process; later calls return at once. Fails when the notification
    // facility cannot be initialised (and may then be tried again).
    QCoro::Task<void> initialize();
    bool isInitialized() const { return m_initialized; }

    // Stops desktop alerts for this run. Outside sign-out it also stores the signed-in user's
    // opt-out; at sign-out the stored opt-in stays, so that user's next sign-in starts them again.
    QCoro::Task<void> disable(bool signingOut = false);

    // The signed-in user's id when the service has started and that user has not turned alerts
    // on for this machine; none otherwise.
    QCoro::Task<std::optional<QString>> notificationPromptUser();
    // Turns alerts on for the signed-in user, starting the service first when needed. Fails with
    // "Sign in before enabling device alerts." when nobody is signed in.
    QCoro::Task<void> enable();

    // A tap on a desktop alert; acts only while a session exists.
    void handleTap(const QString& payload);

    std::function<void()> onNoticeTap;
    std::function<void()> onLessonReminderTap;

    ValueNotifier& status() { return m_status; }
    ValueNotifier& changes() { return m_changes; }

    void dispose();

private:
    DeviceNotificationService();
    void raiseChanges();
    QString optInKey(const QString& userId) const;
    QString preferencesFile() const;

    QPointer<AccountLookup> m_lookup;
    QPointer<notify::DesktopNotifier> m_notifier;
    QMetaObject::Connection m_authSubscription;
    bool m_initialized = false;
    QString m_preferencesFile;
    ValueNotifier m_status;
    ValueNotifier m_changes;
};

} // namespace velmora::app::app
