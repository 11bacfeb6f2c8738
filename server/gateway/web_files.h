#pragma once

#include <string_view>
#include <vector>

namespace velmora::gateway {

// One file of the website's folder (web/), built into the gateway.
struct WebFile {
    std::string_view name; // e.g. "index.html"
    std::string_view contentType;
    std::string_view body;
};

// Every file of the folder, by name in order; generated at build time.
const std::vector<WebFile>& webFiles();

} // namespace velmora::gateway
