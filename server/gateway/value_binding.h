#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace velmora::gateway {

class SqlParams;

// SQL expression for one JSON value going into a column or argument of `type`: always a bind
// parameter cast to the catalogue's type name. Numbers kept as sent (parseJsonKeepingNumbers)
// are bound as their text.
std::string bindValue(SqlParams& params, const std::string& type, bool isJson, bool isArray,
                      const nlohmann::json& value);

} // namespace velmora::gateway
