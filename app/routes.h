#pragma once

#include "app/core/routing/access_rules.h"
#include "app/core/routing/paths.h"
#include "app/shell/app_shell_menu.h"
#include "platform/router/route.h"

#include <QList>
#include <QString>

namespace velmora::app {

// One route of the application: its path, the title its page shows, how the page is built from
// the location, who may open it and, for workspace routes in a menu, the menu's section, label
// and icon.
struct AppRoute {
    QLatin1StringView path;
    QString title;
    router::PageBuilder page;
    RouteAccess access;
    QString section;   // menu section; empty for none
    QString menuLabel; // empty when no menu shows the route
    QString icon;      // icon name of the theme; every menu entry has one

    // Inside the workspace shell (its access names staff roles).
    bool inWorkspace() const;
};

// The one route table: every route, top-level routes first and then the workspace routes, each
// group in the order the router declares them. It drives the router, the access rules and the
// workspace menus.
const QList<AppRoute>& appRoutes();
// The route of a path, or null.
const AppRoute* routeFor(const QString& path);

// The access rules the redirect applies, from the table's access column.
AccessRules accessRules();

// The workspace menu of a role: the role's fixed list of paths, each shown with its route's
// label, section and icon ("" while no profile is loaded gets the administrator's menu).
ShellMenu shellMenuFor(const QString& role);

// Builds the page of a location as the router does, with its title from the table; null for a
// path without a route. For tests and previews of a single page.
QWidget* buildPage(const router::Location& location);

} // namespace velmora::app
