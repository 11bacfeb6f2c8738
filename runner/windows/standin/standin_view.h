#pragma once

#include "runner/windows/engine/engine.h"

namespace velmora::win::standin {

class StandInEngine;

// A plain child window that draws its first frame on a timer and then tells the engine.
class StandInView : public EngineView {
public:
    // Created as a child of no visible window; the host window adopts it.
    StandInView(int width, int height, StandInEngine* engine);
    ~StandInView() override;
    StandInView(const StandInView&) = delete;
    StandInView& operator=(const StandInView&) = delete;

    HWND GetNativeWindow() const override { return window_; }
    void Redraw();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam,
                                      LPARAM lparam) noexcept;

    StandInEngine* engine_;
    HWND window_ = nullptr;
};

} // namespace velmora::win::standin
