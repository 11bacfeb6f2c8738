#include "runner/windows/plugins/native_plugins.h"

namespace velmora::win {

// The application only deletes its push token and switches auto-initialisation off, both inside
// the module; the native side has nothing to start.
void PushMessagingCorePluginRegister(PluginRegistrar*) {}

} // namespace velmora::win
