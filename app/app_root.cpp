/*
 * Joins the router, the deep links, the auth events and the desktop alerts in one widget. The
 * constructor connects the sources, applies a link that is already waiting, starts the router if
 * needed and lays the splash over its view; update prompts are enabled when the splash ends.
 * Links, alert taps and password-recovery events all end in a navigation on the same router.
 * Callbacks held by longer-lived objects and code that resumes after a wait go through QPointer,
 * since App may be gone by then.
 */
#include "app/app_root.h"

#include "app/app_router.h"
#include "app/core/app/deep_link_source.h"
#include "app/core/app/device_notification_service.h"
#include "app/core/app/recovery_link_service.h"
#include "app/core/routing/account_lookup.h"
#include "app/core/routing/paths.h"
#include "app/widgets/app_update_prompt.h"
#include "app/widgets/splash_screen.h"
#include "platform/router/router.h"

#include <QDebug>
#include <QStackedLayout>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app {

using router::Location;

namespace {

// Compared as whole paths, so having the root here does not shut out the pages below it.
constexpr std::array<QLatin1StringView, 10> entryPaths{paths::studentVote,
                                                       paths::root,
                                                       paths::login,
                                                       paths::portalLogin,
                                                       paths::teacherInvitation,
                                                       paths::teacherInvitations,
                                                       paths::resetPassword,
                                                       paths::forgotPassword,
                                                       paths::registerSchool,
                                                       paths::schoolSetup};

} // namespace

bool App::promptAllowedOn(const QString& path) {
    return std::find(entryPaths.begin(), entryPaths.end(), path) == entryPaths.end();
}

App::App(bool configured, AccountLookup* lookup, QUrl baseAddress, QWidget* parent)
    : QWidget(parent)
    , m_configured(configured)
    , m_lookup(lookup)
    , m_baseAddress(std::move(baseAddress))
    , m_router(createAppRouter(configured, lookup)) {
    setObjectName(QStringLiteral("appRoot"));
    setWindowTitle(QStringLiteral("Velmora"));

    // Without a backend none of these listeners is connected, and the destructor leaves the alert
    // service alone for the same reason.
    if (m_configured) {
        app::DeviceNotificationService& alerts = app::DeviceNotificationService::instance();
        // The alert service is a shared instance that can outlive this widget, so its callbacks
        // check self before use.
        QPointer<App> self(this);
        alerts.onLessonReminderTap = [self] {
            if (self)
                self->openLessonReminder();
        };
        alerts.onNoticeTap = [self] {
            if (self)
                self->openNotice();
        };
        alerts.setAccountLookup(lookup);
        startDeviceAlerts();

        m_linkSubscription =
            connect(app::RecoveryLinkService::links(), &app::DeepLinkSource::linkReceived, this,
                    [this](const QUrl& link) {
                        // The link must be captured first: openPendingNativeLink reads what the
                        // service has stored, not the link itself.
                        app::RecoveryLinkService::capture(link);
                        openPendingNativeLink();
                    });
        // Picks up a link captured before this widget existed, for which no signal will come.
        openPendingNativeLink();
        if (lookup)
            m_authSubscription =
                connect(lookup, &AccountLookup::authStateChanged, this, &App::onAuthEvent);
    }
    // The navigation for a waiting link may have started the router already; it is not started a
    // second time.
    if (!m_router->hasStarted())
        m_router->start();

    auto* stack = new QWidget;
    auto* layers = new QStackedLayout(stack);
    // StackAll keeps both layers visible, so the first page is drawn beneath the splash; making
    // the splash current puts it on top.
    layers->setStackingMode(QStackedLayout::StackAll);
    m_splash = new VelmoraSplashScreen([self = QPointer<App>(this)] {
        if (self)
            self->finishSplash();
    });
    layers->addWidget(m_splash);
    layers->addWidget(m_router->view());
    layers->setCurrentWidget(m_splash);

    m_updatePrompt = new AppUpdatePrompt(
        stack, m_router.get(),
        [self = QPointer<App>(this)] {
            // The path is read at each call, so the answer follows the page then in sight.
            return self && promptAllowedOn(self->m_router->currentLocation().path);
        },
        false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_updatePrompt);
}

// Cuts the link and auth connections before the router goes, so neither can navigate on a
// destroyed router. Disconnecting a connection that was never made does nothing.
App::~App() {
    disconnect(m_authSubscription);
    disconnect(m_linkSubscription);
    if (m_configured)
        app::DeviceNotificationService::instance().dispose();
    m_router.reset();
}

// Uses the shared service and no member of App, so it may resume after the widget is destroyed.
// The constructor drops the task, hence a failure is logged and shown through the service's status
// text.
QCoro::Task<void> App::startDeviceAlerts() {
    try {
        co_await app::DeviceNotificationService::instance().initialize();
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Device alerts could not start: ") +
                                  QString::fromUtf8(error.what());
        app::DeviceNotificationService::instance().status().setValue(
            app::DeviceNotificationService::initializeFailedText());
    }
}

void App::finishSplash() {
    // A second call finds no splash and changes nothing.
    if (!m_splash)
        return;
    m_splash->hide();
    // Deletion is deferred because this runs from the splash's own callback; clearing the pointer
    // makes splashShown() false at once.
    m_splash->deleteLater();
    m_splash = nullptr;
    m_updatePrompt->setPromptEnabled(m_configured);
}

// A pending route is taken out of the service and wins over a pending recovery, which is looked at
// only when there is no route.
void App::openPendingNativeLink() {
    if (const std::optional<Location> pending = app::RecoveryLinkService::takePendingRoute()) {
        m_router->go(*pending);
        return;
    }
    if (app::RecoveryLinkService::hasPendingRecovery())
        m_router->go(app::RecoveryLinkService::route());
}

void App::onAuthEvent(AuthEvent event) {
    if (event != AuthEvent::PasswordRecovery)
        return;
    // A recovery that came by link already has its own route, so the address parameters below are
    // not consulted.
    if (app::RecoveryLinkService::hasPendingRecovery()) {
        m_router->go(app::RecoveryLinkService::route());
        return;
    }
    // Starts with the base address's parameters and lets the current page's replace those of the
    // same name. With school=A&portal_setup=1 in the base and school=B on the page, the result is
    // portal_setup=1 and school=B.
    QList<QPair<QString, QString>> merged = QUrlQuery(m_baseAddress).queryItems(QUrl::FullyDecoded);
    for (const auto& [key, value] : m_router->currentLocation().query) {
        merged.removeIf([&key](const QPair<QString, QString>& item) { return item.first == key; });
        merged.append({key, value});
    }
    // The path here is a mere carrier that lets queryValue search the merged list.
    const Location combined(QStringLiteral("/"), merged);
    Location target(paths::resetPassword);
    // The school is passed on only together with portal_setup=1: portal_setup=1&school=B keeps
    // both, while school=B alone opens the reset page without parameters.
    if (combined.queryValue(QStringLiteral("portal_setup")) == QLatin1String("1")) {
        target.query.append({QStringLiteral("portal_setup"), QStringLiteral("1")});
        if (const std::optional<QString> school = combined.queryValue(QStringLiteral("school")))
            target.query.append({QStringLiteral("school"), *school});
    }
    m_router->go(target);
}

void App::openLessonReminder() {
    // Without a session the tap is ignored.
    if (m_lookup && m_lookup->hasSession())
        m_router->go(Location(paths::timetable));
}

QCoro::Task<void> App::openNotice() {
    // Both pointers are checked copies, as App and the lookup can each be destroyed while the
    // staff query runs.
    QPointer<App> self(this);
    QPointer<AccountLookup> lookup = m_lookup;
    if (!lookup || lookup->currentUserId().isEmpty())
        co_return;
    bool staff = false;
    try {
        staff = co_await lookup->hasStaffRow(lookup->currentUserId());
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Notice account lookup failed: ") +
                                  QString::fromUtf8(error.what());
        // When the query fails the kind of account is unknown, so the dashboard is opened instead
        // of guessing between the two notice pages.
        if (self)
            self->m_router->go(Location(paths::dashboard));
        co_return;
    }
    if (self)
        self->m_router->go(Location(staff ? paths::notifications : paths::portal));
}

} // namespace velmora::app
