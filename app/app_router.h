#pragma once

#include <memory>

namespace velmora::router {
class Router;
}

namespace velmora::app {

class AccountLookup;

// The application's router, made from the route table: its top-level routes, the workspace shell
// with its routes and the access rules. With configured and a lookup it re-checks the rules on
// every auth event and offers the sign-in again over the page in sight when the server ends the
// account's session. It starts at "/" once started.
std::unique_ptr<router::Router> createAppRouter(bool configured, AccountLookup* lookup);

} // namespace velmora::app
