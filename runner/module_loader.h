#pragma once

#include "platform/host/module_host.h"

#include <QString>

namespace velmora::runner {

// Loads data/libapp.so beside the executable and calls its entry point.
// Returns false (with a reason) when the module cannot be loaded or refuses to start.
bool loadAndStartModule(const QString& moduleDir, platform::ModuleHost& host, QString* error);

} // namespace velmora::runner
