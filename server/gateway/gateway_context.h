#pragma once

#include "db.h"
#include "schema_cache.h"

#include <string>

namespace velmora::gateway {

struct HttpRequest;

struct GatewaySettings {
    std::string dataDir;
    std::string baseUrl; // e.g. http://127.0.0.1:54321
    int port = 0;
    std::string publishableKey;
    std::string serviceKey;
    std::string jwtSecret;
    std::string conninfo;
};

// Who is calling: the database role and the claims JSON set for the transaction.
struct Caller {
    std::string role;
    std::string claims;
    bool anonymous() const { return role == "anon"; }
};

// Shared by every handler.
struct GatewayContext {
    GatewaySettings settings;
    Database db;
    SchemaCache schema;

    explicit GatewayContext(GatewaySettings values);
};

// Prefer header tokens ("return=representation", "count=exact", ...).
bool prefers(const HttpRequest& request, const std::string& token);
bool wantsSingleObject(const HttpRequest& request);

} // namespace velmora::gateway
