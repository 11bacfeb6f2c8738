#include "web_site.h"

#include "gateway_context.h"
#include "http_message.h"
#include "velmora/build_settings.h"
#include "web_files.h"

#include <cctype>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <zlib.h>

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

// How a policy names a script written in the page: 'sha256-' and the base64 of the SHA-256 of its
// text.
std::string scriptHash(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int size = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return "'sha256-" + std::string(reinterpret_cast<const char*>(encoded), size) + "'";
}

// The names of the scripts written in the page itself ("<script>" without a file), each after a
// space: the page's own, which the policy lets run and no other.
const std::string& pageScripts() {
    static const std::string names = [] {
        std::string found;
        for (const WebFile& file : webFiles()) {
            if (file.name != "index.html")
                continue;
            const std::string_view page = file.body;
            constexpr std::string_view open = "<script>";
            for (size_t at = page.find(open); at != std::string_view::npos;
                 at = page.find(open, at)) {
                at += open.size();
                const size_t end = page.find("</script>", at);
                if (end == std::string_view::npos)
                    break;
                found += " " + scriptHash(page.substr(at, end - at));
                at = end;
            }
        }
        return found;
    }();
    return names;
}

// Scripts, styles and connections of the page's own site and this backend only; no inline code
// but the page's own script, named by its hash; pictures from the site, the backend (school
// logos, learner photos) and the page's own memory (photos given as data, or fetched into it); no
// forms, no framing.
std::string contentSecurityPolicy(const GatewaySettings& settings) {
    const std::string backend = originOf(settings.baseUrl);
    const std::string also = backend.empty() ? std::string() : " " + backend;
    return "default-src 'none'; script-src 'self'" + pageScripts() +
           "; style-src 'self'; img-src 'self' data: blob:" + also + "; connect-src 'self'" + also +
           "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

// The file packed with gzip, as a web server sends it to a browser that accepts it.
std::string gzipped(std::string_view body) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    std::string packed(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return done ? packed : std::string();
}

// Each file packed once, when it is first asked for packed.
const std::string& packedFile(const WebFile& file) {
    static std::mutex lock;
    static std::map<std::string_view, std::string> packed;
    const std::lock_guard<std::mutex> held(lock);
    auto found = packed.find(file.name);
    if (found == packed.end())
        found = packed.emplace(file.name, gzipped(file.body)).first;
    return found->second;
}

bool acceptsGzip(const HttpRequest& request) {
    std::string accepted = request.header("Accept-Encoding");
    for (char& c : accepted)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return accepted.find("gzip") != std::string::npos;
}

// Text and fonts shrink to a half or a third packed; pictures and packed files would not.
bool worthPacking(std::string_view contentType) {
    return contentType.starts_with("text/") || contentType.starts_with("font/");
}

// Whether an If-None-Match list ("*", or entity tags, weak or strong, separated by commas) names
// the tag: the browser holds this very file already.
bool namesTag(std::string_view list, std::string_view tag) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        std::string_view entry = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
            entry.remove_prefix(1);
        while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t'))
            entry.remove_suffix(1);
        if (entry.starts_with("W/"))
            entry.remove_prefix(2);
        if (entry == "*" || entry == tag)
            return true;
    }
    return false;
}

std::string siteSettings(const GatewaySettings& settings) {
    return nlohmann::json{{"backendUrl", settings.baseUrl},
                          {"publishableKey", settings.publishableKey},
                          {"deepLinkScheme", build::deepLinkScheme}}
        .dump();
}

void setFileHeaders(HttpResponse& response) {
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("Referrer-Policy", "no-referrer");
}

} // namespace

bool serveWebSite(const HttpRequest& request, HttpResponse& response,
                  const GatewaySettings& settings) {
    if ((request.method != "GET" && request.method != "HEAD") || request.path.empty() ||
        request.path[0] != '/')
        return false;
    const std::string_view name = request.path == "/" ? std::string_view("index.html")
                                                      : std::string_view(request.path).substr(1);
    if (name == "config.json") {
        // Read afresh at every visit: it names the backend of the moment.
        response.status = 200;
        response.setHeader("Content-Type", "application/json");
        setFileHeaders(response);
        response.setHeader("Cache-Control", "no-store");
        response.body = siteSettings(settings);
        return true;
    }
    const WebFile* found = nullptr;
    for (const WebFile& file : webFiles())
        if (file.name == name)
            found = &file;
    if (!found)
        return false;
    // The site's text files and fonts travel packed to a browser that takes them so: a phone on a
    // slow network waits for a third of the bytes.
    const bool packed =
        worthPacking(found->contentType) && acceptsGzip(request) && !packedFile(*found).empty();
    response.setHeader("Vary", "Accept-Encoding");
    if (name == "index.html") {
        // The page itself is never kept, so it has no tag to ask after.
        sendPage(response, std::string(packed ? packedFile(*found) : found->body),
                 contentSecurityPolicy(settings));
    } else {
        // The page's files are in a folder named after their content (v/<tag>/): a browser keeps
        // them for good, since changed files come in a folder of another name. Any other file is
        // asked after at every use. Either way the tag of its content (one per packing) lets the
        // browser ask whether the copy it holds is still the file: then the answer has no body.
        const std::string tag =
            "\"" + std::string(found->contentTag) + (packed ? "-gzip" : "") + "\"";
        setFileHeaders(response);
        response.setHeader("Cache-Control", found->name.starts_with("v/")
                                                ? "public, max-age=31536000, immutable"
                                                : "no-cache");
        response.setHeader("ETag", tag);
        if (namesTag(request.header("If-None-Match"), tag)) {
            response.status = 304;
            return true;
        }
        response.status = 200;
        response.setHeader("Content-Type", std::string(found->contentType));
        response.body = packed ? packedFile(*found) : std::string(found->body);
    }
    if (packed)
        response.setHeader("Content-Encoding", "gzip");
    return true;
}

} // namespace velmora::gateway
