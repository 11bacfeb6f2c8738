/*
 * Takes each request from its path to the service that answers it and turns whatever is thrown on
 * the way into a JSON error. Pages and the few open auth and storage routes are served first;
 * everything else needs an API key, and the services other than auth also get a caller built from
 * that key or from a bearer token. The outer step also writes one log line per reply, at once for
 * a finished response or at sending time for a late one.
 */
#include "gateway_router.h"

#include "api_error.h"
#include "auth_pages.h"
#include "gateway_context.h"
#include "http_message.h"
#include "jwt.h"
#include "web_site.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

namespace velmora::gateway {

namespace {

// Leaves rest untouched when the prefix does not match, so a later failed attempt keeps what an
// earlier one stored.
bool takePrefix(const std::string& path, const std::string& prefix, std::string& rest) {
    if (path.rfind(prefix, 0) != 0)
        return false;
    rest = path.substr(prefix.size());
    return true;
}

// Gives an empty string when the key does not verify as a token signed with the secret. The
// constructor calls it once per configured key, so requests made with a key alone need no token
// check.
std::string claimsOf(const std::string& key, const std::string& secret) {
    const JwtResult checked = verifyJwt(key, secret, std::time(nullptr));
    return checked.status == JwtStatus::Valid ? checked.claims : std::string();
}

std::string logLine(const std::string& request, int status,
                    std::chrono::steady_clock::time_point started) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
    char tail[48];
    // Microseconds keep the fraction: status 200 after 1234 microseconds gives " 200 1.2ms".
    std::snprintf(tail, sizeof tail, " %d %.1fms\n", status, static_cast<double>(micros) / 1000.0);
    return request + tail;
}

ApiError apiKeyError(bool missing) {
    if (missing)
        return ApiError(401, {{"message", "No API key found in request"},
                              {"hint", "No `apikey` request header or url param was found."}});
    return ApiError(401, {{"message", "Invalid API key"},
                          {"hint", "Double check the publishable or secret key of this backend."}});
}

} // namespace

GatewayRouter::GatewayRouter(GatewayContext& context)
    : context_(context)
    , rest_(context)
    , auth_(context)
    , storage_(context)
    , functions_(context)
    , publishableClaims_(claimsOf(context.settings.publishableKey, context.settings.jwtSecret))
    , serviceClaims_(claimsOf(context.settings.serviceKey, context.settings.jwtSecret))
    , tokens_(context.settings.jwtSecret) {}

// The order of the catch clauses matters: SessionEnded and PgError derive from std::runtime_error
// and must come before std::exception, or they would be answered as a plain 500. Database and
// unexpected errors go to stderr in full, while the client gets only a general sentence.
void GatewayRouter::handle(const HttpRequest& request, HttpResponse& response) {
    const auto started = std::chrono::steady_clock::now();
    try {
        route(request, response);
    } catch (const ApiError& error) {
        sendError(response, error);
    } catch (const SessionEnded&) {
        // Answered as an expired token is, so that a client renews it: the renewal is refused too.
        sendError(response, restError(401, "PGRST301", "JWT expired",
                                      "The session of this token has ended."));
    } catch (const PgError& error) {
        std::fprintf(stderr, "database: %s %s\n", error.sqlstate.c_str(), error.what());
        sendError(response, restError(503, "PGRST000", "Database connection error"));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "unexpected: %s\n", error.what());
        sendError(response, restError(500, "PGRST000", "Internal server error"));
    }
    // Paths only: query strings may carry tokens.
    std::string line = request.method + " " + request.path;
    // Without a later callback the response is complete, so its status and duration are final
    // here.
    if (!response.later) {
        response.logLine = logLine(line, response.status, started);
        return;
    }
    // A reply made on another thread is logged as it is sent.
    response.later = [later = std::move(response.later), line = std::move(line),
                      started](LateReply reply) {
        HttpResponse handled = std::move(reply.response());
        // The inner reply starts from the outer one's response, and its sender adds the log line
        // before passing the result outward. The captured copies keep the outer reply alive until
        // then. If the service drops the inner reply unsent, its 503 takes the same way and is
        // logged too.
        later(LateReply(
            std::move(handled),
            [reply, line, started](HttpResponse done) mutable {
                done.logLine = logLine(line, done.status, started);
                reply.response() = std::move(done);
                reply.send();
            },
            [reply] { return reply.abandoned(); }));
    };
}

void GatewayRouter::route(const HttpRequest& request, HttpResponse& response) {
    if (request.path == "/" && (request.method == "GET" || request.method == "HEAD")) {
        // An empty page means the link parameter gave nothing to show, and the request goes on to
        // the web site.
        std::string page = linkOutcomePage(request.param("link"));
        if (!page.empty()) {
            sendPage(response, std::move(page), linkOutcomePolicy());
            return;
        }
    }
    if (serveWebSite(request, response, context_.settings))
        return;
    std::string rest;
    const bool isAuth = takePrefix(request.path, "/auth/v1/", rest);
    // These two routes run before the API key check, so they answer requests that carry no key;
    // authorize does so for every method.
    if (isAuth && ((rest == "verify" && request.method == "GET") || rest == "authorize")) {
        auth_.handle(request, response, rest);
        return;
    }
    if (takePrefix(request.path, "/storage/v1/", rest) &&
        StorageHandler::isOpenRoute(request.method, rest)) {
        // An open route has no caller, which the empty optional tells the storage service.
        storage_.handle(request, response, std::nullopt, rest);
        return;
    }

    // The header wins; the query parameter serves only when the header is absent or empty.
    std::string apiKey = request.header("apikey");
    if (apiKey.empty())
        apiKey = request.param("apikey");
    if (apiKey.empty())
        throw apiKeyError(true);
    const bool publishable = constantTimeEquals(apiKey, context_.settings.publishableKey);
    const bool service = constantTimeEquals(apiKey, context_.settings.serviceKey);
    if (!publishable && !service)
        throw apiKeyError(false);
    // Auth requests need the key but no bearer check here, so the Authorization header is left to
    // the auth service. rest still holds the path after /auth/v1/.
    if (isAuth) {
        auth_.handle(request, response, rest);
        return;
    }

    // The key alone decides the caller until a bearer token replaces it. If both keys were
    // configured alike, the service role would win.
    Caller caller{service ? "service_role" : "anon", service ? serviceClaims_ : publishableClaims_};
    const std::string authorization = request.header("Authorization");
    if (!authorization.empty()) {
        // "Bearer " is 7 characters, so a header of that length or less has no token. The scheme
        // matches in any letter case.
        if (authorization.size() <= 7 || !equalsIgnoreCase(authorization.substr(0, 7), "Bearer "))
            throw restError(401, "PGRST301", "JWT invalid", "Authorization must be a bearer token");
        auto checked =
            tokens_.verify(std::string_view(authorization).substr(7), std::time(nullptr));
        if (checked.status == JwtStatus::Expired)
            throw restError(401, "PGRST301", "JWT expired");
        if (checked.status != JwtStatus::Valid)
            throw restError(401, "PGRST301", "JWT invalid",
                            checked.status == JwtStatus::BadSignature ? "signature does not match"
                                                                      : "malformed token");
        // The role is later set on the database transaction, so a validly signed token may name
        // only one of these three.
        const std::string& role = checked.role;
        if (role != "anon" && role != "authenticated" && role != "service_role")
            throw restError(401, "PGRST301", "JWT invalid", "unknown role");
        // The token replaces role and claims together: a service key sent with an authenticated
        // user's token runs as that user.
        caller = {std::move(checked.role), std::move(checked.claims)};
    }

    if (takePrefix(request.path, "/rest/v1/", rest))
        rest_.handle(request, response, caller, rest);
    else if (takePrefix(request.path, "/storage/v1/", rest))
        storage_.handle(request, response, caller, rest);
    else if (takePrefix(request.path, "/functions/v1/", rest))
        functions_.handle(request, response, caller, rest);
    else
        throw restError(404, "PGRST125", "Invalid path specified in request URL");
}

} // namespace velmora::gateway
