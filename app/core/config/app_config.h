#pragma once

#include <QString>
#include <optional>

namespace velmora::app {

// Settings fixed when the application is built.
class AppConfig {
public:
    AppConfig() = delete;

    static QString backendUrl();
    static QString publishableKey();
    // Whether the build carries a backend to talk to.
    static bool backendConfigured();
    // The deep-link scheme and host that e-mailed links open the application with.
    static QString deepLinkScheme();
    static QString deepLinkHost() { return QStringLiteral("login-callback"); }

    // The link recovery e-mails lead to; a school code (even an empty one) marks a portal
    // account's first password.
    static QString passwordResetRedirect(const std::optional<QString>& schoolCode = std::nullopt);
};

} // namespace velmora::app
