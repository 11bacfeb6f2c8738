#include "tests/runner/windows/windows_test_support.h"

#include "runner/windows/engine/engine_project.h"
#include "runner/windows/standin/standin_settings.h"
#include "runner/windows/win32_window.h"

#include <filesystem>
#include <fstream>

namespace velmora::win::test {

std::string ToUtf8(std::wstring_view text) {
    // A length of 0 is an error for WideCharToMultiByte, so empty text never reaches it.
    if (text.empty())
        return {};
    // The first call only measures. With an explicit length no terminator is counted, so the
    // string gets exactly the converted bytes.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

TempFolder::TempFolder() {
    static unsigned counter = 0;
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    // The process id separates test programs running at once, the counter separates folders within
    // one.
    path_ = std::wstring(base) + L"velmora-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    // Process ids are reused, so an earlier run may have left a folder of the same name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::wstring TempFolder::Place(const std::wstring& name) const {
    // Only the folders are made; the file itself is left for the caller or the program to create.
    const std::filesystem::path file = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(file.parent_path());
    return file.wstring();
}

std::vector<std::string> ReadLines(const std::wstring& path) {
    std::ifstream file{std::filesystem::path(path)};
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// Compares whole lines, so a line that merely includes the text does not count.
bool Contains(const std::vector<std::string>& lines, std::string_view line) {
    for (const std::string& candidate : lines) {
        if (candidate == line)
            return true;
    }
    return false;
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                           std::string_view prefix) {
    std::vector<std::string> matching;
    for (const std::string& line : lines) {
        if (line.starts_with(prefix))
            matching.push_back(line);
    }
    return matching;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Tested before the deadline, so the condition is tried at least once even with a timeout
        // of 0.
        if (condition())
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        // Sleeps until a message arrives or 10 ms pass. The short limit is needed because a change
        // in a log file or in another process's window wakes nobody here.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

ScopedEnvironment::ScopedEnvironment(std::vector<std::pair<std::wstring, std::wstring>> values) {
    for (const auto& [name, value] : values) {
        wchar_t old[4096];
        const DWORD length = GetEnvironmentVariableW(name.c_str(), old, 4096);
        // An unset variable reports length 0 and is remembered as nullopt; the destructor then
        // passes nullptr, which deletes it again.
        previous_.emplace_back(name, length == 0 ? std::nullopt : std::optional<std::wstring>(old));
        SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    for (const auto& [name, value] : previous_)
        SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
}

Program::Program(const std::wstring& executable, const std::wstring& arguments,
                 const std::wstring& workingFolder) {
    // CreateProcessW may write into the command line, so it gets a string of its own that can be
    // modified.
    std::wstring commandLine = L"\"" + executable + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup,
                        &process))
        return;
    CloseHandle(process.hThread);
    // Keeping this handle open lets the exit code be read after the program has ended. If the
    // start fails, it stays null and started() is false.
    process_ = process.hProcess;
    id_ = process.dwProcessId;
}

Program::~Program() {
    if (process_ == nullptr)
        return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 99);
        // Termination is not immediate. The wait lets the program release its files before a
        // TempFolder declared earlier in the test removes them.
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
}

std::optional<DWORD> Program::WaitForExit(DWORD timeoutMs) {
    // A program that never started gives nullopt too, the same as one that is still running.
    if (process_ == nullptr || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

std::wstring BinFolder() {
    return ExecutableFolder();
}

std::vector<HWND> RunnerWindows() {
    std::vector<HWND> windows;
    HWND window = nullptr;
    // Each search continues behind the window found last; the initial nullptr begins at the first
    // one.
    while ((window = FindWindowExW(nullptr, window, kWindowClassName, L"Velmora")) != nullptr)
        windows.push_back(window);
    return windows;
}

std::unique_ptr<Program> StartVelmora(const std::wstring& arguments, const std::wstring& log,
                                      unsigned firstFrameMs, const std::wstring& workingFolder,
                                      const std::wstring& executable) {
    // The child copies the environment when it is created, so the old values can come back as soon
    // as this function returns.
    const ScopedEnvironment environment(
        {{standin::kLogVariable, log},
         {standin::kFirstFrameDelayVariable, std::to_wstring(firstFrameMs)}});
    return std::make_unique<Program>(
        executable.empty() ? BinFolder() + L"\\Velmora.exe" : executable, arguments, workingFolder);
}

HWND WaitForWindowOf(const Program& program) {
    HWND found = nullptr;
    WaitUntil([&] {
        for (HWND window : RunnerWindows()) {
            // Windows of other runner processes may be open as well, so the owning process
            // decides, not the title.
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == program.id())
                found = window;
        }
        return found != nullptr;
    });
    return found;
}

} // namespace velmora::win::test
