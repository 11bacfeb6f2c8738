#pragma once

#include "app/core/common/serial_tasks.h"
#include "app/core/common/value_notifier.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

namespace velmora::notify {
class DesktopNotifier;
}

namespace velmora::app {
class AccountLookup;
} // namespace velmora::app

namespace velmora::app::app::notice_poll {
struct Stored;
} // namespace velmora::app::app::notice_poll

namespace velmora::app::app {

// The process-wide desktop-alert service. Once a user has turned alerts on for this machine it
// asks the backend for that user's notices every 30 seconds and shows each one not seen before
// as a desktop notification. Per user it keeps, in local preferences, the opt-in, the time of the
// newest notice fetched (the cursor) and the ids already handled (the newest 300). Every change
// of the session checks again, one check after the other, and restarts polling with an immediate
// poll for a user whose alerts are on.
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
    static QString signedOutText() { return QStringLiteral("Sign in to enable device alerts."); }
    static QString retryText() {
        return QStringLiteral("Device alerts will retry when the connection is restored.");
    }
    static QString sessionFailedText() {
        return QStringLiteral("Device alerts could not connect. Try enabling them again.");
    }
    static QString showFailedText() {
        return QStringLiteral("Enable Velmora notifications in your device settings.");
    }
    static constexpr int pollIntervalMs = 30 * 1000;

    // Reads the notices after a cursor (none for the first read); the backend's
    // velmora_device_notices unless one is set (tests).
    using NoticeFetch = std::function<QCoro::Task<QJsonArray>(std::optional<QString> after)>;
    void setNoticeFetch(NoticeFetch fetch) { m_fetch = std::move(fetch); }

    // The account whose session the taps and the change counter follow; set before initialize().
    void setAccountLookup(AccountLookup* lookup);
    // The desktop-notification facility; the desktop's own (over D-Bus) unless one is set
    // before initialize(). The service takes ownership.
    void setNotifier(notify::DesktopNotifier* notifier);
    // Where the opt-ins are kept; the user's preferences file unless set.
    void setPreferencesFile(const QString& path) { m_preferencesFile = path; }

    // Does its work once until dispose(); later calls return at once. Fails when the notification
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

    // One poll for the alert user: shows the notices not seen before and stores what it fetched.
    // A poll running meanwhile, or a user no longer signed in, makes it do nothing.
    QCoro::Task<void> poll();
    bool isPolling() const { return m_pollTimer != nullptr; }
    // Completes once every session check asked for so far has run.
    QCoro::Task<void> sessionChecksDone() { return m_sessionChecks.idle(); }

    std::function<void()> onNoticeTap;
    std::function<void()> onLessonReminderTap;

    ValueNotifier& status() { return m_status; }
    ValueNotifier& changes() { return m_changes; }

    // Ends the service as the window that started it goes: polling stops, the account lookup
    // and the notifier's taps are let go, and the status is back to "Device alerts are off.", so
    // that the next initialize() starts it anew, as on the process's first.
    void dispose();

private:
    DeviceNotificationService();
    void raiseChanges();
    void subscribe();
    void queueSessionCheck();
    QCoro::Task<void> checkSession();
    QCoro::Task<void> startPolling();
    void stopPolling();
    QCoro::Task<void> showNotice(QString id, bool lessonReminder);
    // Stores the user's seen list and, when there is one, the cursor.
    void store(const QString& userId, const notice_poll::Stored& stored);
    QCoro::Task<QJsonArray> fetch(std::optional<QString> after);
    QString optInKey(const QString& userId) const;
    QString preferencesFile() const;

    QPointer<AccountLookup> m_lookup;
    QPointer<notify::DesktopNotifier> m_notifier;
    QMetaObject::Connection m_authSubscription;
    bool m_initialized = false;
    bool m_pollRunning = false;
    QString m_alertUser;
    QTimer* m_pollTimer = nullptr;
    SerialTasks m_sessionChecks;
    NoticeFetch m_fetch;
    QString m_preferencesFile;
    ValueNotifier m_status;
    ValueNotifier m_changes;
};

} // namespace velmora::app::app
