/*
 * Parses incoming link text and either holds it for one pickup or emits it at once.
 */
#include "platform/links/app_links.h"

#include <utility>

namespace velmora::links {

namespace {
std::optional<QUrl> parseLink(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}
} // namespace

std::optional<QUrl> AppLinks::launchLink() {
    // Empties the member while returning it, so a second call finds nothing until setLaunchLink()
    // runs again.
    return std::exchange(m_launchLink, std::nullopt);
}

void AppLinks::setLaunchLink(const QString& link) {
    m_launchLink = parseLink(link);
}

void AppLinks::deliverLink(const QString& link) {
    if (const auto url = parseLink(link))
        emit linkReceived(*url);
}

} // namespace velmora::links
