#pragma once

#include <string>
#include <string_view>

namespace velmora::win::standin {

// Appends `line` to the file named by the log variable, if it is set.
void Log(std::string_view line);
void Log(std::string_view prefix, std::wstring_view text);

// The value of an environment variable as a number; `fallback` when unset or not a number.
unsigned NumberFromEnvironment(const wchar_t* name, unsigned fallback);

} // namespace velmora::win::standin
