#pragma once

#include <fstream>
#include <map>
#include <string>

namespace velmora {

// The KEY=value lines of the local backend's settings file (DATA DIR/settings, written by
// tools/backend and read by the shell as well). Blank lines and lines starting with "#" are
// skipped, a value in single quotes loses them, a carriage return at a line end is dropped.
// Standard C++ only, so every program of the project can read it. Empty when the file is missing.
inline std::map<std::string, std::string> readSettingsFile(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string::npos || equals == 0)
            continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
            value = value.substr(1, value.size() - 2);
        values[line.substr(0, equals)] = value;
    }
    return values;
}

} // namespace velmora
