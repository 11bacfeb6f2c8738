#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <windows.h>

namespace velmora::win::test {

std::string ToUtf8(std::wstring_view text);

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return path_; }
    // `name` inside the folder; its parent folders are created.
    std::wstring Place(const std::wstring& name) const;

private:
    std::wstring path_;
};

// The UTF-8 lines of a text file; none when it does not exist.
std::vector<std::string> ReadLines(const std::wstring& path);
bool Contains(const std::vector<std::string>& lines, std::string_view line);
// The lines that start with `prefix`, in order.
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                           std::string_view prefix);

// Polls `condition`, dispatching this thread's window messages meanwhile.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 30000);

// Sets environment variables for the lifetime of the object, then puts the old values back.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::vector<std::pair<std::wstring, std::wstring>> values);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> previous_;
};

// A Windows program started by a test; ended when the object goes if it still runs.
class Program {
public:
    // `arguments` follow the quoted program path on the command line, quoted as needed.
    Program(const std::wstring& executable, const std::wstring& arguments,
            const std::wstring& workingFolder);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD id() const { return id_; }
    // The exit code, or nullopt when it has not ended in time.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs = 30000);

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

// The folder of the test programs, which also holds Velmora.exe and its data folder.
std::wstring BinFolder();

// The runner's top-level windows titled "Velmora", of any process.
std::vector<HWND> RunnerWindows();

// Starts the runner (bin\Velmora.exe unless `executable` names another copy) with the stand-in
// engine writing to `log` and drawing its first frame after `firstFrameMs`.
std::unique_ptr<Program> StartVelmora(const std::wstring& arguments, const std::wstring& log,
                                      unsigned firstFrameMs = 30,
                                      const std::wstring& workingFolder = {},
                                      const std::wstring& executable = {});
// The runner window of `program`; nullptr when none appears in time.
HWND WaitForWindowOf(const Program& program);

} // namespace velmora::win::test
