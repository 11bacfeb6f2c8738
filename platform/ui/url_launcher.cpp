/*
 * Sorts addresses into the application's own links, which go to a registered handler, and web or
 * mail addresses, which may go to the desktop; the rest are refused. Until openOwnLinksWith() is
 * called, no link counts as own.
 */
#include "platform/ui/url_launcher.h"

#include <QDesktopServices>

namespace velmora::ui {

// Only web and mail addresses: a file: or custom-scheme address from outside input could
// otherwise open or run a local program.
bool UrlLauncher::isLaunchable(const QUrl& url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mailto address has no host; its recipient stands in the path.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void UrlLauncher::openOwnLinksWith(const QString& scheme,
                                   std::function<void(const QUrl&)> handler) {
    // Stored in lower case because openedAsOwnLink() compares in lower case. A later call replaces
    // both scheme and handler.
    m_ownScheme = scheme.toLower();
    m_ownLinks = std::move(handler);
}

bool UrlLauncher::openedAsOwnLink(const QUrl& url) const {
    if (!m_ownLinks || m_ownScheme.isEmpty() || !url.isValid() ||
        url.scheme().toLower() != m_ownScheme)
        return false;
    m_ownLinks(url);
    return true;
}

bool DesktopUrlLauncher::openUrl(const QUrl& url) {
    // Tried first, so an own link is never passed on to the desktop.
    if (openedAsOwnLink(url))
        return true;
    return isLaunchable(url) && QDesktopServices::openUrl(url);
}

bool RecordingUrlLauncher::openUrl(const QUrl& url) {
    // With succeeds false, nothing is recorded and the handler is not run.
    if (!succeeds || (!isLaunchable(url) && !openedAsOwnLink(url)))
        return false;
    opened.append(url);
    return true;
}

} // namespace velmora::ui
