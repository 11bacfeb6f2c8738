/*
 * Finds the folder of the running executable and builds the engine's asset, ICU and module paths
 * below it.
 */
#include "runner/windows/engine/engine_project.h"

#include <windows.h>

namespace velmora::win {

std::wstring ExecutableFolder() {
    // Paths may be longer than MAX_PATH; grow the buffer until the whole path fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A result equal to the buffer size means the path was cut off, so the buffer doubles,
        // from 260 to 520 characters the first time; a smaller result is the path's length without
        // the terminator.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

EngineProject::EngineProject(const std::wstring& dataFolder) {
    const std::wstring data = ExecutableFolder() + L"\\" + dataFolder;
    assetsPath = data + L"\\engine_assets";
    icuDataPath = data + L"\\icudtl.dat";
    applicationModulePath = data + L"\\app.so";
}

} // namespace velmora::win
