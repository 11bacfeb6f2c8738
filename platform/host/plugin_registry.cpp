/*
 * Keeps plug-ins in a hash for lookup and their names in a list for order.
 */
#include "platform/host/plugin_registry.h"

namespace velmora::platform {

PluginRegistry& PluginRegistry::instance() {
    static PluginRegistry registry;
    return registry;
}

void PluginRegistry::registerPlugin(const QString& name, QObject* plugin) {
    if (!m_plugins.contains(name))
        m_order.append(name);
    // Registering a known name swaps the object but keeps its place in the order.
    m_plugins.insert(name, plugin);
}

void PluginRegistry::unregisterPlugin(const QString& name) {
    m_plugins.remove(name);
    m_order.removeAll(name);
}

QObject* PluginRegistry::plugin(const QString& name) const {
    // Null for an unknown name or a destroyed plug-in.
    return m_plugins.value(name).data();
}

void PluginRegistry::clear() {
    m_plugins.clear();
    m_order.clear();
}

} // namespace velmora::platform
