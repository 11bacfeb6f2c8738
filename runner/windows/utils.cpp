/*
 * Routes output to a new console and turns the wide command line into UTF-8 arguments. Splitting
 * is left to Windows, and Utf16ToUtf8 then converts the arguments one by one.
 */
#include "runner/windows/utils.h"

#include "runner/windows/engine/engine.h"

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>
#include <shellapi.h>
#include <windows.h>

namespace velmora::win {

namespace {
// The longest command line Windows accepts, in UTF-16 units.
constexpr size_t kMaxUtf16Units = 32767;
} // namespace

void AttachDebugConsole() {
    if (!AllocConsole())
        return;
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio(true);
    ResyncEngineOutputStreams();
}

std::vector<std::string> CommandLineArgumentsUtf8() {
    return SplitCommandLineUtf8(GetCommandLineW());
}

std::vector<std::string> SplitCommandLineUtf8(const wchar_t* commandLine) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
    if (arguments == nullptr)
        return {};
    std::vector<std::string> utf8;
    // The first element is the program's path.
    for (int i = 1; i < count; ++i)
        utf8.push_back(Utf16ToUtf8(arguments[i]));
    // The array and its strings are one allocation, so a single LocalFree releases them, after the
    // loop has copied the text.
    LocalFree(arguments);
    return utf8;
}

std::string Utf16ToUtf8(const wchar_t* utf16) {
    if (utf16 == nullptr)
        return {};
    const int length = static_cast<int>(wcsnlen(utf16, kMaxUtf16Units));
    // The first call only measures. The length leaves out the terminator, so the size does too: a
    // lone U+00E9 is one unit and gives two bytes. Empty input also gives 0 here and returns empty
    // text.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, length, nullptr, 0,
                                         nullptr, nullptr);
    if (size == 0)
        return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, length, utf8.data(), size,
                            nullptr, nullptr) == 0)
        return {};
    return utf8;
}

} // namespace velmora::win
