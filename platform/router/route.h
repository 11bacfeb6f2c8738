#pragma once

#include "platform/router/location.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace velmora::router {

class ShellWidget;

using PageBuilder = std::function<QWidget*(const Location&)>;

struct Route {
    QString path;
    PageBuilder build;
};

// Routes whose pages are drawn inside one shared frame.
struct ShellRoute {
    std::function<ShellWidget*()> buildShell;
    QList<Route> routes;
};

// Answers a new location to go to instead, or nothing to stay on the one given.
using Redirect = std::function<QCoro::Task<std::optional<Location>>(Location)>;

// Thrown by a redirect that cannot decide yet (the account must sign in again first): the move is
// dropped and the page in sight stays, as when a LeaveGuard keeps it.
class MoveHeld : public std::exception {
public:
    const char* what() const noexcept override { return "The move waits for the account."; }
};

struct RouterConfig {
    QList<Route> routes;
    std::optional<ShellRoute> shell;
    Redirect redirect;
    Location initialLocation;
    int redirectLimit = 5;
};

} // namespace velmora::router
