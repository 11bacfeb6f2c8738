#pragma once

#include "app/core/routing/access_rules.h"
#include "platform/router/location.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

namespace velmora::app {

class AccountLookup;

// The access rules: where a location leads for the current account, or nothing to stay. Who may
// open which path comes from the route table through rules. Without a lookup (the build has no
// backend) only the public pages open. A failed lookup is logged and leads to /account-error,
// except where the server has ended the account's session: until the account signs in again every
// move but to a public page is held (router::MoveHeld), and the page in sight stays.
class AppRedirect {
public:
    AppRedirect(bool configured, AccountLookup* lookup, AccessRules rules);
    QCoro::Task<std::optional<router::Location>> operator()(router::Location location) const;

private:
    QCoro::Task<std::optional<router::Location>> signedIn(router::Location location,
                                                          std::optional<QString> school) const;
    QCoro::Task<std::optional<router::Location>>
    withoutStaffRow(router::Location location, std::optional<QString> school) const;
    std::optional<router::Location> withStaffRow(const router::Location& location,
                                                 const QJsonObject& row, bool* signOut) const;

    bool m_configured;
    QPointer<AccountLookup> m_lookup;
    AccessRules m_rules;
};

} // namespace velmora::app
