/*
 * Answers the auth endpoints: sign-in, sign-up, recovery, link verification, account changes,
 * sign-out and the Google consent form. handle picks a method by path and HTTP verb and turns a
 * thrown ApiError or PgError into a reply. The account logic sits in SQL functions of the auth
 * schema, which run as the service role; call returns their JSON or throws the refusal it holds.
 * Where the JSON grants a session, session signs the access token and sessionFragment packs that
 * reply into a redirect address. Reading or changing an account and signing out go through
 * requireSession first.
 */
#include "auth_handler.h"

#include "api_error.h"
#include "auth_pages.h"
#include "gateway_context.h"
#include "http_message.h"
#include "http_server.h"
#include "json_body.h"
#include "jwt.h"
#include "web_site.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace velmora::gateway {

namespace {

const char* kServiceClaims = R"({"role":"service_role"})";
constexpr long long kAccessTokenSeconds = 3600;

// The longest access token a request can carry in its Authorization header field.
size_t longestTokenAHeaderTakes() {
    // The field name and the "Bearer " prefix count towards the limit, so they take 13 + 7 = 20
    // bytes from it.
    return HttpLimits{}.maxFieldBytes - std::strlen("Authorization") - std::strlen("Bearer ");
}

ApiError authError(int status, const std::string& code, const std::string& message) {
    return ApiError(status, {{"code", status}, {"error_code", code}, {"msg", message}});
}

nlohmann::json jsonBody(const HttpRequest& request) {
    // An empty body counts as an empty object, so a request without fields reaches the SQL
    // function, which decides what is missing.
    if (request.body.empty())
        return nlohmann::json::object();
    auto read = readJsonBody(request.body, BodyNumbers::Parsed);
    if (read.fault == BodyFault::NulCharacter)
        throw authError(400, "validation_failed", kNulCharacterSentence);
    // The callers look up keys, so an array, a number or a string is refused here even when it is
    // valid JSON.
    if (!read.value.is_object())
        throw authError(400, "bad_json", "Could not parse request body as JSON");
    // A member of a local is not moved on return by itself, so the move saves a copy of the whole
    // body.
    return std::move(read.value);
}

// Missing, null and non-text values all come back as no value, without an error. Fields for which
// a wrong type must be reported use newPassword or newEmail instead.
std::optional<std::string> text(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get_ref<const std::string&>();
}

// The password a request sets: none when it is left out or null; one that is not text is refused.
std::optional<std::string> newPassword(const nlohmann::json& body) {
    const auto found = body.find("password");
    if (found == body.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw authError(422, "validation_failed", "Password should be a string.");
    return found->get_ref<const std::string&>();
}

// The address a change of the account asks for: none when it is left out or null.
std::optional<std::string> newEmail(const nlohmann::json& body) {
    const auto found = body.find("email");
    if (found == body.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw authError(422, "validation_failed", "Email should be a string.");
    return found->get_ref<const std::string&>();
}

// Appends to a query that is already there or starts one: "/a" with "code=7" gives "/a?code=7",
// and "/a?x=1" gives "/a?x=1&code=7".
std::string withQuery(const std::string& url, const std::string& query) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}

// A redirect address travels into a Location header: control characters are refused outright.
std::optional<std::string> redirectParam(const std::optional<std::string>& value) {
    if (value && hasControlCharacters(*value))
        throw authError(400, "validation_failed", "The redirect address is not valid");
    return value;
}

std::optional<std::string> nonEmpty(std::string value) {
    if (value.empty())
        return std::nullopt;
    return value;
}

struct SessionClaims {
    std::string userId;
    std::string sessionId;
};

// The signed-in user behind the bearer token, or the auth service's refusal.
SessionClaims requireSession(const HttpRequest& request, const std::string& secret) {
    const std::string authorization = request.header("Authorization");
    // "Bearer " is 7 characters long, so a header of 7 or fewer holds no token, and the size test
    // also comes before both uses of substr.
    if (authorization.size() <= 7 || !equalsIgnoreCase(authorization.substr(0, 7), "Bearer "))
        throw authError(401, "no_authorization", "Auth session missing!");
    const JwtResult checked = verifyJwt(authorization.substr(7), secret, std::time(nullptr));
    // An expired token gets its own message, so that it can be told apart from a malformed or
    // wrongly signed one.
    if (checked.status == JwtStatus::Expired)
        throw authError(401, "bad_jwt",
                        "invalid JWT: unable to parse or verify signature, token has invalid "
                        "claims: token is expired");
    if (checked.status != JwtStatus::Valid)
        throw authError(401, "bad_jwt", "invalid JWT: unable to parse or verify signature");
    const auto claims = nlohmann::json::parse(checked.claims);
    const std::string sub = claims.value("sub", "");
    const std::string session = claims.value("session_id", "");
    // A valid signature is not enough: a token that names no user or no session, such as one
    // carrying only a role, cannot act on an account.
    if (sub.empty() || session.empty())
        throw authError(401, "no_authorization", "Auth session missing!");
    return {sub, session};
}

} // namespace

AuthHandler::AuthHandler(GatewayContext& context)
    : context_(context) {}

// Runs one auth function that returns a single JSON value. A refusal arrives as an "error" object
// with code, error_code and msg, and is thrown as an ApiError; the optional retry_after stands
// beside that object, not in it.
nlohmann::json AuthHandler::call(const std::string& sql, const Params& params) {
    Transaction transaction(context_.db, "service_role", kServiceClaims);
    const PgResult result = transaction.exec(sql, params);
    // The commit comes before the look at the reply, so whatever the function wrote is kept even
    // when it refuses. Throwing first would leave the transaction uncommitted and lose those
    // writes.
    transaction.commit();
    auto reply = nlohmann::json::parse(result.value(0, 0));
    if (reply.contains("error")) {
        const auto& error = reply["error"];
        ApiError refusal =
            authError(error["code"].get<int>(), error["error_code"].get<std::string>(),
                      error["msg"].get<std::string>());
        if (reply.contains("retry_after"))
            refusal.headers.emplace_back("Retry-After",
                                         std::to_string(reply["retry_after"].get<int>()));
        throw refusal;
    }
    return reply;
}

// Builds the reply for a granted session. The grant must hold user, session_id and refresh_token:
// it is const, and a lookup with [] on a const object does not handle a missing key. method is
// recorded in the amr claim.
nlohmann::ordered_json AuthHandler::session(const nlohmann::json& grant,
                                            const std::string& method) {
    // The clock is read once so that all times agree: with now at 1000, iat is 1000 and both exp
    // and expires_at are 4600.
    const auto now = static_cast<long long>(std::time(nullptr));
    const auto& user = grant["user"];
    nlohmann::ordered_json claims = {
        {"aud", "authenticated"},
        {"exp", now + kAccessTokenSeconds},
        {"iat", now},
        {"iss", context_.settings.baseUrl + "/auth/v1"},
        {"sub", user["id"]},
        {"email", user["email"]},
        {"phone", ""},
        {"app_metadata", user["app_metadata"]},
        {"user_metadata", user["user_metadata"]},
        {"role", "authenticated"},
        {"aal", "aal1"},
        {"amr", nlohmann::ordered_json::array({{{"method", method}, {"timestamp", now}}})},
        {"session_id", grant["session_id"]},
        {"is_anonymous", false}};
    std::string token = signJwt(claims, context_.settings.jwtSecret);
    // Metadata is bounded when it is written; only metadata kept from before the bound makes a
    // token too long for a request. Such a token leaves the metadata out, so that the account
    // can still sign in and make it smaller.
    if (token.size() > longestTokenAHeaderTakes()) {
        // Only the claim is emptied; the user object in the reply still carries the full metadata.
        // The token has to be signed again because the signature covers the claims.
        claims["user_metadata"] = nlohmann::ordered_json::object();
        token = signJwt(claims, context_.settings.jwtSecret);
    }
    return {{"access_token", token},
            {"token_type", "bearer"},
            {"expires_in", kAccessTokenSeconds},
            {"expires_at", now + kAccessTokenSeconds},
            {"refresh_token", grant["refresh_token"]},
            {"user", user}};
}

std::string AuthHandler::sessionFragment(const nlohmann::json& grant, const std::string& type) {
    // Recovery links are recorded as "otp" and all else as "email/signup", including the empty
    // type that authorizeSubmit passes.
    const auto reply = session(grant, type == "recovery" ? "otp" : "email/signup");
    std::string fragment = "access_token=" + reply["access_token"].get<std::string>() +
                           "&expires_at=" + std::to_string(reply["expires_at"].get<long long>()) +
                           "&expires_in=" + std::to_string(kAccessTokenSeconds) +
                           "&refresh_token=" + reply["refresh_token"].get<std::string>() +
                           "&token_type=bearer";
    // An empty type leaves the parameter out altogether. The type can come from the request, so it
    // is percent-encoded to keep it from adding parameters of its own.
    if (!type.empty())
        fragment += "&type=" + percentEncode(type);
    return fragment;
}

void AuthHandler::handle(const HttpRequest& request, HttpResponse& response,
                         const std::string& subPath) {
    // Auth answers carry tokens, sessions and accounts (in bodies, in the Location of a redirect):
    // neither a browser nor a cache between keeps any of them, whatever the road or the outcome.
    response.setHeader("Cache-Control", "no-store");
    response.setHeader("Pragma", "no-cache");
    // The methods called below report failure by throwing. A refusal goes out as it is, while a
    // database error is logged with its SQLSTATE and the client gets only a general message.
    try {
        const std::string& method = request.method;
        if (subPath == "token" && method == "POST") {
            token(request, response);
        } else if (subPath == "signup" && method == "POST") {
            const auto body = jsonBody(request);
            // Sign-up without metadata passes an empty object, so the jsonb parameter has a value
            // either way.
            const auto data = body.contains("data") ? body["data"] : nlohmann::json::object();
            const auto reply =
                call("SELECT auth.signup($1, $2, $3::jsonb, $4, $5, $6, $7, $8)::text",
                     {text(body, "email"), newPassword(body), data.dump(),
                      redirectParam(request.param("redirect_to")), text(body, "code_challenge"),
                      text(body, "code_challenge_method"), context_.settings.baseUrl,
                      request.remoteAddress});
            // A session_id in the reply means the new account is signed in at once and gets
            // tokens; otherwise the answer is the user alone.
            response.json(200, reply.contains("session_id") ? session(reply, "password").dump()
                                                            : reply["user"].dump());
        } else if (subPath == "recover" && method == "POST") {
            const auto body = jsonBody(request);
            // The function's reply is dropped: the answer is an empty object unless call throws a
            // refusal.
            call("SELECT auth.recover($1, $2, $3, $4, $5, $6)::text",
                 {text(body, "email"), redirectParam(request.param("redirect_to")),
                  text(body, "code_challenge"), text(body, "code_challenge_method"),
                  context_.settings.baseUrl, request.remoteAddress});
            response.json(200, "{}");
        } else if (subPath == "verify") {
            // The HTTP method is not tested here because verify serves POST and GET itself and
            // answers others with 405; a wrong method on the other paths ends in the 404 below.
            verify(request, response);
        } else if (subPath == "user" && (method == "GET" || method == "PUT")) {
            user(request, response);
        } else if (subPath == "logout" && method == "POST") {
            logout(request, response);
        } else if (subPath == "authorize" && method == "GET") {
            authorizePage(request, response);
        } else if (subPath == "authorize" && method == "POST") {
            authorizeSubmit(request, response);
        } else if (subPath == "settings" && method == "GET") {
            response.json(200, call("SELECT auth.settings()::text", {}).dump());
        } else {
            throw authError(404, "not_found", "Not found");
        }
    } catch (const ApiError& error) {
        sendError(response, error);
    } catch (const PgError& error) {
        std::fprintf(stderr, "auth: %s %s\n", error.sqlstate.c_str(), error.what());
        // A lost connection is answered with 503, which marks the failure as temporary; other
        // database errors give 500.
        sendError(response, error.connectionLost()
                                ? authError(503, "unexpected_failure", "Database unavailable")
                                : authError(500, "unexpected_failure", "Database error"));
    }
}

void AuthHandler::token(const HttpRequest& request, HttpResponse& response) {
    const std::string grantType = request.param("grant_type");
    // The body is read before the grant type is checked, so a malformed body is reported first
    // even when the grant type is unknown.
    const auto body = jsonBody(request);
    nlohmann::json grant;
    std::string method;
    if (grantType == "password") {
        grant = call("SELECT auth.grant_password($1, $2, $3)::text",
                     {text(body, "email"), text(body, "password"), request.remoteAddress});
        method = "password";
    } else if (grantType == "refresh_token") {
        grant = call("SELECT auth.grant_refresh($1)::text", {text(body, "refresh_token")});
        method = "token_refresh";
    } else if (grantType == "pkce") {
        grant = call("SELECT auth.grant_pkce($1, $2)::text",
                     {text(body, "auth_code"), text(body, "code_verifier")});
        // The function can name the flow that led to the code, and that name goes into the token's
        // amr claim; without one it is "pkce".
        method = grant.value("flow_type", "pkce");
    } else {
        throw authError(400, "unsupported_grant_type", "unsupported_grant_type");
    }
    response.json(200, session(grant, method).dump());
}

void AuthHandler::user(const HttpRequest& request, HttpResponse& response) {
    // The token proves only its signature and expiry; the session id goes along to the SQL
    // functions so that they can look at the session itself.
    const SessionClaims claims = requireSession(request, context_.settings.jwtSecret);
    nlohmann::json reply;
    if (request.method == "GET") {
        reply = call("SELECT auth.session_user($1::uuid, $2::uuid)::text",
                     {claims.userId, claims.sessionId});
    } else {
        const auto body = jsonBody(request);
        // An account keeps its address: a change is refused before anything else of the request
        // is carried out (the account's own address, sent again, changes nothing).
        if (const auto email = newEmail(body))
            call("SELECT auth.email_change_refusal($1::uuid, $2::uuid, $3)::text",
                 {claims.userId, claims.sessionId, *email});
        // Metadata left out stays without a value, whereas a null that was sent arrives as the
        // JSON text null, so the function can tell the two apart.
        std::optional<std::string> data;
        if (body.contains("data"))
            data = body["data"].dump();
        reply = call("SELECT auth.update_user($1::uuid, $2::uuid, $3, $4::jsonb)::text",
                     {claims.userId, claims.sessionId, newPassword(body), data});
    }
    response.json(200, reply["user"].dump());
}

void AuthHandler::logout(const HttpRequest& request, HttpResponse& response) {
    const SessionClaims claims = requireSession(request, context_.settings.jwtSecret);
    std::string scope = request.param("scope");
    // Without a scope the sign-out is global. An unknown scope is refused before the database is
    // reached.
    if (scope.empty())
        scope = "global";
    if (scope != "global" && scope != "local" && scope != "others")
        throw authError(400, "validation_failed", "Unsupported logout scope");
    // The transaction is opened here rather than through call, because call parses a JSON reply
    // and this result is not read.
    Transaction transaction(context_.db, "service_role", kServiceClaims);
    transaction.exec("SELECT auth.logout($1::uuid, $2::uuid, $3)",
                     {claims.userId, claims.sessionId, scope});
    transaction.commit();
    response.status = 204;
}

// Checks a link or code in two ways. POST comes from a client and gets JSON, with refusals thrown
// by call. GET is a link opened in a browser, so both success and refusal end in a redirect.
void AuthHandler::verify(const HttpRequest& request, HttpResponse& response) {
    if (request.method == "POST") {
        const auto body = jsonBody(request);
        // token_hash wins when both are sent; token is read only when it is missing or not text.
        auto token = text(body, "token_hash");
        if (!token)
            token = text(body, "token");
        const auto reply =
            call("SELECT auth.verify($1, $2, $3, true)::text",
                 {token, text(body, "type"), redirectParam(text(body, "redirect_to"))});
        response.json(200, session(reply, "otp").dump());
        return;
    }
    if (request.method != "GET")
        throw authError(405, "method_not_allowed", "Method not allowed");
    const std::string type = request.param("type");
    // An empty parameter becomes no value, so the function sees a missing address and an empty one
    // alike.
    const auto redirect = redirectParam(nonEmpty(request.param("redirect_to")));
    // Going through call would turn an "error" in the reply into a JSON refusal; read directly, it
    // can be passed on in the redirect address.
    Transaction transaction(context_.db, "service_role", kServiceClaims);
    const PgResult result = transaction.exec("SELECT auth.verify($1, $2, $3, false)::text",
                                             {request.param("token"), type, redirect});
    transaction.commit();
    const auto reply = nlohmann::json::parse(result.value(0, 0));
    const std::string target = reply.value("redirect_to", "");
    // The order of the cases matters: the backend's own address is tested first, so no code or
    // token is put into it. For another target "/done", an error gives "/done#error=...", a code
    // gives "/done?code=...&type=...", and a session gives "/done#access_token=...". Browsers do
    // not send the part after # to the server.
    std::string location;
    if (isOwnSite(target))
        // The backend's own page cannot use a session: it only tells what happened.
        location = context_.settings.baseUrl +
                   (reply.contains("error") ? "/?link=expired" : "/?link=confirmed");
    else if (reply.contains("error"))
        location = target + "#error=access_denied&error_code=otp_expired&error_description=" +
                   "Email+link+is+invalid+or+has+expired";
    else if (reply.contains("code"))
        location = withQuery(target, "code=" + reply["code"].get<std::string>() +
                                         "&type=" + percentEncode(type));
    else
        location = target + "#" + sessionFragment(reply, type);
    // 303 makes the browser fetch the new address with GET.
    response.status = 303;
    response.setHeader("Location", location);
}

// Only the bare base address counts, with or without the closing slash, or no target at all. A
// longer path under it is treated like another site and does receive the code or session.
bool AuthHandler::isOwnSite(const std::string& target) const {
    const std::string& base = context_.settings.baseUrl;
    return target.empty() || target == base || target == base + "/";
}

void AuthHandler::authorizePage(const HttpRequest& request, HttpResponse& response) {
    // The setting is read from the database for each page, and a missing "google" entry counts as
    // disabled.
    const bool enabled =
        call("SELECT auth.settings()::text", {})["external"].value("google", false);
    if (request.param("provider") != "google" || !enabled)
        throw authError(400, "validation_failed", "Unsupported provider: provider is not enabled");
    const auto redirect = redirectParam(request.param("redirect_to"));
    // The policy is built from the redirect address as well as the base address; a missing
    // redirect goes in as an empty string.
    sendPage(response, googleConsentPage(request),
             googleConsentPolicy(redirect.value_or(std::string()), context_.settings.baseUrl));
}

void AuthHandler::authorizeSubmit(const HttpRequest& request, HttpResponse& response) {
    // A form body has the same key=value&key=value shape as a query string, so the query parser
    // reads it.
    const QueryList form = parseQuery(request.body);
    // Returns the first value that is not empty, so "email=&email=a" gives "a" and a field left
    // blank counts as missing.
    auto field = [&](const char* name) -> std::optional<std::string> {
        for (const auto& [key, value] : form) {
            if (key == name && !value.empty())
                return value;
        }
        return std::nullopt;
    };
    // Forms do not pass through jsonBody, so its NUL check is repeated here, together with the
    // UTF-8 check. Both have to come before the values reach the database as text.
    for (const auto& [key, value] : form) {
        if (!isValidUtf8(key) || !isValidUtf8(value))
            throw authError(400, "validation_failed", "The form is not valid UTF-8");
        if (key.find('\0') != std::string::npos || value.find('\0') != std::string::npos)
            throw authError(400, "validation_failed", kNulCharacterSentence);
    }
    const auto reply = call("SELECT auth.external_sign_in('google', $1, $2, $3, $4)::text",
                            {field("email"), redirectParam(field("redirect_to")),
                             field("code_challenge"), field("code_challenge_method")});
    // As in verify, a code travels in the query and a session in the fragment. The empty type
    // keeps "&type=" out of the fragment.
    const std::string target = reply.value("redirect_to", "");
    response.status = 303;
    response.setHeader("Location",
                       reply.contains("code")
                           ? withQuery(target, "code=" + reply["code"].get<std::string>())
                           : target + "#" + sessionFragment(reply, ""));
}

} // namespace velmora::gateway
