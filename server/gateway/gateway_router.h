#pragma once

#include "auth_handler.h"
#include "functions_handler.h"
#include "jwt.h"
#include "rest_handler.h"
#include "storage_handler.h"

namespace velmora::gateway {

struct GatewayContext;
struct HttpRequest;
struct HttpResponse;

// Checks the API key and bearer token, then hands the request to its service.
class GatewayRouter {
public:
    explicit GatewayRouter(GatewayContext& context);
    void handle(const HttpRequest& request, HttpResponse& response);

private:
    void route(const HttpRequest& request, HttpResponse& response);

    GatewayContext& context_;
    RestHandler rest_;
    AuthHandler auth_;
    StorageHandler storage_;
    FunctionsHandler functions_;
    std::string publishableClaims_;
    std::string serviceClaims_;
    TokenVerifier tokens_;
};

} // namespace velmora::gateway
