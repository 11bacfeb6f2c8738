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

// Why a request body cannot go to the database. Each interface words it in its own error shape.
enum class BodyFault {
    None,
    NotJson,          // not JSON (a NUL byte included), or nested too deeply
    NulCharacter,     // "\u0000" in a text or a key: JSON allows it, the database's text and jsonb
                      // cannot hold it
    NumberOutOfRange, // a number kept as sent that the database's numeric (and jsonb) cannot
                      // hold: 10^131072 or more, or more than 16383 decimal places
};

struct JsonBody {
    nlohmann::json value; // discarded unless `fault` is None
    BodyFault fault = BodyFault::None;
};

enum class BodyNumbers {
    AsSent, // as parseJsonKeepingNumbers: for values that go to the database
    Parsed, // as parseJson: for bodies the gateway reads itself
};

// Every JSON request body is read here, whatever the interface, so that none of them hands the
// database a value it cannot hold.
JsonBody readJsonBody(std::string_view text, BodyNumbers numbers);

// The refusals of what the database cannot hold, for interfaces without a wording of their own.
inline constexpr const char* kNulCharacterSentence = "Text fields must not contain NUL characters";
inline constexpr const char* kNumberOutOfRangeSentence =
    "A number in the request is too large or has too many decimal places.";

} // namespace velmora::gateway
