#pragma once

#include "platform/router/location.h"

#include <QCoro/QCoroTask>
#include <QList>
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

struct RouterConfig {
    QList<Route> routes;
    std::optional<ShellRoute> shell;
    Redirect redirect;
    Location initialLocation;
    int redirectLimit = 5;
};

} // namespace velmora::router
