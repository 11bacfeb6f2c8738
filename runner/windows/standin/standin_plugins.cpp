#include "runner/windows/plugins/native_plugins.h"

// The platform's file-dialog, secure-storage, printing and URL-launching plug-ins are built on
// the UI toolkit together with the engine; the stand-in engine has nothing for them to serve.
// Their registrations still show in the order the registrars were asked for.
namespace velmora::win {

void FileSelectorPluginRegister(PluginRegistrar*) {}
void SecureStoragePluginRegister(PluginRegistrar*) {}
void PrintingPluginRegister(PluginRegistrar*) {}
void UrlLauncherPluginRegister(PluginRegistrar*) {}

} // namespace velmora::win
