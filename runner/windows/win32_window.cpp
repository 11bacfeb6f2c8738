/*
 * Ties a top-level window to an object whose virtual methods receive its messages. Create passes
 * the object to CreateWindowExW, WindowProcedure stores it in the window's user data at
 * WM_NCCREATE, and later messages go from there to HandleMessage. Objects share a count and a
 * registration flag: Create registers the window class when the flag is clear, and Destroy
 * unregisters it when no live object is counted.
 */
#include "runner/windows/win32_window.h"

#include "runner/windows/engine/engine.h"
#include "runner/windows/resources/resource.h"
#include "runner/windows/title_bar_theme.h"

namespace velmora::win {

namespace {

// Touched only from the main thread.
int activeWindowCount = 0;
bool windowClassRegistered = false;

using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);

// Title bar, menu and frame scale with the monitor's DPI where the system offers it.
void EnableFullDpiSupportIfAvailable(HWND window) {
    // This only adds a reference to a library the process already uses; FreeLibrary gives it back
    // once the call is done.
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (user32 == nullptr)
        return;
    const FARPROC address = GetProcAddress(user32, "EnableNonClientDpiScaling");
    if (address != nullptr) {
        // GetProcAddress hands out every export under one type; this one takes a window.
        const auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
            reinterpret_cast<void (*)()>(address));
        enable(window);
    }
    FreeLibrary(user32);
}

// Truncated toward zero: 10 logical units at 120 DPI are 12 pixels.
int Scale(int source, double scale) {
    return static_cast<int>(source * scale);
}

void RegisterWindowClassOnce() {
    if (windowClassRegistered)
        return;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClassName;
    RegisterClassW(&windowClass);
    // Set after the attempt whether or not it succeeded: a failure shows in CreateWindowExW.
    windowClassRegistered = true;
}

void UnregisterWindowClass() {
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    windowClassRegistered = false;
}

} // namespace

Win32Window::Win32Window() {
    ++activeWindowCount;
}

Win32Window::~Win32Window() {
    // Counted down before Destroy, so that the last object sees zero there and unregisters the
    // class.
    --activeWindowCount;
    Destroy();
}

int Win32Window::ActiveWindowCount() {
    return activeWindowCount;
}

bool Win32Window::Create(const std::wstring& title, const Point& origin, const Size& size) {
    // An object holds one window at a time, so a window from an earlier Create goes first.
    Destroy();
    RegisterWindowClassOnce();

    const POINT target{origin.x, origin.y};
    const HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // 96 DPI is scale 1. At 144 DPI the scale is 1.5, and a 1280 by 720 window is created as 1920
    // by 1080 pixels.
    const double scale = DpiForMonitor(monitor) / 96.0;

    // The last argument carries the object to WM_NCCREATE, which sets window_ before this call
    // returns; OnCreate can therefore already use the handle.
    HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  Scale(origin.x, scale), Scale(origin.y, scale),
                                  Scale(size.width, scale), Scale(size.height, scale), nullptr,
                                  nullptr, GetModuleHandleW(nullptr), this);
    if (window == nullptr)
        return false;
    ApplyTitleBarTheme(window);
    return OnCreate();
}

bool Win32Window::Show() {
    // ShowWindow returns whether the window was visible before, so the first showing of a hidden
    // window gives false.
    return ShowWindow(window_, SW_SHOWNORMAL);
}

// OnDestroy runs even when there is no window, and a second time from WM_DESTROY while
// DestroyWindow is working, so an override must tolerate repeated calls. From the destructor only
// the base version runs, because the derived part is already gone.
void Win32Window::Destroy() {
    OnDestroy();
    if (window_ != nullptr) {
        // Forgotten first: DestroyWindow sends WM_DESTROY, which comes back here.
        HWND window = window_;
        window_ = nullptr;
        DestroyWindow(window);
    }
    if (activeWindowCount == 0)
        UnregisterWindowClass();
}

void Win32Window::AttachContent(HWND content) {
    childContent_ = content;
    SetParent(content, window_);
    const RECT frame = GetClientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
               TRUE);
    SetFocus(childContent_);
}

RECT Win32Window::GetClientArea() const {
    RECT frame{};
    GetClientRect(window_, &frame);
    return frame;
}

bool Win32Window::OnCreate() {
    return true;
}

void Win32Window::OnDestroy() {}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                   LPARAM lparam) noexcept {
    switch (message) {
    case WM_DESTROY:
        // Windows is already destroying the window, so the handle is cleared to keep Destroy from
        // calling DestroyWindow on it again.
        window_ = nullptr;
        Destroy();
        if (quitWhenClosed_)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // Windows supplies a rectangle already sized for the new DPI, so Scale is not applied. The
        // resize brings WM_SIZE, which refits the content.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE: {
        if (childContent_ != nullptr) {
            const RECT frame = GetClientArea();
            MoveWindow(childContent_, frame.left, frame.top, frame.right - frame.left,
                       frame.bottom - frame.top, TRUE);
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (childContent_ != nullptr)
            SetFocus(childContent_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    // The first messages of a new window can arrive before this one; with no object stored yet
    // they take the default path at the end. DPI scaling of the frame has to be enabled during
    // this message to take effect.
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* object = static_cast<Win32Window*>(creation->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        EnableFullDpiSupportIfAvailable(window);
        object->window_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto* object = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return object->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace velmora::win
