#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace velmora::gateway {

// Deepest nesting of arrays and objects any request body, token or form may carry.
constexpr size_t kMaxJsonDepth = 64;

// True when no array or object in `text` nests deeper than `maxDepth`. One pass, no copies; says
// nothing about whether the text is valid JSON.
bool jsonDepthWithin(std::string_view text, size_t maxDepth = kMaxJsonDepth);

// The parsed value, or a discarded value when the text is not JSON or nests too deeply. The
// depth is checked before the parser (which recurses) sees the text.
nlohmann::json parseJson(std::string_view text);

} // namespace velmora::gateway
