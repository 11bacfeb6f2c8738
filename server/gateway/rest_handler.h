/*
 * Declares the handler behind the REST routes, with one public entry, handle, and private steps
 * that each take the same request, response and caller.
 */
#pragma once

#include <string>

namespace velmora::gateway {

struct GatewayContext;
struct Caller;
struct HttpRequest;
struct HttpResponse;

// /rest/v1/<table> and /rest/v1/rpc/<function>.
class RestHandler {
public:
    explicit RestHandler(GatewayContext& context);
    void handle(const HttpRequest& request, HttpResponse& response, const Caller& caller,
                const std::string& subPath);

private:
    void read(const HttpRequest& request, HttpResponse& response, const Caller& caller,
              const std::string& table);
    void insert(const HttpRequest& request, HttpResponse& response, const Caller& caller,
                const std::string& table);
    // Update and delete share one method; isDelete tells them apart.
    void updateOrDelete(const HttpRequest& request, HttpResponse& response, const Caller& caller,
                        const std::string& table, bool isDelete);
    void rpc(const HttpRequest& request, HttpResponse& response, const Caller& caller,
             const std::string& function);

    // A reference, not a copy: the context must outlive this handler.
    GatewayContext& context_;
};

} // namespace velmora::gateway
