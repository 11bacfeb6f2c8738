/*
 * Ties the engine's lifetime to a top-level window. Creation starts the engine at the size of the
 * client area, registers the plug-ins, embeds the view and leaves showing the window to the
 * next-frame callback. While the controller exists, window messages are offered to it before the
 * base class handles them.
 */
#include "runner/windows/engine_host_window.h"

#include "runner/windows/plugins/plugin_registrant.h"

namespace velmora::win {

EngineHostWindow::EngineHostWindow(const EngineProject& project)
    : project_(project) {}

EngineHostWindow::~EngineHostWindow() {
    // The base destructor can no longer reach OnDestroy of this class.
    viewController_.reset();
}

bool EngineHostWindow::OnCreate() {
    if (!Win32Window::OnCreate())
        return false;

    const RECT frame = GetClientArea();
    viewController_ =
        CreateEngineViewController(frame.right - frame.left, frame.bottom - frame.top, project_);
    if (!viewController_ || viewController_->engine() == nullptr ||
        viewController_->view() == nullptr) {
        // Nothing of a half-started engine is kept for later messages to reach.
        viewController_.reset();
        return false;
    }

    RegisterPlugins(*viewController_->engine());
    AttachContent(viewController_->view()->GetNativeWindow());
    // Set before the forced redraw, so that the frame it brings about already finds the callback.
    viewController_->engine()->SetNextFrameCallback([this] { Show(); });
    viewController_->ForceRedraw();
    return true;
}

void EngineHostWindow::OnDestroy() {
    // The engine goes before the base class cleans up; from here on HandleMessage skips it.
    viewController_.reset();
    Win32Window::OnDestroy();
}

LRESULT EngineHostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                        LPARAM lparam) noexcept {
    if (viewController_) {
        const std::optional<LRESULT> result =
            viewController_->HandleTopLevelWindowProc(window, message, wparam, lparam);
        if (result)
            return *result;
    }
    // This point is also reached without a controller, before creation or after OnDestroy, hence
    // the second test.
    if (message == WM_FONTCHANGE && viewController_)
        viewController_->engine()->ReloadSystemFonts();
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

} // namespace velmora::win
