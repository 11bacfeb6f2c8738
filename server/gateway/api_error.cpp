/*
 * Turns refusals and database errors into HTTP answers with a JSON body. restErrorFrom maps a
 * PgError's SQLSTATE to a status through httpStatusForSqlstate and builds its body with restError,
 * while storageError builds the other body shape. sendError then writes an ApiError, with its
 * extra headers, to the response.
 */
#include "api_error.h"

#include "db.h"
#include "http_message.h"

namespace velmora::gateway {

// The base class is initialised first, so text is dumped before it is moved into body. The replace
// handler puts a replacement character for invalid UTF-8, where dump would by default throw.
ApiError::ApiError(int code, nlohmann::ordered_json text)
    : std::runtime_error(
          text.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))
    , status(code)
    , body(std::move(text)) {}

ApiError restError(int status, const std::string& code, const std::string& message,
                   const nlohmann::ordered_json& details, const nlohmann::ordered_json& hint) {
    return ApiError(status,
                    {{"code", code}, {"details", details}, {"hint", hint}, {"message", message}});
}

ApiError storageError(int status, const std::string& error, const std::string& message) {
    return ApiError(
        status, {{"statusCode", std::to_string(status)}, {"error", error}, {"message", message}});
}

ApiError restNulCharacterError() {
    return restError(400, "22P05", "unsupported Unicode escape sequence",
                     "\\u0000 cannot be converted to text.");
}

int httpStatusForSqlstate(const std::string& state, bool anonymous) {
    // Exact states are tested before their class, so the order matters: 23505 gives 409 while
    // 23502 falls through to class 23 and gives 400; 57P01 gives 503 but 57014 gives 500.
    const std::string klass = state.substr(0, 2);
    // An anonymous caller gets 401 because signing in may help; a signed-in one lacks the
    // privilege and gets 403.
    if (state == "42501")
        return anonymous ? 401 : 403;
    if (state == "23503" || state == "23505" || state == "23001" || state == "40001")
        return 409;
    if (state == "P0001")
        return 400;
    if (state == "42883" || state == "42P01")
        return 404;
    if (state == "25006")
        return 405;
    if (state == "21000")
        return 400;
    if (klass == "08" || klass == "53" || state == "57P01" || state == "57P02" || state == "57P03")
        return 503;
    if (klass == "54")
        return 413;
    if (klass == "28" || klass == "0L" || klass == "0P")
        return 403;
    if (klass == "22" || klass == "23" || klass == "42")
        return 400;
    if (klass == "P0" || klass == "XX" || klass == "25" || klass == "40" || klass == "55" ||
        klass == "57" || klass == "58" || klass == "F0" || klass == "HV" || klass == "09" ||
        klass == "2D" || klass == "38" || klass == "39" || klass == "3B")
        return 500;
    return 400;
}

ApiError restErrorFrom(const PgError& error, bool anonymous) {
    // Null keeps the key in the body when the database gave no text for it.
    nlohmann::ordered_json details = nullptr;
    nlohmann::ordered_json hint = nullptr;
    if (!error.detail.empty())
        details = error.detail;
    if (!error.hint.empty())
        hint = error.hint;
    return restError(httpStatusForSqlstate(error.sqlstate, anonymous), error.sqlstate, error.what(),
                     details, hint);
}

void sendError(HttpResponse& response, const ApiError& error) {
    for (const auto& [name, value] : error.headers)
        response.setHeader(name, value);
    response.json(error.status, error.body.dump(-1, ' ', false,
                                                nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace velmora::gateway
