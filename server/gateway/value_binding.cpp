/*
 * Turns a JSON value into an SQL expression, testing null first so that a JSON column receives SQL
 * NULL rather than a JSON null.
 */
#include "value_binding.h"

#include "api_error.h"
#include "json_body.h"
#include "read_builder.h"

#include <nlohmann/json.hpp>

namespace velmora::gateway {

std::string bindValue(SqlParams& params, const std::string& type, bool isJson, bool isArray,
                      const nlohmann::json& value) {
    if (value.is_null())
        return "NULL::" + type;
    if (isJson)
        return params.add(dumpJson(value)) + "::" + type;
    // array_agg over no rows gives NULL, so coalesce is what keeps [] an empty array.
    if (isArray && value.is_array())
        return "coalesce((SELECT array_agg(e) FROM json_array_elements_text(" +
               params.add(dumpJson(value)) + "::json) e), '{}')::" + type;
    if (auto number = numberText(value))
        return params.add(std::move(number)) + "::" + type;
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // PostgreSQL text cannot hold a NUL character, so it is refused before binding.
        if (text.find('\0') != std::string::npos)
            throw restNulCharacterError();
        return params.add(text) + "::" + type;
    }
    if (value.is_boolean())
        return params.add(value.get<bool>() ? "true" : "false") + "::" + type;
    return params.add(dumpJson(value)) + "::" + type;
}

} // namespace velmora::gateway
