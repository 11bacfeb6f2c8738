#include "app/app_router.h"

#include "app/core/routing/account_lookup.h"
#include "app/core/routing/app_redirect.h"
#include "app/core/routing/router_refresh_stream.h"
#include "app/routes.h"
#include "app/shell/app_shell.h"
#include "platform/router/router.h"

namespace velmora::app {

using router::Location;
using router::Route;

std::unique_ptr<router::Router> createAppRouter(bool configured, AccountLookup* lookup) {
    router::RouterConfig config;
    QList<Route> workspace;
    for (const AppRoute& route : appRoutes()) {
        // Every page gets its title from the table.
        Route declared{QString(route.path), [](const Location& at) { return buildPage(at); }};
        (route.inWorkspace() ? workspace : config.routes).append(declared);
    }
    config.shell = router::ShellRoute{
        []() -> router::ShellWidget* { return new AppShell(&shellMenuFor); }, workspace};
    config.redirect = AppRedirect(configured, lookup, accessRules());
    config.initialLocation = Location(paths::root);
    config.redirectLimit = 5;
    auto appRouter = std::make_unique<router::Router>(std::move(config));
    if (configured && lookup) {
        auto* refresh = new RouterRefreshStream(lookup, appRouter.get());
        QObject::connect(refresh, &RouterRefreshStream::changed, appRouter.get(),
                         &router::Router::refresh);
    }
    return appRouter;
}

} // namespace velmora::app
