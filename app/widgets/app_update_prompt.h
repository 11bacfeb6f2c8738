#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace velmora::router {
class Router;
}

namespace velmora::app {

namespace app {
class AppUpdateService;
}

// Wraps the application's content and shows its child unchanged. Over it, when it is safe to
// interrupt the user, it offers desktop alerts to each signed-in user once per run and a newer
// installer from the website's release feed (asked at most every 6 hours; "Later" puts one
// release off for 24 hours). It is safe when the prompt is enabled, the current location allows
// prompts, the application is in the foreground (or has not said yet) and nothing covers the
// page: no dialog, sheet, menu or drawer.
//
// It looks again at its start, on every change of location, whenever the alert service's
// change counter rises, every 60 seconds, on the return to the foreground and when it is
// enabled.
class AppUpdatePrompt : public QWidget {
    Q_OBJECT
public:
    static constexpr int tickMs = 60 * 1000;
    static constexpr qint64 checkSpacingSecs = 6 * 60 * 60;

    using ServiceFactory = std::function<std::unique_ptr<app::AppUpdateService>()>;

    // locations is the router whose current location promptAllowed judges; it may be null.
    AppUpdatePrompt(QWidget* child, router::Router* locations, std::function<bool()> promptAllowed,
                    bool enabled, QWidget* parent = nullptr);
    ~AppUpdatePrompt() override;

    QWidget* child() const { return m_child; }
    void setPromptEnabled(bool enabled);
    bool isPromptEnabled() const { return m_enabled; }
    // Whether the current location may show offers while enabled.
    bool mayPrompt() const { return m_enabled && m_promptAllowed && m_promptAllowed(); }
    // Whether an offer could be raised right now.
    bool isReady() const;

    // Replaces the update service the prompt creates on first use (the build's feed otherwise).
    void setServiceFactory(ServiceFactory factory) { m_serviceFactory = std::move(factory); }
    // The periodic look, which the prompt's timer runs every 60 seconds.
    void tick();
    int tickInterval() const;
    // A lifecycle change of the application; the prompt follows the application's own reports
    // and tests may report one.
    void lifecycleChanged(Qt::ApplicationState state);

private:
    void schedule();
    QCoro::Task<void> runCheck();
    QCoro::Task<void> offerNotifications();
    bool somethingCoversThePage() const;
    std::shared_ptr<app::AppUpdateService> service();

    QWidget* m_child;
    QPointer<router::Router> m_locations;
    std::function<bool()> m_promptAllowed;
    bool m_enabled;
    ServiceFactory m_serviceFactory;
    std::shared_ptr<app::AppUpdateService> m_service;
    QTimer* m_timer;
    std::optional<Qt::ApplicationState> m_lifecycle;
    std::optional<QDateTime> m_lastCheck;
    bool m_checking = false;
    bool m_offering = false;
    QSet<QString> m_offeredUsers;
    quint64 m_scheduleCounter = 0;
};

} // namespace velmora::app
