#pragma once

#include <QStringList>

class QWidget;

namespace velmora::platform {

class PluginRegistry;

// What the runner hands to the application module's entry point.
struct ModuleHost {
    QWidget* window = nullptr; // the top-level window; the module fills it
    QStringList arguments;     // the command line after the program name
    PluginRegistry* registry = nullptr;
};

// The module exports this symbol; 0 means the module started.
inline constexpr const char* moduleEntryPoint = "velmora_module_main";
using ModuleEntry = int (*)(ModuleHost*);

} // namespace velmora::platform
