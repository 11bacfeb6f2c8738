#include "runner/plugin_registrant.h"

#include "platform/host/plugin_registry.h"

#include <QMetaObject>

namespace velmora::runner {

using platform::PluginRegistry;
namespace names = platform::plugin_names;

void registerPlugins(QObject* owner) {
    Q_UNUSED(owner);
    // Filled in as each platform layer lands.
}

static void invokeOnAppLinks(const char* method, const QString& link) {
    if (QObject* links = PluginRegistry::instance().plugin(QString::fromLatin1(names::appLinks)))
        QMetaObject::invokeMethod(links, method, Q_ARG(QString, link));
}

void deliverLaunchLink(const QString& link) {
    invokeOnAppLinks("setLaunchLink", link);
}
void deliverLaterLink(const QString& link) {
    invokeOnAppLinks("deliverLink", link);
}

} // namespace velmora::runner
