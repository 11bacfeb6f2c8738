#pragma once

#include <string>
#include <vector>

namespace velmora::win {

// The settings the engine starts from. The three paths name files inside the data folder that
// ships beside the executable; every setting not named here keeps the engine's default.
struct EngineProject {
    // Resolves `dataFolder` against the executable's own folder, never the working directory,
    // so a module planted in the folder the program was started from is never loaded.
    explicit EngineProject(const std::wstring& dataFolder);

    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring applicationModulePath;
    // Empty: the module's default entry point.
    std::string entryPoint;
    std::vector<std::string> entryPointArguments;
};

// The folder that holds the running executable, without a trailing separator.
std::wstring ExecutableFolder();

} // namespace velmora::win
