#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace velmora::platform {

// The platform plug-ins the runner starts, by name, in the order it registered them.
// The application module looks its facilities up here instead of creating them, so a test
// can register fakes under the same names.
class PluginRegistry {
public:
    static PluginRegistry& instance();

    void registerPlugin(const QString& name, QObject* plugin);
    void unregisterPlugin(const QString& name);
    QObject* plugin(const QString& name) const;
    template <typename T> T* get(const QString& name) const {
        return qobject_cast<T*>(plugin(name));
    }
    QStringList registrationOrder() const { return m_order; }
    void clear();

private:
    QHash<QString, QPointer<QObject>> m_plugins;
    QStringList m_order;
};

namespace plugin_names {
inline constexpr auto appLinks = "app_links";
inline constexpr auto fileSelector = "file_selector";
inline constexpr auto pushMessagingCore = "push_messaging_core";
inline constexpr auto secureStorage = "secure_storage";
inline constexpr auto printing = "printing";
inline constexpr auto urlLauncher = "url_launcher";
} // namespace plugin_names

} // namespace velmora::platform
