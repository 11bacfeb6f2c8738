#include "runner/windows/standin/standin_log.h"

#include <windows.h>

// A module planted in the folder the program is started from. The program must never load it:
// it says so in the stand-in's log the moment it is loaded.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        velmora::win::standin::Log("planted module loaded");
    return TRUE;
}

extern "C" __declspec(dllexport) void velmora_module_main() {
    velmora::win::standin::Log("planted module started");
}
