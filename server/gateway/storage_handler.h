/*
 * Declares the one entry point for storage requests: handle receives the method, path and optional
 * caller, and the private operations share one object store and one rendition service.
 */
#pragma once

#include "object_store.h"
#include "storage_renditions.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora::gateway {

// References are all this header needs, but code that builds the optional for handle must see the
// full Caller, since std::optional needs a complete type.
struct GatewayContext;
struct Caller;
struct HttpRequest;
struct HttpResponse;

// /storage/v1/object/...: uploads, removal, signed and public downloads;
// /storage/v1/render/image/...: renditions of stored pictures.
class StorageHandler {
public:
    explicit StorageHandler(GatewayContext& context);
    // `caller` is empty for the open downloads (public and signed).
    void handle(const HttpRequest& request, HttpResponse& response,
                const std::optional<Caller>& caller, const std::string& subPath);
    static bool isOpenRoute(const std::string& method, const std::string& subPath);

private:
    void upload(const HttpRequest& request, HttpResponse& response, const Caller& caller,
                const std::string& bucket, const std::string& key);
    void download(HttpResponse& response, const std::string& role, const std::string& claims,
                  const std::string& bucket, const std::string& key, bool headOnly);
    void removeMany(const HttpRequest& request, HttpResponse& response, const Caller& caller,
                    const std::string& bucket);
    void sign(const HttpRequest& request, HttpResponse& response, const Caller& caller,
              const std::string& bucket, const std::string& key);
    void signedDownload(const HttpRequest& request, HttpResponse& response,
                        const std::string& bucket, const std::string& key);
    void removeUnreferenced(const std::vector<std::string>& hashes);
    void requirePublic(const std::string& bucket);

    GatewayContext& context_;
    // Must stay above renditions_, whose constructor takes an ObjectStore by reference: members
    // are built in this order and destroyed in reverse, so a store handed to it outlives its
    // threads.
    ObjectStore store_;
    StorageRenditions renditions_;
};

} // namespace velmora::gateway
