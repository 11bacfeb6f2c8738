/*
 * Asks the engine for one registrar per plug-in name and passes it to that plug-in's registration
 * function.
 */
#include "runner/windows/plugins/plugin_registrant.h"

#include "runner/windows/plugins/native_plugins.h"

namespace velmora::win {

void RegisterPlugins(Engine& engine) {
    // The names the platform layer registers its plug-ins under (platform/host/plugin_registry.h).
    AppLinksPluginRegister(engine.GetRegistrarForPlugin("app_links"));
    FileSelectorPluginRegister(engine.GetRegistrarForPlugin("file_selector"));
    PushMessagingCorePluginRegister(engine.GetRegistrarForPlugin("push_messaging_core"));
    SecureStoragePluginRegister(engine.GetRegistrarForPlugin("secure_storage"));
    PrintingPluginRegister(engine.GetRegistrarForPlugin("printing"));
    UrlLauncherPluginRegister(engine.GetRegistrarForPlugin("url_launcher"));
}

} // namespace velmora::win
