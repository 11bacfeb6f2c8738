/*
 * Answers a call to a named function by running the SQL function of that name in the edge schema,
 * in one transaction under the caller's role and claims. The name is checked first, then the
 * method, then the body, and a request refused at one of these steps opens no transaction. The row
 * that comes back supplies both the HTTP status and the JSON text of the answer.
 */
#include "functions_handler.h"

#include "gateway_context.h"
#include "http_message.h"
#include "json_body.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace velmora::gateway {

namespace {

const char* kNotFound = R"({"code":"NOT_FOUND","message":"Requested function was not found"})";
const char* kFault = R"({"success":false,"error":"The service could not complete the request."})";

const char* refusal(BodyFault fault) {
    switch (fault) {
    case BodyFault::NulCharacter:
        return kNulCharacterSentence;
    case BodyFault::NumberOutOfRange:
        return kNumberOutOfRangeSentence;
    case BodyFault::None:
    case BodyFault::NotJson:
        break;
    }
    return "The request body is not valid JSON.";
}

} // namespace

FunctionsHandler::FunctionsHandler(GatewayContext& context)
    : context_(context) {}

void FunctionsHandler::handle(const HttpRequest& request, HttpResponse& response,
                              const Caller& caller, const std::string& name) {
    // A function's answer may carry a token (an invitation's link) or a person's details (a
    // guardian's contacts): no browser or cache between keeps any answer of any function.
    response.setHeader("Cache-Control", "no-store");
    // The name becomes an SQL identifier, so it is held to ASCII-style word characters and to 63
    // bytes, PostgreSQL's default identifier limit.
    const bool validName =
        !name.empty() && name.size() <= 63 && std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        });
    // Hyphens in the path map to underscores: send-invite and send_invite both reach
    // edge.send_invite.
    std::string sqlName = name;
    std::replace(sqlName.begin(), sqlName.end(), '-', '_');
    auto schema = context_.schema.current();
    // A miss refreshes the schema once before the 404, so a function created since the last load
    // is found. A malformed name skips that work.
    if (validName && !schema->edgeFunctions.count(sqlName))
        schema = context_.schema.refreshed();
    if (!validName || !schema->edgeFunctions.count(sqlName)) {
        response.json(404, kNotFound);
        return;
    }
    if (request.method != "POST") {
        response.json(405, R"({"code":"METHOD_NOT_ALLOWED","message":"Use POST"})");
        return;
    }
    nlohmann::json body = nlohmann::json::object();
    // An empty body counts as {}, so a function can be called without arguments.
    if (!request.body.empty()) {
        auto read = readJsonBody(request.body, BodyNumbers::AsSent);
        if (read.fault != BodyFault::None) {
            response.json(
                400, nlohmann::json({{"success", false}, {"error", refusal(read.fault)}}).dump());
            return;
        }
        body = std::move(read.value);
    }
    try {
        Transaction transaction(context_.db, caller.role, caller.claims);
        const PgResult result =
            transaction.exec("SELECT r.status, r.body::text FROM edge." + quoteIdent(sqlName) +
                                 "($1::jsonb, $2::jsonb) r",
                             {dumpJson(body), caller.claims});
        // The commit comes before the status is read: a function that returns 400 keeps its
        // writes, and only a raised error rolls them back.
        transaction.commit();
        // A null status means 200. A number outside 100 to 599, such as 700, is sent as 500 with
        // the function's body unchanged.
        const int status = result.isNull(0, 0) ? 200 : std::stoi(result.value(0, 0));
        response.json(status < 100 || status > 599 ? 500 : status,
                      result.isNull(0, 1) ? "null" : result.value(0, 1));
    } catch (const PgError& error) {
        // SessionEnded is not a PgError, so it passes this handler and the router answers it with
        // 401.
        std::fprintf(stderr, "function %s failed: %s %s\n", sqlName.c_str(), error.sqlstate.c_str(),
                     error.what());
        response.json(500, kFault);
    }
}

} // namespace velmora::gateway
