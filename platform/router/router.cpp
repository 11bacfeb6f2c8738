/*
 * Turns a requested location into a page on screen. Each request takes a new generation number and
 * runs as a coroutine that asks the leave guard, follows redirects, builds the widget and
 * announces the location. After each wait the coroutine compares its number with m_generation and
 * stops quietly if a newer request has come, so only the latest one reaches the view. m_pending
 * holds the requested location until that request settles.
 */
#include "platform/router/router.h"

#include "platform/router/leave_guard.h"
#include "platform/router/router_view.h"
#include "platform/router/shell_widget.h"

#include <QDebug>
#include <QLabel>

namespace velmora::router {

Router::Router(RouterConfig config, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_view(new RouterView(this)) {}

// Once the view has a parent widget, that parent deletes it; only a view that was never placed is
// deleted here.
Router::~Router() {
    if (m_view && !m_view->parent())
        delete m_view;
}

QWidget* Router::view() const {
    return m_view;
}

void Router::start() {
    go(m_config.initialLocation);
}

void Router::go(const Location& target) {
    // Set before the call, because navigate may run to its end within it and clear m_pending
    // itself.
    m_pending = target;
    navigate(target, ++m_generation);
}

void Router::refresh() {
    go(m_pending.value_or(m_current));
}

// The blank page takes the old guard and shell out of the view before go looks for them, and the
// cleared m_current keeps show from treating the old location as already open.
void Router::startAfresh(const Location& target) {
    m_current = Location();
    if (m_view)
        m_view->showPage(new QWidget);
    go(target);
}

LeaveGuard::~LeaveGuard() = default;

// target is taken by value because the coroutine can outlive the caller's reference, and self
// turns null if the router is destroyed during a wait.
QCoro::Task<void> Router::navigate(Location target, quint64 generation) {
    QPointer<Router> self(this);
    if (LeaveGuard* guard = target.path != m_current.path ? visibleLeaveGuard() : nullptr) {
        const bool leave = co_await guard->mayLeave();
        if (!self || generation != self->m_generation)
            co_return;
        if (!leave) {
            // Staying: whoever followed the move (a menu's highlight) goes back to where we are.
            self->m_pending.reset();
            emit self->locationChanged(self->m_current);
            co_return;
        }
    }
    // Copied so that the callable outlives the router while its own coroutine is suspended.
    Redirect redirect = m_config.redirect;
    const int limit = m_config.redirectLimit;
    QList<Location> redirects;
    while (redirect) {
        std::optional<Location> next;
        try {
            next = co_await redirect(target);
        } catch (const MoveHeld&) {
            if (!self || generation != self->m_generation)
                co_return;
            self->m_pending.reset();
            emit self->locationChanged(self->m_current);
            co_return;
        } catch (const std::exception& error) {
            qWarning().noquote() << "Router redirect failed:" << error.what();
            // A failed redirect counts as no redirect: the loop ends and the move goes on to
            // target.
            next.reset();
        }
        if (!self || generation != self->m_generation)
            co_return;
        if (!next || *next == target)
            break;
        redirects.append(*next);
        // With a limit of 5, five redirects are followed; the sixth makes the size 6 and fails the
        // move, leaving the old page in place.
        if (redirects.size() > limit) {
            QStringList chain;
            for (const Location& step : redirects)
                chain.append(step.toString());
            self->m_pending.reset();
            self->m_lastError =
                QStringLiteral("Too many redirects: ") + chain.join(QStringLiteral(" => "));
            qWarning().noquote() << "Router:" << self->m_lastError;
            emit self->navigationFailed(self->m_lastError);
            co_return;
        }
        target = *next;
    }
    if (!self || generation != self->m_generation)
        co_return;
    // Cleared before show, so that a slot of locationChanged that calls go keeps its own pending
    // location.
    self->m_pending.reset();
    self->show(target);
}

// Reopening the location already shown builds nothing but is still announced.
void Router::show(const Location& location) {
    const bool samePlace = location == m_current && m_view && m_view->page();
    m_current = location;
    if (!samePlace) {
        if (const Route* route = topLevelRoute(location.path)) {
            m_view->showPage(route->build(location));
        } else if (const Route* child = shellChildRoute(location.path)) {
            // A null shell tells showInShell to reuse the frame already in the view.
            ShellWidget* shell = m_view->shell() ? nullptr : m_config.shell->buildShell();
            m_view->showInShell(child->build(location), shell);
        } else {
            auto* missing = new QLabel(QStringLiteral("Page not found: ") + location.path);
            missing->setAlignment(Qt::AlignCenter);
            m_view->showPage(missing);
        }
    }
    emit locationChanged(location);
}

QStringList Router::topLevelPaths() const {
    QStringList result;
    for (const Route& route : m_config.routes)
        result.append(route.path);
    return result;
}

QStringList Router::shellPaths() const {
    QStringList result;
    if (m_config.shell) {
        for (const Route& route : m_config.shell->routes)
            result.append(route.path);
    }
    return result;
}

const Route* Router::topLevelRoute(const QString& path) const {
    for (const Route& route : m_config.routes) {
        if (route.path == path)
            return &route;
    }
    return nullptr;
}

const Route* Router::shellChildRoute(const QString& path) const {
    if (!m_config.shell)
        return nullptr;
    for (const Route& route : m_config.shell->routes) {
        if (route.path == path)
            return &route;
    }
    return nullptr;
}

LeaveGuard* Router::visibleLeaveGuard() const {
    if (!m_view)
        return nullptr;
    for (QWidget* widget : m_view->findChildren<QWidget*>()) {
        // Guards on hidden pages are passed over, and the first visible one found answers alone.
        if (auto* guard = dynamic_cast<LeaveGuard*>(widget); guard && widget->isVisible())
            return guard;
    }
    return nullptr;
}

Router* Router::of(const QWidget* widget) {
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (const auto* view = qobject_cast<const RouterView*>(at))
            return view->router();
    }
    return nullptr;
}

} // namespace velmora::router
