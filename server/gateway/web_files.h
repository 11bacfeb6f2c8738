#pragma once

#include <string_view>
#include <vector>

namespace velmora::gateway {

// One file of the website as tools/make-website made it, built into the gateway.
struct WebFile {
    std::string_view name; // e.g. "index.html", "fonts/NotoSans-Regular.ttf"
    std::string_view contentType;
    std::string_view contentTag; // the start of the SHA-256 of the body, in hexadecimal
    std::string_view body;
};

// Every file of the made site, by name in order; generated at build time.
const std::vector<WebFile>& webFiles();

} // namespace velmora::gateway
