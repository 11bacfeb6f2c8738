#include "runner/windows/engine_host_window.h"
#include "runner/windows/plugins/native_plugins.h"
#include "runner/windows/standin/standin_settings.h"
#include "tests/runner/windows/windows_test_support.h"

#include <gtest/gtest.h>

namespace velmora::win {
namespace {

using test::Contains;
using test::ReadLines;

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The window hosting the stand-in engine in this process, with the stand-in's log in a
// folder of its own.
class EngineHostWindowTest : public ::testing::Test {
protected:
    // The DPI setting lasts until this function returns, so it covers the window's creation and
    // not what the test does later.
    std::unique_ptr<EngineHostWindow> CreateWindowAt(unsigned dpi = 96) {
        test::ScopedEnvironment monitor({{standin::kMonitorDpiVariable, std::to_wstring(dpi)}});
        auto window = std::make_unique<EngineHostWindow>(EngineProject(L"data"));
        EXPECT_TRUE(window->Create(L"Velmora", {10, 10}, {1280, 720}));
        return window;
    }
    std::vector<std::string> Log() const { return ReadLines(log_); }

    // The first child of the host window, which is where the engine's view is placed.
    static HWND Content(const Win32Window& window) {
        return GetWindow(window.GetHandle(), GW_CHILD);
    }

    // The order of these members matters: the log path is made from the folder, and the
    // environment from the log path. Destruction runs the other way, so the folder goes last.
    test::TempFolder folder_;
    std::wstring log_ = folder_.Place(L"standin.log");
    test::ScopedEnvironment environment_{{{standin::kLogVariable, log_}}};
};

TEST_F(EngineHostWindowTest, StartsHiddenAtTheMonitorDpiAndShowsAfterTheFirstFrame) {
    // The expected rectangles are in pixels, with position and size scaled separately. At 120 DPI
    // the factor is 1.25: 1280 by 720 becomes 1600 by 900, and from 12 the edges land on 1612 and
    // 912. At 144 DPI the factor is 1.5, which gives 15 + 1920 = 1935 and 15 + 1080 = 1095.
    struct Case {
        unsigned dpi;
        RECT outer;
    };
    // 10 logical units at 120 DPI are 12.5 pixels, truncated to 12.
    const Case cases[] = {
        {96, {10, 10, 1290, 730}}, {120, {12, 12, 1612, 912}}, {144, {15, 15, 1935, 1095}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        // Without this, the frame logged in the previous round would break the check that nothing
        // has been drawn yet.
        DeleteFileW(log_.c_str());
        auto window = CreateWindowAt(c.dpi);
        HWND handle = window->GetHandle();
        RECT outer{};
        GetWindowRect(handle, &outer);
        EXPECT_TRUE(SameRect(outer, c.outer))
            << outer.left << "," << outer.top << " " << outer.right << "," << outer.bottom;
        EXPECT_FALSE(IsWindowVisible(handle));
        EXPECT_FALSE(Contains(Log(), "frame"));

        EXPECT_TRUE(test::WaitUntil([&] { return IsWindowVisible(handle) != FALSE; }));
        EXPECT_TRUE(Contains(Log(), "frame"));
        EXPECT_NE(GetClassLongPtrW(handle, GCLP_HICON), 0U);
        EXPECT_EQ(GetParent(Content(*window)), handle);
    }
}

TEST_F(EngineHostWindowTest, RegistersThePluginsInOrderAfterStartingTheModule) {
    auto window = CreateWindowAt();
    EXPECT_TRUE(Contains(Log(), "module started"));
    // The whole list is compared, so a plugin that is added, dropped or moved fails here as well.
    EXPECT_EQ(test::LinesStartingWith(Log(), "registrar "),
              (std::vector<std::string>{"registrar app_links", "registrar file_selector",
                                        "registrar push_messaging_core", "registrar secure_storage",
                                        "registrar printing", "registrar url_launcher"}));
}

TEST_F(EngineHostWindowTest, ViewFillsTheWindowAfterAResizeAndTakesTheFocusOnActivation) {
    auto window = CreateWindowAt();
    HWND handle = window->GetHandle();
    ASSERT_TRUE(test::WaitUntil([&] { return IsWindowVisible(handle) != FALSE; }));

    SetWindowPos(handle, nullptr, 0, 0, 700, 480, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{};
    GetClientRect(handle, &client);
    RECT view{};
    GetWindowRect(Content(*window), &view);
    // GetWindowRect answers in screen coordinates and GetClientRect in the window's own, so the
    // view's two corners are converted before comparing.
    MapWindowPoints(HWND_DESKTOP, handle, reinterpret_cast<POINT*>(&view), 2);
    EXPECT_TRUE(SameRect(view, client))
        << view.right << "x" << view.bottom << " in " << client.right << "x" << client.bottom;
    // The 700 pixels include the window frame, so the client area must be narrower. This also
    // shows that the resize took effect.
    EXPECT_LT(client.right, 700);

    // The focus starts on the host window itself, so finding it on the view afterwards is the work
    // of the activation message.
    SetFocus(handle);
    ASSERT_EQ(GetFocus(), handle);
    SendMessageW(handle, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), Content(*window));
}

TEST_F(EngineHostWindowTest, TakesTheRectangleThatADpiChangeSuggests) {
    auto window = CreateWindowAt();
    // A rectangle of 1920 by 1080 at a new position; the window must take it as it is, not work
    // out its own from the new DPI.
    RECT suggested{40, 50, 1960, 1130};
    SendMessageW(window->GetHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    RECT outer{};
    GetWindowRect(window->GetHandle(), &outer);
    EXPECT_TRUE(SameRect(outer, suggested));
}

TEST_F(EngineHostWindowTest, FontChangesReachTheEngine) {
    auto window = CreateWindowAt();
    SendMessageW(window->GetHandle(), WM_FONTCHANGE, 0, 0);
    EXPECT_TRUE(Contains(Log(), "fonts reloaded"));
}

TEST_F(EngineHostWindowTest, HandedOverLinksReachTheModuleOnlyWhenTheyAreOurs) {
    struct Case {
        const char* name;
        std::string data;
        LRESULT taken;
    };
    // The case that is not UTF-8 ends in \xC3, a byte that opens a two-byte sequence and has
    // nothing after it. The longest one exceeds the 32,767 characters that Windows allows for a
    // command line.
    const Case cases[] = {
        {"our link", "io.supabase.velmora://login-callback?recover=1", TRUE},
        {"scheme in capitals", "IO.SUPABASE.VELMORA://login-callback?invitation=7", TRUE},
        {"the website's voting link", "https://velmora.app/#/student-vote?election=e&station=k",
         TRUE},
        {"the website in capitals", "HTTPS://VELMORA.APP/#/portal-login?school=AB12", TRUE},
        {"a site that only starts like it", "https://velmora.application.example/#/student-vote",
         FALSE},
        {"the website without a path", "https://velmora.app", FALSE},
        {"another scheme", "https://example.com/io.supabase.velmora:", FALSE},
        {"scheme without a link", "io.supabase.velmora", FALSE},
        {"not UTF-8", "io.supabase.velmora://login-callback?x=\xC3", FALSE},
        {"longer than a command line", "io.supabase.velmora:" + std::string(100000, 'a'), FALSE},
    };
    auto window = CreateWindowAt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message structure wants a pointer to writable data, so the constant case is copied.
        // The size leaves out the terminating zero.
        std::string data = c.data;
        COPYDATASTRUCT copy{kAppLinkCopyDataTag, static_cast<DWORD>(data.size()), data.data()};
        EXPECT_EQ(
            SendMessageW(window->GetHandle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)),
            c.taken);
        // The return value and the log must agree: a refused link must not show up as delivered.
        EXPECT_EQ(Contains(Log(), "module app_links.deliverLink " + data), c.taken == TRUE);
    }
}

TEST_F(EngineHostWindowTest, ClosingStopsTheEngineAndEndsTheLoopWhenAsked) {
    for (const bool quitWhenClosed : {true, false}) {
        SCOPED_TRACE(quitWhenClosed);
        auto window = CreateWindowAt();
        window->SetQuitWhenClosed(quitWhenClosed);
        HWND handle = window->GetHandle();
        // SendMessageW returns after the close has been handled, so the checks can follow at once.
        // The window object outlives its handle, which must then read as null.
        SendMessageW(handle, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_EQ(window->GetHandle(), nullptr);
        EXPECT_TRUE(Contains(Log(), "engine stopped"));

        MSG quit{};
        // Taking the quit message off the queue also keeps it from ending a message loop in a
        // later round or test.
        const bool posted = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        EXPECT_EQ(posted, quitWhenClosed);
        if (posted) {
            EXPECT_EQ(quit.wParam, 0U);
        }
        // Otherwise the "engine stopped" line from the first round would satisfy the second.
        DeleteFileW(log_.c_str());
    }
}

TEST_F(EngineHostWindowTest, CreateFailsWithoutTheApplicationModule) {
    EngineHostWindow window(EngineProject(L"no-such-data"));
    EXPECT_FALSE(window.Create(L"Velmora", {10, 10}, {1280, 720}));
    EXPECT_TRUE(Contains(Log(), "module could not be loaded"));
    // Holds for a null handle as well as for a window that was created but stayed hidden.
    EXPECT_FALSE(IsWindowVisible(window.GetHandle()));
}

TEST_F(EngineHostWindowTest, TheLastWindowObjectUnregistersTheWindowClass) {
    const auto registered = [] {
        WNDCLASSEXW found{};
        found.cbSize = sizeof found;
        return GetClassInfoExW(GetModuleHandleW(nullptr), kWindowClassName, &found) != FALSE;
    };
    auto first = CreateWindowAt();
    auto second = CreateWindowAt();
    // The count covers the whole process, so this relies on earlier tests having destroyed their
    // windows.
    EXPECT_EQ(Win32Window::ActiveWindowCount(), 2);
    EXPECT_TRUE(registered());

    // The class must stay registered while another window object still exists, and go with the
    // last one.
    first.reset();
    EXPECT_EQ(Win32Window::ActiveWindowCount(), 1);
    EXPECT_TRUE(registered());

    second.reset();
    EXPECT_EQ(Win32Window::ActiveWindowCount(), 0);
    EXPECT_FALSE(registered());

    // A later window registers the class again.
    auto third = CreateWindowAt();
    EXPECT_TRUE(registered());
}

TEST(EngineProject, NamesTheDataFolderBesideTheExecutableWhateverTheWorkingFolder) {
    test::TempFolder elsewhere;
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // The project is built while the working folder is elsewhere, so a path resolved against that
    // folder would come out wrong. The old folder is restored before the checks, and before the
    // temporary one is removed, since Windows does not delete a folder that is in use as the
    // working folder.
    SetCurrentDirectoryW(elsewhere.path().c_str());
    const EngineProject project(L"data");
    SetCurrentDirectoryW(previous);

    const std::wstring data = ExecutableFolder() + L"\\data\\";
    EXPECT_EQ(project.applicationModulePath, data + L"app.so");
    EXPECT_EQ(project.icuDataPath, data + L"icudtl.dat");
    // A match at position 0 means that the path starts with the data folder; what follows is left
    // open.
    EXPECT_EQ(project.assetsPath.rfind(data, 0), 0U);
    EXPECT_TRUE(project.entryPoint.empty());
}

} // namespace
} // namespace velmora::win
