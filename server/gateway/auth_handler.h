#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace velmora::gateway {

struct GatewayContext;
struct HttpRequest;
struct HttpResponse;

// /auth/v1: accounts, sessions and the e-mail and Google stand-in flows.
class AuthHandler {
public:
    explicit AuthHandler(GatewayContext& context);
    void handle(const HttpRequest& request, HttpResponse& response, const std::string& subPath);

private:
    nlohmann::json call(const std::string& sql,
                        const std::vector<std::optional<std::string>>& params);
    // Access token + refresh token reply for {session_id, refresh_token, user}.
    nlohmann::ordered_json session(const nlohmann::json& grant, const std::string& method);
    std::string sessionFragment(const nlohmann::json& grant, const std::string& type);
    void token(const HttpRequest& request, HttpResponse& response);
    void user(const HttpRequest& request, HttpResponse& response);
    void logout(const HttpRequest& request, HttpResponse& response);
    void verify(const HttpRequest& request, HttpResponse& response);
    void authorizePage(const HttpRequest& request, HttpResponse& response);
    void authorizeSubmit(const HttpRequest& request, HttpResponse& response);
    // An e-mailed link without an application address ends on the backend's own page.
    bool isOwnSite(const std::string& target) const;

    GatewayContext& context_;
};

} // namespace velmora::gateway
