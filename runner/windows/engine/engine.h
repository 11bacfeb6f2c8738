#pragma once

#include "runner/windows/engine/engine_project.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <windows.h>

// What the runner needs of the UI engine library. The engine is a platform library: this build
// links a stand-in behind the same declarations (runner/windows/standin).
namespace velmora::win {

// What the engine gives one native plug-in: a share of the top-level window's messages and a
// way to reach the plug-in's counterpart inside the application module.
class PluginRegistrar {
public:
    // Answers a message it handled with its result; nullopt leaves it to the others.
    using WindowMessageHandler =
        std::function<std::optional<LRESULT>(HWND window, UINT message, WPARAM, LPARAM)>;

    virtual ~PluginRegistrar() = default;
    virtual void AddWindowMessageHandler(WindowMessageHandler handler) = 0;
    // Calls `method` with one text argument on the plug-in's counterpart in the module.
    virtual void SendToModule(const std::string& method, const std::string& argument) = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual void ReloadSystemFonts() = 0;
    // Runs `callback` once, after the next frame has been drawn.
    virtual void SetNextFrameCallback(std::function<void()> callback) = 0;
    // The registrar for a plug-in's registration name; owned by the engine.
    virtual PluginRegistrar* GetRegistrarForPlugin(const std::string& name) = 0;
};

class EngineView {
public:
    virtual ~EngineView() = default;
    virtual HWND GetNativeWindow() const = 0;
};

// Owns the running engine and its view. Either is missing when start-up failed.
class EngineViewController {
public:
    virtual ~EngineViewController() = default;
    virtual Engine* engine() const = 0;
    virtual EngineView* view() const = 0;
    // Offers a message of the top-level window to the engine and its plug-ins first.
    virtual std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message,
                                                            WPARAM wparam, LPARAM lparam) = 0;
    virtual void ForceRedraw() = 0;
};

// Starts the engine with the project and a view of `width` × `height` physical pixels.
std::unique_ptr<EngineViewController> CreateEngineViewController(int width, int height,
                                                                 const EngineProject& project);

UINT DpiForMonitor(HMONITOR monitor);

// Points the engine's own output streams at the process's current standard streams.
void ResyncEngineOutputStreams();

} // namespace velmora::win
