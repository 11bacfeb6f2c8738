#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::gateway {

// Deepest nesting of arrays and objects any request body, token or form may carry.
constexpr size_t kMaxJsonDepth = 64;

// True when no array or object in `text` nests deeper than `maxDepth`. One pass, no copies; says
// nothing about whether the text is valid JSON.
bool jsonDepthWithin(std::string_view text, size_t maxDepth = kMaxJsonDepth);

// The parsed value, or a discarded value when the text is not JSON (a NUL byte included) or nests
// too deeply. The depth is checked before the parser (which recurses) sees the text.
nlohmann::json parseJson(std::string_view text);

// Like parseJson, for values that go to the database: every number keeps the text it was sent
// as (see numberText), so that a numeric column or a jsonb value gets exactly what was sent
// rather than its nearest double (17 digits, 1e-400 as 0, 1e309 refused).
nlohmann::json parseJsonKeepingNumbers(std::string_view text);
// The text of a number that parseJsonKeepingNumbers kept; nothing for any other value.
std::optional<std::string> numberText(const nlohmann::json& value);
// JSON text of a value from parseJsonKeepingNumbers, each number as it was sent.
std::string dumpJson(const nlohmann::json& value);

} // namespace velmora::gateway
