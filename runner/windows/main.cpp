#include "runner/windows/engine/engine_project.h"
#include "runner/windows/engine_host_window.h"
#include "runner/windows/plugins/native_plugins.h"
#include "runner/windows/utils.h"
#include "runner/windows/win32_window.h"

#include <memory>
#include <objbase.h>
#include <windows.h>

using namespace velmora::win;

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    // One instance per desktop: a later start hands its deep link to the running window and
    // brings that window to the front.
    if (HWND running = FindWindowW(kWindowClassName, L"Velmora")) {
        SendAppLinkToInstance(running);
        ShowWindow(running, SW_RESTORE);
        SetForegroundWindow(running);
        return 0;
    }

    // Started from a command prompt, write to it; started by a debugger, open a console.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        AttachDebugConsole();

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project(L"data");
    project.entryPointArguments = CommandLineArgumentsUtf8();

    auto window = std::make_unique<EngineHostWindow>(project);
    if (!window->Create(L"Velmora", {10, 10}, {1280, 720})) {
        window.reset();
        return 1;
    }
    window->SetQuitWhenClosed(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    window.reset();
    return 0;
}
