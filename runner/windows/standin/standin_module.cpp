#include "runner/windows/standin/standin_log.h"

// The application module the stand-in engine loads from data\app.so: its entry point only says
// that it ran.
extern "C" __declspec(dllexport) void velmora_module_main() {
    velmora::win::standin::Log("module started");
}
