/*
 * Provides a window filled with one colour that reports a single first frame to its engine. The
 * constructor creates the window, stores the object in its user data and starts a timer; when the
 * timer fires, Procedure paints what is pending and calls FrameDrawn. The timer needs a running
 * message loop on the creating thread.
 */
#include "runner/windows/standin/standin_view.h"

#include "runner/windows/standin/standin_engine.h"
#include "runner/windows/standin/standin_log.h"
#include "runner/windows/standin/standin_settings.h"

namespace velmora::win::standin {

namespace {

constexpr wchar_t kViewClassName[] = L"VELMORA_STANDIN_VIEW";
constexpr UINT_PTR kFirstFrameTimer = 1;
constexpr unsigned kDefaultFirstFrameDelayMs = 30;

// The flag is set only when registration succeeds, so the next view tries again after a failure.
void RegisterViewClassOnce(WNDPROC procedure) {
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = procedure;
    viewClass.hInstance = GetModuleHandleW(nullptr);
    viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    viewClass.lpszClassName = kViewClassName;
    registered = RegisterClassW(&viewClass) != 0;
}

} // namespace

StandInView::StandInView(int width, int height, StandInEngine* engine)
    : engine_(engine) {
    RegisterViewClassOnce(&StandInView::Procedure);
    window_ = CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                              HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Without a window no timer starts, so FrameDrawn is not called and GetNativeWindow returns
    // null.
    if (window_ == nullptr)
        return;
    // Stored before the timer starts, because the timer branch needs the object. Messages sent
    // during CreateWindowExW still find null here.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetTimer(window_, kFirstFrameTimer,
             NumberFromEnvironment(kFirstFrameDelayVariable, kDefaultFirstFrameDelayMs), nullptr);
}

StandInView::~StandInView() {
    // A parent window destroys its children with it, so the handle may already be dead. Clearing
    // the user data first keeps messages sent by DestroyWindow from reaching an object that is
    // going away.
    if (window_ != nullptr && IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void StandInView::Redraw() {
    InvalidateRect(window_, nullptr, TRUE);
}

LRESULT CALLBACK StandInView::Procedure(HWND window, UINT message, WPARAM wparam,
                                        LPARAM lparam) noexcept {
    auto* view = reinterpret_cast<StandInView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also validates the update region; without it Windows would keep sending
        // WM_PAINT.
        HDC context = BeginPaint(window, &paint);
        HBRUSH fill = CreateSolidBrush(RGB(0x1b, 0x4d, 0x3e));
        FillRect(context, &paint.rcPaint, fill);
        DeleteObject(fill);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_TIMER:
        if (wparam == kFirstFrameTimer && view != nullptr) {
            // A Windows timer repeats until killed, so this makes it fire once. UpdateWindow then
            // paints synchronously if anything is pending, which puts the paint before the report
            // to the engine.
            KillTimer(window, kFirstFrameTimer);
            UpdateWindow(window);
            view->engine_->FrameDrawn();
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace velmora::win::standin
