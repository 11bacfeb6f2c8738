#include "platform/ui/url_launcher.h"

#include <QDesktopServices>

namespace velmora::ui {

// Only web and mail addresses: a file: or custom-scheme address from outside input could
// otherwise open or run a local program.
bool UrlLauncher::isLaunchable(const QUrl& url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool DesktopUrlLauncher::openUrl(const QUrl& url) {
    return isLaunchable(url) && QDesktopServices::openUrl(url);
}

bool RecordingUrlLauncher::openUrl(const QUrl& url) {
    if (!isLaunchable(url) || !succeeds)
        return false;
    opened.append(url);
    return true;
}

} // namespace velmora::ui
