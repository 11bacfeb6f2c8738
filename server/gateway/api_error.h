#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmora::gateway {

class PgError;
struct HttpResponse;

// A refusal with its HTTP status and the exact JSON body the client expects.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, nlohmann::ordered_json body);
    int status;
    nlohmann::ordered_json body;
    std::vector<std::pair<std::string, std::string>> headers; // sent along, e.g. Retry-After
};

// The REST interface's {code, message, details, hint} body.
ApiError restError(int status, const std::string& code, const std::string& message,
                   const nlohmann::ordered_json& details = nullptr,
                   const nlohmann::ordered_json& hint = nullptr);
ApiError restErrorFrom(const PgError& error, bool anonymous);
// Storage's {statusCode, error, message} body.
ApiError storageError(int status, const std::string& error, const std::string& message);
// A NUL character in a value, refused in the words the database uses for one in text.
ApiError restNulCharacterError();
int httpStatusForSqlstate(const std::string& sqlstate, bool anonymous);
void sendError(HttpResponse& response, const ApiError& error);

} // namespace velmora::gateway
