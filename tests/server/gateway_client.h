#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

namespace velmora::test {

struct Reply {
    int status = 0;
    std::string body;
    httplib::Headers headers;

    nlohmann::json json() const;
    std::string header(const std::string& name) const;
};

// Plain HTTP to the test backend's gateway with the publishable key; `bearer` switches the caller.
class GatewayClient {
public:
    GatewayClient();
    GatewayClient& bearer(const std::string& token);
    GatewayClient& apiKey(const std::string& key);

    Reply get(const std::string& path, httplib::Headers headers = {});
    Reply head(const std::string& path, httplib::Headers headers = {});
    Reply post(const std::string& path, const std::string& body, httplib::Headers headers = {},
               const std::string& contentType = "application/json");
    Reply patch(const std::string& path, const std::string& body, httplib::Headers headers = {});
    Reply del(const std::string& path, const std::string& body = "", httplib::Headers headers = {});
    Reply send(const std::string& method, const std::string& path, const std::string& body,
               httplib::Headers headers, const std::string& contentType = "application/json");
    // Like post, for a table or function the test has just made: sent again while the gateway
    // does not know it yet (it reads the catalogue again at most once a second).
    Reply postOnceKnown(const std::string& path, const std::string& body,
                        httplib::Headers headers = {});

    // Percent-encodes a query value.
    static std::string encode(const std::string& value);

private:
    std::string url_;
    std::string apiKey_;
    std::string bearer_;
};

} // namespace velmora::test
