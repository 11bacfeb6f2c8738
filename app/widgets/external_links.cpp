/*
 * Looks the launcher up on each call; the null check comes first, so without one the answer is
 * false.
 */
#include "app/widgets/external_links.h"

#include "platform/host/plugin_registry.h"
#include "platform/ui/url_launcher.h"

namespace velmora::app {

bool openExternally(const QUrl& address) {
    auto* launcher = platform::PluginRegistry::instance().get<ui::UrlLauncher>(
        QString::fromLatin1(platform::plugin_names::urlLauncher));
    return launcher && launcher->openUrl(address);
}

} // namespace velmora::app
