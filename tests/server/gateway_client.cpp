/*
 * Sends the tests' HTTP requests to the gateway under test and copies each answer into a plain
 * Reply. The verbs all go through send(), which opens a new connection per request and adds the
 * key and token the client holds at that moment. Setting either returns the client itself, so
 * calls can be chained, and it lasts for the requests that follow.
 */
#include "tests/server/gateway_client.h"

#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"

#include <chrono>

namespace velmora::test {

// Parses without exceptions: an empty or malformed body gives a discarded value instead of ending
// the test.
nlohmann::json Reply::json() const {
    return nlohmann::json::parse(body, nullptr, false);
}

std::string Reply::header(const std::string& name) const {
    const auto found = headers.find(name); // httplib compares header names case-insensitively
    return found == headers.end() ? std::string() : found->second;
}

GatewayClient::GatewayClient()
    : url_(TestBackend::get().url.toStdString())
    , apiKey_(TestBackend::get().publishableKey.toStdString()) {}

GatewayClient& GatewayClient::bearer(const std::string& token) {
    bearer_ = token;
    return *this;
}

GatewayClient& GatewayClient::apiKey(const std::string& key) {
    apiKey_ = key;
    return *this;
}

Reply GatewayClient::send(const std::string& method, const std::string& path,
                          const std::string& body, httplib::Headers headers,
                          const std::string& contentType) {
    httplib::Client client(url_);
    // The path goes out as written, so a test can send odd bytes on purpose; values that need
    // escaping must pass through encode() first.
    client.set_url_encode(false);
    client.set_read_timeout(30);
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.headers = std::move(headers);
    if (!apiKey_.empty())
        request.headers.emplace("apikey", apiKey_);
    if (!bearer_.empty())
        request.headers.emplace("Authorization", "Bearer " + bearer_);
    // A body-carrying method states its content type even when the body is empty; GET, HEAD and
    // DELETE do so only when they have one.
    if (!body.empty() || method == "POST" || method == "PATCH" || method == "PUT") {
        request.body = body;
        request.headers.emplace("Content-Type", contentType);
    }
    Reply reply;
    const auto result = client.send(request);
    // With no answer at all, such as a refused connection or a timeout, the caller gets the Reply
    // as constructed.
    if (!result)
        return reply;
    reply.status = result->status;
    reply.body = result->body;
    reply.headers = result->headers;
    return reply;
}

Reply GatewayClient::get(const std::string& path, httplib::Headers headers) {
    return send("GET", path, "", std::move(headers));
}

Reply GatewayClient::head(const std::string& path, httplib::Headers headers) {
    return send("HEAD", path, "", std::move(headers));
}

Reply GatewayClient::post(const std::string& path, const std::string& body,
                          httplib::Headers headers, const std::string& contentType) {
    return send("POST", path, body, std::move(headers), contentType);
}

Reply GatewayClient::postOnceKnown(const std::string& path, const std::string& body,
                                   httplib::Headers headers) {
    Reply reply;
    waitUntil(
        [&] {
            // Headers are copied, not moved, because the request may be sent again.
            reply = post(path, body, headers);
            // These two codes say that the gateway's schema cache does not know the function or
            // the table. Nothing was written then, so repeating the post cannot store a row twice;
            // any other answer ends the wait.
            const std::string code = reply.status == 404 ? reply.json().value("code", "") : "";
            return code != "PGRST202" && code != "PGRST205";
        },
        std::chrono::seconds(10));
    return reply;
}

Reply GatewayClient::patch(const std::string& path, const std::string& body,
                           httplib::Headers headers) {
    return send("PATCH", path, body, std::move(headers));
}

Reply GatewayClient::del(const std::string& path, const std::string& body,
                         httplib::Headers headers) {
    return send("DELETE", path, body, std::move(headers));
}

std::string GatewayClient::encode(const std::string& value) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        // Through unsigned char, since a negative char would be no valid argument for isalnum and
        // would index outside digits. A space, 0x20, becomes %20; a letter of two UTF-8 bytes
        // becomes two escapes.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(digits[byte >> 4]);
            out.push_back(digits[byte & 15]);
        }
    }
    return out;
}

} // namespace velmora::test
