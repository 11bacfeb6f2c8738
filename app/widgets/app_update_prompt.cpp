/*
 * Decides when the two offers may interrupt the user. Every trigger goes through schedule() to
 * runCheck(), which first lets offerNotifications() run and then asks for a newer release. Each
 * stage has a flag against running twice and compares the trigger counter before and after, so a
 * trigger that came during its waits leads to another look. Readiness is tested again after the
 * waits, since the page, the location or the application's state may have changed meanwhile.
 */
#include "app/widgets/app_update_prompt.h"

#include "app/core/app/app_update_service.h"
#include "app/core/app/device_notification_service.h"
#include "app/core/config/app_config.h"
#include "app/core/routing/account_lookup.h"
#include "app/widgets/app_update_dialogs.h"
#include "app/widgets/modal_overlay.h"
#include "platform/base/clock.h"
#include "platform/router/router.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora::app {

AppUpdatePrompt::AppUpdatePrompt(QWidget* child, router::Router* locations,
                                 std::function<bool()> promptAllowed, bool enabled, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_locations(locations)
    , m_promptAllowed(std::move(promptAllowed))
    , m_enabled(enabled)
    , m_timer(new QTimer(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);

    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &AppUpdatePrompt::lifecycleChanged);
    // Without a router, changes of location trigger nothing; the timer and the other signals still
    // do.
    if (locations)
        connect(locations, &router::Router::locationChanged, this, [this] { schedule(); });
    connect(&app::DeviceNotificationService::instance().changes(), &ValueNotifier::changed, this,
            [this] { schedule(); });
    m_timer->setInterval(tickMs);
    connect(m_timer, &QTimer::timeout, this, &AppUpdatePrompt::tick);
    m_timer->start();
    // The first look runs from the event loop, after the constructor has returned, so a service
    // factory set right after construction is still used.
    schedule();
}

AppUpdatePrompt::~AppUpdatePrompt() = default;

void AppUpdatePrompt::setPromptEnabled(bool enabled) {
    // Only the step from off to on asks for a look; setting the same value again does nothing
    // more.
    const bool turnedOn = enabled && !m_enabled;
    m_enabled = enabled;
    if (turnedOn)
        schedule();
}

int AppUpdatePrompt::tickInterval() const {
    // A stopped timer reads as 0, a running one as its 60000 milliseconds.
    return m_timer->isActive() ? m_timer->interval() : 0;
}

void AppUpdatePrompt::tick() {
    schedule();
}

void AppUpdatePrompt::lifecycleChanged(Qt::ApplicationState state) {
    m_lifecycle = state;
    if (state == Qt::ApplicationActive)
        schedule();
    // Sent to the background: the next return may offer alerts again to those who chose Later.
    const bool paused = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
    // An inactive application, such as one behind another window, is not paused and keeps the set.
    // It is also left alone while an offer runs, which adds its user only at the end.
    if (paused && !m_offering)
        m_offeredUsers.clear();
}

bool AppUpdatePrompt::somethingCoversThePage() const {
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    const QWidget* root = window();
    // The application-wide checks above miss visible dialogs that are not modal and widgets inside
    // the page that only mark themselves with the property. Hidden ones do not count.
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        if (qobject_cast<const QDialog*>(widget) || widget->property(coversPageProperty).toBool())
            return true;
    }
    return false;
}

bool AppUpdatePrompt::isReady() const {
    // Before the first report there is no state, and that counts as foreground.
    const bool foreground = !m_lifecycle || *m_lifecycle == Qt::ApplicationActive;
    return mayPrompt() && foreground && !somethingCoversThePage();
}

std::shared_ptr<app::AppUpdateService> AppUpdatePrompt::service() {
    // Created at the first check and then kept, so a factory set later has no effect. Shared
    // ownership lets a check hold the service while it waits, even if the prompt is destroyed.
    if (!m_service) {
        m_service = m_serviceFactory ? std::shared_ptr<app::AppUpdateService>(m_serviceFactory())
                                     : std::make_shared<app::AppUpdateService>();
    }
    return m_service;
}

// Several triggers in one pass of the event loop lead to one look, and a trigger while a look
// runs to one more afterwards.
void AppUpdatePrompt::schedule() {
    // Counted at the request and not at the look, so a stage that is still waiting can see that
    // something happened.
    ++m_scheduleCounter;
    QTimer::singleShot(0, this, [this] { runCheck(); });
}

QCoro::Task<void> AppUpdatePrompt::runCheck() {
    QPointer<AppUpdatePrompt> self(this);
    if (!isReady())
        co_return;
    co_await offerNotifications();
    if (!self || m_checking || !isReady())
        co_return;
    // With 5 noted here, a change of location during the check makes the counter 6, and the
    // comparison at the end schedules another look.
    const quint64 noted = m_scheduleCounter;
    m_checking = true;
    try {
        // Six hours are 21600 seconds: after a check at 08:00, a look at 13:59 skips the request
        // and one at 14:00 makes it. A failed check leaves m_lastCheck as it was, so the next look
        // may ask again.
        const bool spaced = !m_lastCheck || m_lastCheck->secsTo(Clock::now()) >= checkSpacingSecs;
        if (spaced) {
            const std::shared_ptr<app::AppUpdateService> updates = service();
            const QString platform = AppConfig::updatePlatform();
            const std::optional<app::AppRelease> release = co_await updates->check(platform);
            // A check that ends while an offer cannot be shown does not count as done.
            if (self && isReady()) {
                m_lastCheck = Clock::now();
                if (release) {
                    co_await AppUpdateDialog::offer(this, *release);
                    // Reached after either button. It uses only local copies, so it works even if
                    // the prompt was destroyed while the dialog was open.
                    co_await updates->remindLater(platform, *release);
                }
            }
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Update check failed: ") +
                                  QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // Cleared after the catch, so a failed check does not block later ones.
    m_checking = false;
    if (m_scheduleCounter != noted)
        schedule();
}

QCoro::Task<void> AppUpdatePrompt::offerNotifications() {
    QPointer<AppUpdatePrompt> self(this);
    if (m_offering || !isReady())
        co_return;
    m_offering = true;
    const quint64 noted = m_scheduleCounter;
    try {
        app::DeviceNotificationService& alerts = app::DeviceNotificationService::instance();
        const std::optional<QString> user = co_await alerts.notificationPromptUser();
        if (self && user && !m_offeredUsers.contains(*user) && isReady()) {
            // Asked twice: the dialog opens only if the second answer names the same user and the
            // page is still free after that wait.
            const std::optional<QString> again = co_await alerts.notificationPromptUser();
            if (self && again == user && isReady()) {
                const bool offered = co_await AlertsOfferDialog::offer(this, *user);
                // A user whose offer ended without a result is not noted and can get the offer at
                // a later look.
                if (self && offered)
                    m_offeredUsers.insert(*user);
            }
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Alerts offer failed: ") +
                                  QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_offering = false;
    if (m_scheduleCounter != noted)
        schedule();
}

} // namespace velmora::app
