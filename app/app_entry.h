#pragma once

namespace velmora::platform {
struct ModuleHost;
}

namespace velmora::app {

// Starts the application inside the runner's window. Returns 0 when it started.
int startModule(platform::ModuleHost* host);

} // namespace velmora::app
