#pragma once

#include <string>
#include <windows.h>

namespace velmora::win {

// The class of the runner's top-level window: registered by Create, looked for by a second
// start, unregistered when the last window object goes.
inline constexpr wchar_t kWindowClassName[] = L"VELMORA_RUNNER_WINDOW";

// A top-level window that sizes itself for the DPI of its monitor, follows the user's title-bar
// theme and keeps one child window (its content) filling its client area.
class Win32Window {
public:
    // In logical units at 96 DPI.
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden; true when it and its content were created.
    bool Create(const std::wstring& title, const Point& origin, const Size& size);
    // Shows the window in its normal state.
    bool Show();
    void Destroy();
    // Makes `content` the child that fills the client area and takes the keyboard focus.
    void AttachContent(HWND content);
    RECT GetClientArea() const;
    HWND GetHandle() const { return window_; }
    // When true, the window's destruction ends the message loop with exit code 0.
    void SetQuitWhenClosed(bool quitWhenClosed) { quitWhenClosed_ = quitWhenClosed; }

    // The number of live window objects.
    static int ActiveWindowCount();

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    // Runs once the window exists; false makes Create fail.
    virtual bool OnCreate();
    virtual void OnDestroy();

private:
    friend LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) noexcept;

    bool quitWhenClosed_ = false;
    HWND window_ = nullptr;
    HWND childContent_ = nullptr;
};

// The window procedure of the runner's window class.
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

} // namespace velmora::win
