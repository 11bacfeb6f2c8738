#include "web_site.h"

#include "gateway_context.h"
#include "http_message.h"
#include "velmora/build_settings.h"
#include "web_files.h"

#include <nlohmann/json.hpp>

namespace velmora::gateway {

std::string originOf(const std::string& address) {
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos)
        return {};
    const size_t end = address.find('/', scheme + 3);
    std::string origin = address.substr(0, end);
    for (const char c : origin) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':' || c == '/' ||
                           c == '[' || c == ']';
        if (!plain)
            return {};
    }
    return origin;
}

void sendPage(HttpResponse& response, std::string body, const std::string& policy) {
    response.status = 200;
    response.setHeader("Content-Type", "text/html; charset=utf-8");
    response.setHeader("Content-Security-Policy", policy);
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("X-Frame-Options", "DENY");
    response.setHeader("Referrer-Policy", "no-referrer");
    // Never brought back from the browser's history with a voter's code typed in it.
    response.setHeader("Cache-Control", "no-store");
    response.body = std::move(body);
}

namespace {

// Scripts, styles and connections of the page's own site and this backend only; no inline code;
// pictures from the site, the backend (school logos, learner photos) and the page's own memory
// (photos given as data, or fetched into it); no forms, no framing.
std::string contentSecurityPolicy(const GatewaySettings& settings) {
    const std::string backend = originOf(settings.baseUrl);
    const std::string also = backend.empty() ? std::string() : " " + backend;
    return "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:" +
           also + "; connect-src 'self'" + also +
           "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

std::string siteSettings(const GatewaySettings& settings) {
    return nlohmann::json{{"backendUrl", settings.baseUrl},
                          {"publishableKey", settings.publishableKey},
                          {"deepLinkScheme", build::deepLinkScheme}}
        .dump();
}

} // namespace

bool serveWebSite(const HttpRequest& request, HttpResponse& response,
                  const GatewaySettings& settings) {
    if ((request.method != "GET" && request.method != "HEAD") || request.path.empty() ||
        request.path[0] != '/')
        return false;
    const std::string_view name = request.path == "/" ? std::string_view("index.html")
                                                      : std::string_view(request.path).substr(1);
    std::string_view type;
    std::string body;
    if (name == "config.json") {
        type = "application/json";
        body = siteSettings(settings);
    } else {
        const WebFile* found = nullptr;
        for (const WebFile& file : webFiles())
            if (file.name == name)
                found = &file;
        if (!found)
            return false;
        type = found->contentType;
        body = found->body;
    }
    if (name == "index.html") {
        sendPage(response, std::move(body), contentSecurityPolicy(settings));
        return true;
    }
    response.status = 200;
    response.setHeader("Content-Type", std::string(type));
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("Referrer-Policy", "no-referrer");
    response.setHeader("Cache-Control", "no-cache");
    response.body = std::move(body);
    return true;
}

} // namespace velmora::gateway
