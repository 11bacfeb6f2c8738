// Feeds arbitrary bytes as a JSON request body and as a bearer token: the depth check, the parser
// (keeping numbers as sent), the binding of every value as a column of each kind, and token
// verification. A crash, a stack overflow, an exception other than a refusal, a hang or runaway
// memory is a finding, and so is a body that keeping numbers reads differently from the plain
// parser, or a body read for the database whose verdict (not JSON, NUL character, accepted) does
// not match what the parsers found in it.
#include "api_error.h"
#include "json_body.h"
#include "jwt.h"
#include "read_builder.h"
#include "value_binding.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace velmora::gateway;

namespace {

// Whether a NUL character stands in any key or text, found through the flattened value (every
// key path and leaf) rather than a walk of its own.
bool holdsNul(const nlohmann::json& value) {
    const nlohmann::json flat = value.flatten();
    for (const auto& item : flat.items()) {
        if (item.key().find('\0') != std::string::npos ||
            (item.value().is_string() &&
             item.value().get_ref<const std::string&>().find('\0') != std::string::npos))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    verifyJwt(text, "fuzzing-secret", 1700000000);
    const nlohmann::json plain = parseJson(text);
    const nlohmann::json body = parseJsonKeepingNumbers(text);
    if (!plain.is_discarded() && (body.is_discarded() || parseJson(dumpJson(body)) != plain))
        __builtin_trap();
    for (const auto numbers : {BodyNumbers::AsSent, BodyNumbers::Parsed}) {
        const JsonBody read = readJsonBody(text, numbers);
        const nlohmann::json& parsed = numbers == BodyNumbers::AsSent ? body : plain;
        if ((read.fault == BodyFault::NotJson) != parsed.is_discarded())
            __builtin_trap();
        if (read.fault == BodyFault::None && holdsNul(parsed))
            __builtin_trap();
        if (read.fault == BodyFault::NulCharacter && !holdsNul(parsed))
            __builtin_trap();
    }
    if (body.is_discarded())
        return 0;
    const nlohmann::json rows = body.is_array() ? body : nlohmann::json::array({body});
    for (const auto& row : rows) {
        if (!row.is_object())
            continue;
        for (const auto& item : row.items()) {
            SqlParams params;
            try {
                bindValue(params, "text", false, false, item.value());
                bindValue(params, "jsonb", true, false, item.value());
                bindValue(params, "text[]", false, true, item.value());
            } catch (const ApiError&) {
            }
        }
    }
    return 0;
}
