#include "app/app_router.h"

#include "app/core/routing/account_lookup.h"
#include "app/core/routing/app_redirect.h"
#include "app/core/routing/paths.h"
#include "app/core/routing/router_refresh_stream.h"
#include "app/features/auth/sign_in_again_offer.h"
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
        router::Router* shown = appRouter.get();
        // Before the refresh below: another account signing in after an ended session has its
        // pages built anew rather than kept where they stand.
        new SignInAgainOffer(shown, lookup);
        auto* refresh = new RouterRefreshStream(lookup, shown);
        QObject::connect(refresh, &RouterRefreshStream::changed, shown, [shown] {
            // The portal sign-in page answers a sign-in made on it: its claim with the school code
            // typed there decides where the parent goes, not the router's claim with the code the
            // address happened to carry.
            if (!shown->isNavigating() && shown->currentLocation().path == paths::portalLogin)
                return;
            shown->refresh();
        });
    }
    return appRouter;
}

} // namespace velmora::app
