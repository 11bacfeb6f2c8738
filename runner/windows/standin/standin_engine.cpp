/*
 * Takes the place of the UI engine: it loads the application module, calls its entry point,
 * creates a plain view and logs what it is asked to do. The view controller owns the engine and
 * the view; either stays null when its step fails, which is how the host window detects a failed
 * start. Window messages go from the controller to the engine and on through the plug-ins'
 * registrars until one handler gives a result.
 */
#include "runner/windows/standin/standin_engine.h"

#include "runner/windows/standin/standin_log.h"
#include "runner/windows/standin/standin_settings.h"
#include "runner/windows/standin/standin_view.h"

namespace velmora::win {

namespace standin {

Registrar::Registrar(std::string name)
    : name_(std::move(name)) {}

void Registrar::AddWindowMessageHandler(WindowMessageHandler handler) {
    handlers_.push_back(std::move(handler));
}

void Registrar::SendToModule(const std::string& method, const std::string& argument) {
    Log("module " + name_ + "." + method + " " + argument);
}

std::optional<LRESULT> Registrar::Offer(HWND window, UINT message, WPARAM wparam,
                                        LPARAM lparam) const {
    // The first handler that returns a value ends the search, even if the value is 0: FALSE for a
    // refused link counts as an answer, only nullopt passes the message on.
    for (const WindowMessageHandler& handler : handlers_) {
        if (const std::optional<LRESULT> result = handler(window, message, wparam, lparam))
            return result;
    }
    return std::nullopt;
}

// Takes over the module handle: the destructor frees it, so the caller must not.
StandInEngine::StandInEngine(HMODULE module)
    : module_(module) {}

StandInEngine::~StandInEngine() {
    FreeLibrary(module_);
    Log("engine stopped");
}

void StandInEngine::ReloadSystemFonts() {
    Log("fonts reloaded");
}

// Holds a single callback; a second call before the next frame replaces the first.
void StandInEngine::SetNextFrameCallback(std::function<void()> callback) {
    nextFrame_ = std::move(callback);
}

PluginRegistrar* StandInEngine::GetRegistrarForPlugin(const std::string& name) {
    Log("registrar " + name);
    // Registrars are held by pointer, so the address handed out stays valid when the vector grows.
    // Asking twice for the same name adds a second registrar.
    registrars_.emplace_back(name, std::make_unique<Registrar>(name));
    return registrars_.back().second.get();
}

std::optional<LRESULT> StandInEngine::Offer(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) const {
    for (const auto& [name, registrar] : registrars_) {
        if (const std::optional<LRESULT> result = registrar->Offer(window, message, wparam, lparam))
            return result;
    }
    return std::nullopt;
}

void StandInEngine::FrameDrawn() {
    Log("frame");
    if (nextFrame_) {
        // One-time: taken out before it runs.
        const std::function<void()> callback = std::exchange(nextFrame_, nullptr);
        // nextFrame_ is already empty here, so a callback set from within this call is kept for
        // the following frame.
        callback();
    }
}

namespace {

using ModuleEntryPoint = void (*)();

class StandInViewController : public EngineViewController {
public:
    // Failure is shown by returning early with engine_ and view_ still null, not by an exception.
    StandInViewController(int width, int height, const EngineProject& project) {
        Log("engine starting with ", project.applicationModulePath);
        // Its own dependencies come from its folder and the system's, never the working folder.
        HMODULE module =
            LoadLibraryExW(project.applicationModulePath.c_str(), nullptr,
                           LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        if (module == nullptr) {
            Log("module could not be loaded");
            return;
        }
        const FARPROC address = GetProcAddress(module, "velmora_module_main");
        if (address == nullptr) {
            Log("module has no entry point");
            // No engine owns the module yet, so it has to be released here.
            FreeLibrary(module);
            return;
        }
        engine_ = std::make_unique<StandInEngine>(module);
        for (const std::string& argument : project.entryPointArguments)
            Log("argument " + argument);
        reinterpret_cast<ModuleEntryPoint>(address)();
        view_ = std::make_unique<StandInView>(width, height, engine_.get());
        // A view without a native window is dropped, so view() gives null and the host window
        // abandons its start.
        if (view_->GetNativeWindow() == nullptr)
            view_.reset();
    }

    ~StandInViewController() override {
        // The view goes first: it draws for the engine.
        view_.reset();
        engine_.reset();
    }

    Engine* engine() const override { return engine_.get(); }
    EngineView* view() const override { return view_.get(); }

    std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                    LPARAM lparam) override {
        // Without an engine the message counts as unhandled and is left to the window.
        return engine_ ? engine_->Offer(window, message, wparam, lparam) : std::nullopt;
    }

    void ForceRedraw() override {
        if (view_)
            view_->Redraw();
    }

private:
    std::unique_ptr<StandInEngine> engine_;
    std::unique_ptr<StandInView> view_;
};

} // namespace

} // namespace standin

std::unique_ptr<EngineViewController> CreateEngineViewController(int width, int height,
                                                                 const EngineProject& project) {
    return std::make_unique<standin::StandInViewController>(width, height, project);
}

// The system's DPI: the stand-in does not tell monitors apart.
UINT DpiForMonitor(HMONITOR) {
    // A non-zero number from the environment takes precedence; 0, also the fallback, means the
    // screen is asked.
    if (const unsigned dpi = standin::NumberFromEnvironment(standin::kMonitorDpiVariable, 0))
        return dpi;
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // 96 is the DPI of 100% scaling, used when the device reports nothing usable, so the result is
    // never 0.
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

void ResyncEngineOutputStreams() {
    // The stand-in writes nothing to the standard streams.
}

} // namespace velmora::win
