#pragma once

#include "platform/router/location.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

namespace velmora::app {

class AccountLookup;

// The access rules: where a location leads for the current account, or nothing to stay.
// Without a lookup (the build has no backend) only the public pages open. It never throws:
// a failed lookup is logged and leads to /account-error.
class AppRedirect {
public:
    AppRedirect(bool configured, AccountLookup* lookup);
    QCoro::Task<std::optional<router::Location>> operator()(router::Location location) const;

private:
    QCoro::Task<std::optional<router::Location>> signedIn(router::Location location,
                                                          std::optional<QString> school) const;
    QCoro::Task<std::optional<router::Location>>
    withoutStaffRow(router::Location location, std::optional<QString> school) const;
    static std::optional<router::Location> withStaffRow(const router::Location& location,
                                                        const QJsonObject& row, bool* signOut);

    bool m_configured;
    QPointer<AccountLookup> m_lookup;
};

} // namespace velmora::app
