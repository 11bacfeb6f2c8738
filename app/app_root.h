#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>

namespace velmora::router {
class Router;
}

namespace velmora::app {

class AccountLookup;
class AppUpdatePrompt;
enum class AuthEvent;

// The application root: owns the router, applies captured deep links, reacts to the password-
// recovery event and to desktop-alert taps, and shows the splash over the first page.
// Without configured (no backend in this build) it starts no listener and only public pages open.
class App : public QWidget {
    Q_OBJECT
public:
    App(bool configured, AccountLookup* lookup, QUrl baseAddress = {}, QWidget* parent = nullptr);
    ~App() override;

    router::Router* router() const { return m_router.get(); }
    AppUpdatePrompt* updatePrompt() const { return m_updatePrompt; }
    bool splashShown() const { return m_splash != nullptr; }

    // Whether update offers may appear on a path (never on the entry and account pages).
    static bool promptAllowedOn(const QString& path);

private:
    void finishSplash();
    void openPendingNativeLink();
    void onAuthEvent(AuthEvent event);
    void openLessonReminder();
    QCoro::Task<void> openNotice();
    QCoro::Task<void> startDeviceAlerts();

    bool m_configured;
    QPointer<AccountLookup> m_lookup;
    QUrl m_baseAddress;
    std::unique_ptr<router::Router> m_router;
    AppUpdatePrompt* m_updatePrompt = nullptr;
    QPointer<QWidget> m_splash;
    QMetaObject::Connection m_linkSubscription;
    QMetaObject::Connection m_authSubscription;
};

} // namespace velmora::app
