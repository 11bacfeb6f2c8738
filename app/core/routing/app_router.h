#pragma once

#include <memory>

class QObject;

namespace velmora::router {
class Router;
}

namespace velmora::app {

class AccountLookup;

// The application's router: its 13 top-level routes, the workspace shell with its 40 routes and
// the access rules. With configured and a lookup it re-checks the rules on every auth event.
// It starts at "/" once started.
std::unique_ptr<router::Router> createAppRouter(bool configured, AccountLookup* lookup);

} // namespace velmora::app
