/*
 * Passes on the links of the registered app-links plug-in as its own signal, and acts as a source
 * without links when the registry yields no plug-in.
 */
#include "app/core/app/platform_deep_link_source.h"

#include "platform/host/plugin_registry.h"
#include "platform/links/app_links.h"

namespace velmora::app::app {

PlatformDeepLinkSource::PlatformDeepLinkSource(QObject* parent)
    : DeepLinkSource(parent)
    , m_links(platform::PluginRegistry::instance().get<links::AppLinks>(
          QString::fromLatin1(platform::plugin_names::appLinks))) {
    if (m_links)
        connect(m_links, &links::AppLinks::linkReceived, this, &DeepLinkSource::linkReceived);
}

QCoro::Task<std::optional<QUrl>> PlatformDeepLinkSource::launchLink() {
    // The QPointer also turns null when the plug-in is destroyed, so this test covers that case
    // too.
    co_return m_links ? m_links->launchLink() : std::nullopt;
}

} // namespace velmora::app::app
