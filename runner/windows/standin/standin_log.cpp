/*
 * Appends diagnostic lines to a file named by an environment variable and reads numeric settings
 * from the environment. The wide-text overload converts to UTF-8 and hands over to the plain one,
 * which opens and closes the file on each call, so no handle is kept between lines.
 */
#include "runner/windows/standin/standin_log.h"

#include "runner/windows/standin/standin_settings.h"

#include <windows.h>

namespace velmora::win::standin {

namespace {

std::wstring EnvironmentValue(const wchar_t* name) {
    wchar_t value[1024];
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    // On success the length excludes the terminator; for a value that does not fit it is the size
    // needed. So 1023 characters still pass, and a longer value counts as unset.
    return length == 0 || length >= 1024 ? std::wstring() : std::wstring(value, length);
}

} // namespace

void Log(std::string_view line) {
    const std::wstring path = EnvironmentValue(kLogVariable);
    if (path.empty())
        return;
    // Appends are atomic, so two processes may share the file.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    // The newline joins the line before the single write, so another process cannot append between
    // them.
    const std::string entry = std::string(line) + "\n";
    DWORD written = 0;
    WriteFile(file, entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr);
    CloseHandle(file);
}

void Log(std::string_view prefix, std::wstring_view text) {
    // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its two
    // units, so the buffer is large enough.
    std::string utf8(text.size() * 3, '\0');
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                            static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(static_cast<size_t>(length));
    Log(std::string(prefix) + utf8);
}

unsigned NumberFromEnvironment(const wchar_t* name, unsigned fallback) {
    const std::wstring value = EnvironmentValue(name);
    // Nine digits reach at most 999999999, which fits an unsigned and keeps stoul from throwing;
    // signs, spaces and ten-digit values give the fallback.
    if (value.empty() || value.find_first_not_of(L"0123456789") != std::wstring::npos ||
        value.size() > 9)
        return fallback;
    return static_cast<unsigned>(std::stoul(value));
}

} // namespace velmora::win::standin
