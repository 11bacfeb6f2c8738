#pragma once

#include "runner/windows/engine/engine.h"
#include "runner/windows/win32_window.h"

#include <memory>

namespace velmora::win {

// The top-level window that hosts the engine's view: it starts the engine when created,
// registers the native plug-ins, and shows itself once the engine has drawn its first frame.
class EngineHostWindow : public Win32Window {
public:
    explicit EngineHostWindow(const EngineProject& project);
    ~EngineHostWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam,
                          LPARAM lparam) noexcept override;
    bool OnCreate() override;
    void OnDestroy() override;

private:
    EngineProject project_;
    std::unique_ptr<EngineViewController> viewController_;
};

} // namespace velmora::win
