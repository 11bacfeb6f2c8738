#pragma once

#include "platform/router/location.h"
#include "platform/router/route.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace velmora::router {

class LeaveGuard;
class RouterView;

// Owns navigation: a move to another location first asks a visible LeaveGuard of the current page,
// then runs the redirect (following at most redirectLimit redirects in a row), then builds the
// matching page into the view. A newer move supersedes one still waiting.
class Router : public QObject {
    Q_OBJECT
public:
    explicit Router(RouterConfig config, QObject* parent = nullptr);
    ~Router() override;

    // The widget that shows the current page; the caller places it and owns it.
    QWidget* view() const;

    Location currentLocation() const { return m_current; }
    QStringList topLevelPaths() const;
    QStringList shellPaths() const;
    bool isNavigating() const { return m_pending.has_value(); }
    // Whether any move has been asked for yet.
    bool hasStarted() const { return m_generation > 0; }
    QString lastError() const { return m_lastError; }

    // Starts at the configured initial location.
    void start();
    void go(const Location& target);
    void go(const QString& target) { go(Location::parse(target)); }
    // Runs the redirect again for the location being opened, or the current one.
    void refresh();
    // Drops the page in sight, and its shell, without asking, and goes to target: the page the
    // move lands on is built anew even where the old one stood (another account signed in).
    void startAfresh(const Location& target);

    // The router whose view holds widget, or null.
    static Router* of(const QWidget* widget);

signals:
    void locationChanged(const velmora::router::Location& location);
    void navigationFailed(const QString& reason);

private:
    QCoro::Task<void> navigate(Location target, quint64 generation);
    void show(const Location& location);
    LeaveGuard* visibleLeaveGuard() const;
    const Route* topLevelRoute(const QString& path) const;
    const Route* shellChildRoute(const QString& path) const;

    RouterConfig m_config;
    QPointer<RouterView> m_view;
    Location m_current;
    std::optional<Location> m_pending;
    quint64 m_generation = 0;
    QString m_lastError;
};

} // namespace velmora::router
