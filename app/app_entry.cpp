/*
 * Brings the application up inside the host's window in two stages. The synchronous stage,
 * startModule, prepares the QApplication, the locale and an empty window layout; the asynchronous
 * one, start, waits for the recovery links and the backend client and then puts the App widget
 * into that layout. The second stage is not awaited, so the host gets its answer possibly before
 * any page exists. Failures of the backend are logged and never stop the start: without a client,
 * App is built as unconfigured. Links that may carry a sign-in go to detectSession, both the
 * launch link and those arriving later.
 */
#include "app/app_entry.h"

#include "app/app_root.h"
#include "app/core/app/deep_link_source.h"
#include "app/core/app/linked_route.h"
#include "app/core/app/recovery_link_service.h"
#include "app/core/config/app_config.h"
#include "app/core/routing/backend_account_lookup.h"
#include "app/theme/app_resources.h"
#include "app/theme/app_theme.h"
#include "app/widgets/field_text_rule.h"
#include "app/widgets/input_rules.h"
#include "app/widgets/plain_text_rule.h"
#include "app/widgets/scroll_area_stops.h"
#include "app/widgets/window_close_question.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/host/module_host.h"
#include "platform/host/plugin_registry.h"
#include "platform/storage/secure_store.h"
#include "platform/ui/url_launcher.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

backend::ClientOptions clientOptions(platform::PluginRegistry* registry) {
    backend::ClientOptions options;
    options.baseUrl = QUrl(AppConfig::backendUrl());
    options.publishableKey = AppConfig::publishableKey();
    options.auth.flow = backend::AuthFlow::Pkce;
    options.auth.autoRefreshToken = true;
    options.auth.persistSession = true;
    options.auth.detectSessionInLinks = true;
    // Without a registry the store stays unset, which leads to the message below rather than to a
    // failure.
    if (registry)
        options.secureStore = registry->get<storage::SecureStore>(
            QString::fromLatin1(platform::plugin_names::secureStorage));
    if (!options.secureStore)
        qDebug() << "No secure storage is registered: the session is kept for this run only.";
    // The lambda below outlives this function, so it holds a QPointer: once the launcher is
    // destroyed, opening a link answers false instead of reaching a dead object.
    QPointer<ui::UrlLauncher> launcher =
        registry ? registry->get<ui::UrlLauncher>(
                       QString::fromLatin1(platform::plugin_names::urlLauncher))
                 : nullptr;
    options.urlLauncher = [launcher](const QUrl& url) {
        return launcher && launcher->openUrl(url);
    };
    return options;
}

// Lets the backend client sign in from a link that carries an auth result.
QCoro::Task<void> detectSession(QUrl link) {
    // Other links are dropped here, before the client sees them.
    if (!app::mayCarrySignIn(link, AppConfig::websiteAddress()))
        co_return;
    try {
        // Both callers drop this task, so an exception has nobody to reach and is logged here
        // instead.
        co_await backend::BackendClient::instance().auth().handleIncomingLink(link);
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Sign-in link could not be used: ") +
                                  QString::fromUtf8(error.what());
    }
}

// The window is held by QPointer because it may close during either wait below.
QCoro::Task<void> start(QPointer<QWidget> window, platform::PluginRegistry* registry) {
    // Comes first because the launch link and the link source are read from this service further
    // down.
    co_await app::RecoveryLinkService::initialize();
    bool configured = AppConfig::backendConfigured();
    AccountLookup* lookup = nullptr;
    if (configured) {
        backend::BackendClient* client = nullptr;
        try {
            client = co_await backend::BackendClient::initialize(clientOptions(registry));
        } catch (const std::exception& error) {
            // The stored session could not be restored; the client still serves a new sign-in.
            qWarning().noquote() << QStringLiteral("The backend session could not be restored: ") +
                                        QString::fromUtf8(error.what());
            if (backend::BackendClient::isInitialized())
                client = &backend::BackendClient::instance();
        }
        // With no client at all the lookup stays null and configured turns false, so App opens
        // public pages only.
        if (client) {
            lookup = new BackendAccountLookup(client, client);
            if (const std::optional<QUrl> launch = app::RecoveryLinkService::launchLink())
                detectSession(*launch);
            // The client is the context object, so the connection ends with it.
            QObject::connect(app::RecoveryLinkService::links(), &app::DeepLinkSource::linkReceived,
                             client, [](const QUrl& link) { detectSession(link); });
        } else {
            configured = false;
        }
    }
    if (!window)
        co_return;
    auto* app = new App(configured, lookup,
                        QUrl::fromLocalFile(QDir::currentPath() + QLatin1Char('/')), window);
    window->layout()->addWidget(app);
}

} // namespace

int startModule(platform::ModuleHost* host) {
    // Refused before anything is changed, so a host without a window keeps its state.
    if (!host || !host->window)
        return 1;
    initResources();
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        AppTheme::apply(*application);
        InputRules::install(*application);
        PlainTextRule::install(*application);
        FieldTextRule::install(*application);
        ScrollAreaStops::install(*application);
        WindowCloseQuestion::install(*application);
    }
    // Set before start() so that locales built by default in the pages are US English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The layout has to exist before start() runs, because start() adds App through
    // window->layout() and may get there without suspending.
    auto* layout = new QVBoxLayout(host->window);
    layout->setContentsMargins(0, 0, 0, 0);
    start(host->window, host->registry);
    return 0;
}

} // namespace velmora::app
