#pragma once

#include <QString>
#include <QUrl>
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

    // The installed version, one text for everything that shows or compares it.
    static QString versionText();

    // The public website's base address ("https://" + host + "/"): the update feed, installer
    // downloads, the manual and the site's pages are resolved against it.
    static QUrl websiteAddress();
    // Replaces the website's address, for tests that serve it locally; an empty address brings
    // the build's back.
    static void setWebsiteAddress(const QUrl& address);
    // The website's domain name as people read it ("velmora.app"), and its support mailbox.
    static QString websiteName();
    static QString supportEmail();

    // The platform whose installers this build is offered in the release feed.
    static QString updatePlatform();

    // The link recovery e-mails lead to; a school code (even an empty one) marks a portal
    // account's first password.
    static QString passwordResetRedirect(const std::optional<QString>& schoolCode = std::nullopt);
};

} // namespace velmora::app
