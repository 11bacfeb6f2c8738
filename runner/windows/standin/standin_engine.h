#pragma once

#include "runner/windows/engine/engine.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora::win::standin {

// Records what it is asked and hands window messages to the handlers its plug-in added.
class Registrar : public PluginRegistrar {
public:
    explicit Registrar(std::string name);

    void AddWindowMessageHandler(WindowMessageHandler handler) override;
    void SendToModule(const std::string& method, const std::string& argument) override;

    std::optional<LRESULT> Offer(HWND window, UINT message, WPARAM wparam, LPARAM lparam) const;

private:
    std::string name_;
    std::vector<WindowMessageHandler> handlers_;
};

// An engine that has loaded the application module and calls its entry point, but draws only a
// plain view.
class StandInEngine : public Engine {
public:
    explicit StandInEngine(HMODULE module);
    ~StandInEngine() override;
    StandInEngine(const StandInEngine&) = delete;
    StandInEngine& operator=(const StandInEngine&) = delete;

    void ReloadSystemFonts() override;
    void SetNextFrameCallback(std::function<void()> callback) override;
    PluginRegistrar* GetRegistrarForPlugin(const std::string& name) override;

    // The plug-ins see the message in the order they were registered.
    std::optional<LRESULT> Offer(HWND window, UINT message, WPARAM wparam, LPARAM lparam) const;
    void FrameDrawn();

private:
    HMODULE module_;
    std::vector<std::pair<std::string, std::unique_ptr<Registrar>>> registrars_;
    std::function<void()> nextFrame_;
};

} // namespace velmora::win::standin
