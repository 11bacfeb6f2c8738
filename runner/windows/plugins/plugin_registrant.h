#pragma once

#include "runner/windows/engine/engine.h"

namespace velmora::win {

// Registers the native plug-ins with the engine in the order the application module expects:
// deep links, file dialogs, push-messaging core, secure storage, printing, URL launching.
void RegisterPlugins(Engine& engine);

} // namespace velmora::win
