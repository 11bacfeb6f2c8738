/*
 * Turns backend notices into desktop notifications for the signed-in user who has opted in.
 * initialize connects the notifier's taps and the account's auth events; each such event queues a
 * session check, which starts or stops polling for the current user. A poll fetches rows after the
 * stored cursor, shows the unseen ones and writes the progress back to preferences. m_alertUser
 * names the user being polled for and must match the account's current user, or a poll does
 * nothing. Coroutines here can outlive a session or the objects they use, so they check again
 * after suspending.
 */
#include "app/core/app/device_notification_service.h"

#include "app/core/app/notice_poll.h"
#include "app/core/common/shared_client.h"
#include "app/core/routing/account_lookup.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"
#include "platform/notify/dbus_desktop_notifier.h"
#include "platform/storage/preferences.h"

#include <QDebug>
#include <QJsonValue>

namespace velmora::app::app {

namespace {

// The user id is part of each key, so accounts sharing a machine keep separate progress.
QString cursorKey(const QString& userId) {
    return QStringLiteral("velmora_alert_cursor_") + userId;
}

QString seenKey(const QString& userId) {
    return QStringLiteral("velmora_alert_seen_") + userId;
}

} // namespace

DeviceNotificationService::DeviceNotificationService()
    : m_status(alertsOffText())
    , m_changes(0) {}

DeviceNotificationService& DeviceNotificationService::instance() {
    // The object is allocated once and never deleted, so its destructor does not run during static
    // teardown at exit.
    static DeviceNotificationService* service = new DeviceNotificationService;
    return *service;
}

// The pointer must not be null. Taps are connected only in initialize, so a notifier set after
// that would show notices without its taps being heard.
void DeviceNotificationService::setNotifier(notify::DesktopNotifier* notifier) {
    if (m_notifier)
        m_notifier->deleteLater();
    m_notifier = notifier;
    notifier->setParent(this);
}

// The old subscription is dropped first, so events of a former lookup no longer count. Before
// initialize the lookup is only remembered; afterwards it is subscribed to at once.
void DeviceNotificationService::setAccountLookup(AccountLookup* lookup) {
    disconnect(m_authSubscription);
    m_lookup = lookup;
    if (m_initialized)
        subscribe();
}

// Every auth-state event raises the change counter and checks the session again.
void DeviceNotificationService::subscribe() {
    if (!m_lookup)
        return;
    m_authSubscription = connect(m_lookup, &AccountLookup::authStateChanged, this, [this] {
        raiseChanges();
        queueSessionCheck();
    });
}

QCoro::Task<void> DeviceNotificationService::initialize() {
    if (m_initialized)
        co_return;
    if (!m_notifier)
        setNotifier(new notify::DbusDesktopNotifier);
    // The notifier can be replaced or destroyed while its initialisation is awaited, hence the
    // guarded pointer.
    QPointer<notify::DesktopNotifier> notifier = m_notifier;
    co_await notifier->initialize();
    // An overlapping call may have finished first; going on would connect the taps and auth events
    // twice.
    if (m_initialized || !notifier)
        co_return;
    m_initialized = true;
    connect(notifier, &notify::DesktopNotifier::tapped, this,
            &DeviceNotificationService::handleTap);
    subscribe();
    raiseChanges();
    queueSessionCheck();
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
    // A missing entry counts as not opted in, so a user who was never asked is returned as well as
    // one who opted out.
    const std::optional<bool> optedIn =
        storage::Preferences(preferencesFile()).getBool(optInKey(userId));
    if (optedIn.value_or(false) || !m_lookup || m_lookup->currentUserId() != userId)
        co_return std::nullopt;
    co_return userId;
}

// The sign-in check comes after initialize, because the session may change during that wait.
QCoro::Task<void> DeviceNotificationService::enable() {
    co_await initialize();
    if (!m_lookup || !m_lookup->hasSession() || m_lookup->currentUserId().isEmpty())
        throw FormatError(QStringLiteral("Sign in before enabling device alerts."));
    const QString userId = m_lookup->currentUserId();
    storage::Preferences(preferencesFile()).setBool(optInKey(userId), true);
    // This must be set before polling starts, since poll returns at once when m_alertUser is not
    // the current user.
    m_alertUser = userId;
    co_await startPolling();
}

QCoro::Task<void> DeviceNotificationService::disable(bool signingOut) {
    stopPolling();
    // The opt-out is written under the current user's id, so it needs a live session; at sign-out
    // the stored choice is left alone.
    if (!signingOut && m_lookup && m_lookup->hasSession())
        storage::Preferences(preferencesFile()).setBool(optInKey(m_lookup->currentUserId()), false);
    m_status.setValue(alertsOffText());
    co_return;
}

void DeviceNotificationService::queueSessionCheck() {
    QPointer<DeviceNotificationService> self(this);
    // The outer lambda takes the guarded pointer as a parameter because a coroutine copies its
    // parameters into its frame, whereas captures would die with the temporary lambda. The inner
    // job does use a capture and reads it again after suspending, so the queue has to keep the job
    // object until it finishes.
    [](QPointer<DeviceNotificationService> service) -> QCoro::Task<void> {
        SerialTasks::Job check = [service]() -> QCoro::Task<void> {
            if (!service)
                co_return;
            // Errors are caught inside the job, so a failed check ends as a status text and does
            // not reach the queue.
            try {
                co_await service->checkSession();
            } catch (const std::exception& error) {
                qDebug() << "Device alerts: session check failed:" << error.what();
                if (service)
                    service->m_status.setValue(sessionFailedText());
            }
        };
        co_await service->m_sessionChecks.run(std::move(check));
    }(self);
}

QCoro::Task<void> DeviceNotificationService::checkSession() {
    const QString userId = m_lookup ? m_lookup->currentUserId() : QString();
    // When the user changes, the timer is stopped before the new id is stored, so the former
    // user's polling does not carry over. A sign-out takes the same path with an empty id.
    if (userId != m_alertUser) {
        stopPolling();
        m_alertUser = userId;
    }
    if (userId.isEmpty()) {
        m_status.setValue(signedOutText());
        co_return;
    }
    if (storage::Preferences(preferencesFile()).getBool(optInKey(userId)).value_or(false))
        co_await startPolling();
    else
        m_status.setValue(alertsOffText());
}

QCoro::Task<void> DeviceNotificationService::startPolling() {
    QPointer<DeviceNotificationService> self(this);
    stopPolling();
    co_await poll();
    if (!self)
        co_return;
    // Another call may have created a timer while the poll was awaited. Without this second stop
    // its pointer would be overwritten and both timers would keep firing.
    stopPolling();
    m_pollTimer = new QTimer(this);
    // The task is not awaited: a QCoro task starts at once and runs on after its handle is
    // dropped. m_pollRunning makes a tick do nothing while a slow poll is still under way.
    connect(m_pollTimer, &QTimer::timeout, this, [this] { poll(); });
    m_pollTimer->start(pollIntervalMs);
    m_status.setValue(enabledText());
}

void DeviceNotificationService::stopPolling() {
    if (!m_pollTimer)
        return;
    m_pollTimer->stop();
    // deleteLater keeps the timer alive until control returns to the event loop, and the null
    // pointer makes isPolling false at once.
    m_pollTimer->deleteLater();
    m_pollTimer = nullptr;
}

QCoro::Task<QJsonArray> DeviceNotificationService::fetch(std::optional<QString> after) {
    if (m_fetch)
        co_return co_await m_fetch(after);
    if (!hasSharedClient())
        throw PlainError(QStringLiteral("The backend is not configured."));
    // The first read has no cursor and sends p_after as JSON null.
    const QJsonObject args{{QStringLiteral("p_after"), after ? QJsonValue(*after) : QJsonValue()}};
    const QJsonValue reply =
        co_await sharedClient().rpc(QStringLiteral("velmora_device_notices"), args);
    // A reply of another shape is thrown as an error, so poll shows the retry text and leaves
    // cursor and seen list as they were.
    if (!reply.isArray())
        throw PlainError(QStringLiteral("The device notices did not arrive as a list."));
    co_return reply.toArray();
}

QCoro::Task<void> DeviceNotificationService::poll() {
    if (m_pollRunning || m_alertUser.isEmpty() || !m_lookup ||
        m_lookup->currentUserId() != m_alertUser)
        co_return;
    QPointer<DeviceNotificationService> self(this);
    m_pollRunning = true;
    // The id is copied because m_alertUser may change during the awaits below; the keys must stay
    // those of the user the rows were fetched for.
    const QString userId = m_alertUser;
    try {
        const std::optional<QString> cursor =
            storage::Preferences(preferencesFile()).getString(cursorKey(userId));
        const QJsonArray rows = co_await fetch(cursor);
        if (!self)
            co_return;
        // A poll that outlived a sign-out or a change of user stores nothing.
        if (m_lookup && m_lookup->currentUserId() == userId) {
            const QStringList seen = storage::Preferences(preferencesFile())
                                         .getStringList(seenKey(userId))
                                         .value_or(QStringList());
            const notice_poll::Outcome outcome = notice_poll::afterReply(cursor, seen, rows);
            // Each notice is stored as seen once it is shown: quitting in the middle of a poll
            // never shows it again.
            for (const notice_poll::Notice& notice : outcome.show) {
                co_await showNotice(notice.id, notice.lessonReminder);
                if (!self)
                    co_return;
                // Progress is computed afresh from the cursor and seen list read earlier, up to
                // and including this notice's row: for row 2 it passes 3.
                store(userId, notice_poll::storedAfter(cursor, seen, rows, notice.row + 1));
            }
            // The final state is stored even when there was nothing to show.
            store(userId, outcome.stored);
        }
    } catch (const std::exception& error) {
        qDebug() << "Device alerts: poll failed:" << error.what();
        if (self)
            m_status.setValue(retryText());
    }
    // The flag is cleared after success and failure alike; left set, it would block every later
    // poll.
    if (self)
        m_pollRunning = false;
}

// Without a cursor in the outcome, the one already stored stays in place.
void DeviceNotificationService::store(const QString& userId, const notice_poll::Stored& stored) {
    storage::Preferences preferences(preferencesFile());
    preferences.setStringList(seenKey(userId), stored.seen);
    if (stored.cursor)
        preferences.setString(cursorKey(userId), *stored.cursor);
}

QCoro::Task<void> DeviceNotificationService::showNotice(QString id, bool lessonReminder) {
    notice_poll::Notice notice;
    notice.id = id;
    notice.lessonReminder = lessonReminder;
    QPointer<notify::DesktopNotifier> notifier = m_notifier;
    QPointer<DeviceNotificationService> self(this);
    try {
        // A missing notifier is raised as an error so that it ends in the same log line and status
        // text as a failed show. Errors stop here, and poll goes on with the next notice.
        if (!notifier)
            throw notify::DesktopNotifierError("No desktop notifier is set.");
        co_await notifier->show(
            notify::Notice{notice_poll::numberOf(id), notice_poll::titleOf(notice),
                           notice_poll::bodyOf(notice), notice_poll::payloadOf(notice)});
    } catch (const std::exception& error) {
        qDebug() << "Device alerts: a notification could not be shown:" << error.what();
        if (self)
            m_status.setValue(showFailedText());
    }
}

void DeviceNotificationService::handleTap(const QString& payload) {
    if (!m_lookup || !m_lookup->hasSession())
        return;
    // Any payload other than the lesson reminder's goes to onNoticeTap; a callback that was not
    // set is skipped.
    const std::function<void()>& callback =
        payload == notice_poll::lessonReminderPayload ? onLessonReminderTap : onNoticeTap;
    if (callback)
        callback();
}

void DeviceNotificationService::raiseChanges() {
    // Listeners need only see that the number has changed; its size carries no meaning.
    m_changes.setValue(m_changes.value().toInt() + 1);
}

void DeviceNotificationService::dispose() {
    stopPolling();
    disconnect(m_authSubscription);
    // With no lookup, a poll does nothing and a session check still in the queue finds no user.
    // The lookup has to be set again before a later initialize can follow a session.
    m_lookup = nullptr;
    // The notifier itself is kept for the next initialize; cutting its connections keeps that call
    // from connecting the taps a second time.
    if (m_notifier)
        disconnect(m_notifier, nullptr, this, nullptr);
    m_initialized = false;
    m_alertUser.clear();
    m_status.setValue(alertsOffText());
}

} // namespace velmora::app::app
