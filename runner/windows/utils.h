#pragma once

#include <string>
#include <vector>

namespace velmora::win {

// Opens a console of the program's own and routes standard output and error to it; does
// nothing when no console can be created.
void AttachDebugConsole();

// The process's arguments after the program path, as UTF-8; empty when the command line cannot
// be split. An argument that cannot be converted keeps its place as empty text.
std::vector<std::string> CommandLineArgumentsUtf8();

// The same for a given command line (whose first element is the program path).
std::vector<std::string> SplitCommandLineUtf8(const wchar_t* commandLine);

// At most the first 32,767 UTF-16 units of `utf16` as UTF-8. No text, text that is not valid
// UTF-16 (an unpaired surrogate) and a failed conversion give empty text.
std::string Utf16ToUtf8(const wchar_t* utf16);

} // namespace velmora::win
