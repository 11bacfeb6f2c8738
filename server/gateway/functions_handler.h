#pragma once

#include <string>

namespace velmora::gateway {

struct GatewayContext;
struct Caller;
struct HttpRequest;
struct HttpResponse;

// /functions/v1/<name>: runs edge.<name>(body, claims) as the caller.
class FunctionsHandler {
public:
    explicit FunctionsHandler(GatewayContext& context);
    void handle(const HttpRequest& request, HttpResponse& response, const Caller& caller,
                const std::string& name);

private:
    GatewayContext& context_;
};

} // namespace velmora::gateway
