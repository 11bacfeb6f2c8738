#include "web_site.h"

#include "gateway_context.h"
#include "http_message.h"
#include "velmora/build_settings.h"
#include "web_files.h"

#include <nlohmann/json.hpp>

namespace velmora::gateway {

namespace {

// The scheme, host and port of an address such as "http://127.0.0.1:54321/": empty when it has
// anything a content security policy could misread.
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

// Scripts, styles and connections of the page's own site and this backend only; no inline code,
// no other pictures than the candidates' photos (data addresses), no forms, no framing.
std::string contentSecurityPolicy(const GatewaySettings& settings) {
    const std::string backend = originOf(settings.baseUrl);
    return "default-src 'none'; script-src 'self'; style-src 'self'; img-src data:; "
           "connect-src 'self'" +
           (backend.empty() ? std::string() : " " + backend) +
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
    response.status = 200;
    response.setHeader("Content-Type", std::string(type));
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("Referrer-Policy", "no-referrer");
    // The page is never kept by the browser, nor brought back from its history with a voter's
    // code typed in it.
    response.setHeader("Cache-Control", name == "index.html" ? "no-store" : "no-cache");
    if (name == "index.html")
        response.setHeader("Content-Security-Policy", contentSecurityPolicy(settings));
    response.body = std::move(body);
    return true;
}

} // namespace velmora::gateway
