#pragma once

#include "image_rendition.h"
#include "work_pool.h"

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>

namespace velmora::gateway {

struct GatewayContext;
struct Caller;
struct HttpRequest;
struct HttpResponse;
class ObjectStore;

// /storage/v1/render/image/...: a stored picture at the size it is drawn. A rendition is read
// under the same row rules as its object: a signed address names both the object and the
// rendition; an authenticated read asks with the caller's token and the transform in its query,
// and a public one, of a public bucket's object, with the transform in its query alone. The
// database worker reads the object's row; the rendition is then made on a pool of its own, shared
// between the callers' addresses as the database work is, while the connection waits without a
// worker. The latest renditions are kept in memory, by the object's content and the transform,
// for the next reader of the same picture.
class StorageRenditions {
public:
    StorageRenditions(GatewayContext& context, ObjectStore& store);

    // GET or HEAD render/image/sign/<bucket>/<key>?token=…
    void signedRendition(const HttpRequest& request, HttpResponse& response,
                         const std::string& bucket, const std::string& key);
    // GET or HEAD render/image/authenticated/<bucket>/<key>?width=…&height=…&resize=…
    void authenticatedRendition(const HttpRequest& request, HttpResponse& response,
                                const Caller& caller, const std::string& bucket,
                                const std::string& key);
    // GET or HEAD render/image/public/<bucket>/<key>?width=…, of a public bucket
    void publicRendition(const HttpRequest& request, HttpResponse& response,
                         const std::string& bucket, const std::string& key);
    // The "transform" of a sign request's body as its token carries it; none when the body asks
    // for none. Throws a 400 for a transform out of bounds.
    static std::optional<std::string> signedTransform(const nlohmann::json& body);

    struct Made {
        int status = 200;
        std::string error; // the refusal's code
        std::string bytes; // the picture, or the refusal's message
        std::string contentType;
    };

    // Renditions made at once: each takes a core and its picture's pixels. One address makes one
    // at a time, so that the other is free for anyone else. 256 wait, all addresses together (a
    // waiting one holds its transform, not its picture): room for several of each of dozens of
    // addresses, so that a newcomer finds the address with the most waiting with more than one,
    // takes the place of its newest (answered 503 with Retry-After) and is made in its turn.
    static constexpr size_t renditionThreads = 2;
    static constexpr size_t renditionsWaiting = 256;

private:
    void serve(const HttpRequest& request, HttpResponse& response, const std::string& role,
               const std::string& claims, const std::string& bucket, const std::string& key,
               const Transform& transform);
    // On a rendition thread.
    std::shared_ptr<const Made> made(const std::string& cacheKey, const std::string& hash,
                                     const Transform& transform, bool webp);

    // The latest renditions, up to a number of bytes.
    class Kept {
    public:
        std::shared_ptr<const Made> find(const std::string& key);
        void keep(const std::string& key, std::shared_ptr<const Made> made);

    private:
        using Entry = std::pair<std::string, std::shared_ptr<const Made>>;
        static constexpr size_t maxBytes = 32 * 1024 * 1024;
        std::mutex mutex_;
        std::list<Entry> order_; // most recent first
        std::unordered_map<std::string, std::list<Entry>::iterator> index_;
        size_t bytes_ = 0;
    };

    GatewayContext& context_;
    ObjectStore& store_;
    Kept kept_;
    WorkPool pool_; // last: its threads end before what they use goes
};

} // namespace velmora::gateway
