/*
 * Serves stored pictures resized on request. Three entry points settle the role and the transform,
 * then serve reads the object's row under that role and looks for a finished rendition in memory.
 * On a miss the reply is left open and a pool thread makes the picture, keeps it and sends it. The
 * row's transaction is committed before any of this, so rendering holds none open. The kept
 * renditions are shared by request and pool threads behind their own mutex.
 */
#include "storage_renditions.h"

#include "api_error.h"
#include "db.h"
#include "gateway_context.h"
#include "http_message.h"
#include "object_store.h"

#include <cstdio>

namespace velmora::gateway {

namespace {

const char* kServiceClaims = R"({"role":"service_role"})";

ApiError badTransform(const std::string& message) {
    return storageError(400, "InvalidRequest", message);
}

// Strings and fractions are refused, even 100.0. The range is tested on the wide value, so the
// final narrowing to int loses nothing.
int boundedNumber(const nlohmann::json& value, const char* name, int low, int high) {
    if (!value.is_number_integer() || value.get<long long>() < low || value.get<long long>() > high)
        throw badTransform(std::string(name) + " must be a whole number from " +
                           std::to_string(low) + " to " + std::to_string(high));
    return int(value.get<long long>());
}

ResizeMode resizeNamed(const std::string& name) {
    if (name == "cover")
        return ResizeMode::Cover;
    if (name == "contain")
        return ResizeMode::Contain;
    if (name == "fill")
        return ResizeMode::Fill;
    throw badTransform("resize must be cover, contain or fill");
}

// A transform from named values (the sign body's object, or the query's parameters as JSON);
// absent and null values keep their defaults.
Transform transformOf(const nlohmann::json& values) {
    Transform transform;
    // The contains test has to come first: operator[] on a const JSON object is undefined for a
    // missing key.
    const auto given = [&](const char* name) {
        return values.contains(name) && !values[name].is_null();
    };
    if (given("width"))
        transform.width = boundedNumber(values["width"], "width", 1, Transform::maxSide);
    if (given("height"))
        transform.height = boundedNumber(values["height"], "height", 1, Transform::maxSide);
    if (given("quality"))
        transform.quality = boundedNumber(values["quality"], "quality", Transform::minQuality,
                                          Transform::maxQuality);
    if (given("resize")) {
        if (!values["resize"].is_string())
            throw badTransform("resize must be cover, contain or fill");
        transform.resize = resizeNamed(values["resize"].get<std::string>());
    }
    if (given("format")) {
        // A value that is no string compares unequal too, so it needs no type test of its own.
        if (values["format"] != "origin")
            throw badTransform("format must be origin");
        transform.originFormat = true;
    }
    return transform;
}

// Builds the same JSON shape a sign request carries, so query and signed transforms pass through
// one set of bounds.
Transform transformOfQuery(const HttpRequest& request) {
    nlohmann::json values = nlohmann::json::object();
    for (const char* name : {"width", "height", "quality"}) {
        if (!request.hasParam(name))
            continue;
        const std::string text = request.param(name);
        // Digits only, six at most, so stoll can neither throw nor overflow: "000200" becomes 200,
        // while "+5" and "1e3" are refused. The range itself is still tested in transformOf.
        if (text.empty() || text.size() > 6 ||
            text.find_first_not_of("0123456789") != std::string::npos)
            throw badTransform(std::string(name) + " must be a whole number");
        values[name] = std::stoll(text);
    }
    for (const char* name : {"resize", "format"}) {
        if (request.hasParam(name))
            values[name] = request.param(name);
    }
    return transformOf(values);
}

bool takesWebp(const HttpRequest& request) {
    std::string accept = request.header("Accept");
    for (char& c : accept)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return accept.find("image/webp") != std::string::npos;
}

// Has the same shape as a finished picture, so a refusal can be kept and answered by the same
// code.
std::shared_ptr<const StorageRenditions::Made> refusal(int status, const std::string& error,
                                                       const std::string& message) {
    auto made = std::make_shared<StorageRenditions::Made>();
    made->status = status;
    made->error = error;
    made->bytes = message;
    return made;
}

// The rendition, or its refusal, as the reply the handler began.
void answer(HttpResponse& response, const StorageRenditions::Made& made,
            const std::string& cacheControl, const Transform& transform, bool headOnly) {
    // A refusal returns before the object's Cache-Control is set, so it does not take on the
    // caching meant for the picture.
    if (made.status != 200)
        return sendError(response, storageError(made.status, made.error, made.bytes));
    response.status = 200;
    response.setHeader("Content-Type", made.contentType);
    response.setHeader("Cache-Control", cacheControl);
    // One address may yield WebP or the original format depending on Accept, so shared caches must
    // tell them apart. With the origin format fixed, Accept changes nothing.
    if (!transform.originFormat)
        response.setHeader("Vary", "Accept");
    response.body = headOnly ? std::string() : made.bytes;
}

} // namespace

StorageRenditions::StorageRenditions(GatewayContext& context, ObjectStore& store)
    : context_(context)
    , store_(store)
    , pool_(renditionThreads, renditionsWaiting, 1) {}

// Absent, null and {} all mean no transform, but {"width":null} is not empty and yields the text
// of the defaults. Bounds are checked at signing, and signedRendition later parses the text back.
std::optional<std::string> StorageRenditions::signedTransform(const nlohmann::json& body) {
    if (!body.contains("transform") || body["transform"].is_null())
        return std::nullopt;
    const nlohmann::json& asked = body["transform"];
    if (!asked.is_object())
        throw badTransform("transform must be an object");
    if (asked.empty())
        return std::nullopt;
    return transformOf(asked).text();
}

// The transform comes from the token alone; width or height in the query is not read.
void StorageRenditions::signedRendition(const HttpRequest& request, HttpResponse& response,
                                        const std::string& bucket, const std::string& key) {
    Transaction transaction(context_.db, "service_role", kServiceClaims);
    const PgResult granted =
        transaction.exec("SELECT storage.verify_token_grant($1)", {request.param("token")});
    transaction.commit();
    const auto grant =
        granted.isNull(0, 0) ? nlohmann::json() : nlohmann::json::parse(granted.value(0, 0));
    // A NULL grant became JSON null and fails here. The url must match exactly, so a grant for
    // "photos/a.png" does not open "photos/b.png".
    if (!grant.is_object() || grant.value("url", "") != bucket + "/" + key)
        throw storageError(400, "InvalidJWT", "The signed URL is invalid or has expired");
    Transform transform;
    if (grant.contains("transformations") && grant["transformations"].is_string()) {
        const auto signedOne = Transform::fromText(grant["transformations"].get<std::string>());
        if (!signedOne)
            throw storageError(400, "InvalidJWT", "The signed URL is invalid or has expired");
        transform = *signedOne;
    }
    serve(request, response, "service_role", kServiceClaims, bucket, key, transform);
}

void StorageRenditions::authenticatedRendition(const HttpRequest& request, HttpResponse& response,
                                               const Caller& caller, const std::string& bucket,
                                               const std::string& key) {
    serve(request, response, caller.role, caller.claims, bucket, key, transformOfQuery(request));
}

// Reads as service_role and makes no check of the bucket here, so the caller must first have
// established that it is public.
void StorageRenditions::publicRendition(const HttpRequest& request, HttpResponse& response,
                                        const std::string& bucket, const std::string& key) {
    serve(request, response, "service_role", kServiceClaims, bucket, key,
          transformOfQuery(request));
}

void StorageRenditions::serve(const HttpRequest& request, HttpResponse& response,
                              const std::string& role, const std::string& claims,
                              const std::string& bucket, const std::string& key,
                              const Transform& transform) {
    // Runs ahead of the memory lookup on purpose: a kept picture is given only to a reader whose
    // role can see the row. A hidden row and a missing one give the same 404.
    Transaction transaction(context_.db, role, claims);
    const PgResult row = transaction.exec("SELECT cache_control, content_sha256 FROM "
                                          "storage.objects WHERE bucket_id = $1 AND name = $2",
                                          {bucket, key});
    transaction.commit();
    if (row.rows() == 0)
        throw storageError(404, "not_found", "Object not found");
    const std::string hash = row.value(0, 1);
    const std::string cacheControl = row.isNull(0, 0) ? "no-cache" : row.value(0, 0);
    const bool webp = takesWebp(request) && !transform.originFormat;
    const bool headOnly = request.method == "HEAD";
    // Keyed by content, so objects with equal bytes share a rendition and replaced content gets a
    // new key. Cache-Control and HEAD are left out because answer applies them per request.
    const std::string cacheKey = hash + "|" + transform.text() + (webp ? "|webp" : "|origin");
    if (const auto kept = kept_.find(cacheKey))
        return answer(response, *kept, cacheControl, transform, headOnly);
    // Captures copies because the request and transform are only references here and the work may
    // run after this call returns.
    response.later = [this, address = request.remoteAddress, cacheKey, hash, cacheControl,
                      transform, webp, headOnly](LateReply reply) {
        // Used twice: given to the pool for a job that loses its place in the queue, and called
        // directly when the job is not taken at all.
        auto busy = [reply]() mutable {
            ApiError error = storageError(
                503, "SlowDown", "Too many pictures are being transformed; try again shortly");
            error.headers.emplace_back("Retry-After", "2");
            sendError(reply.response(), error);
            reply.send();
        };
        const bool taken = pool_.trySubmit(
            address,
            [this, reply, cacheKey, hash, cacheControl, transform, webp, headOnly]() mutable {
                // Its client left while it waited: not made.
                if (reply.abandoned())
                    return;
                std::shared_ptr<const Made> rendition;
                // Without the catch a failure would escape the job and leave the client without a
                // reply. The detail goes to stderr only, and the 500 is not kept, so a later
                // request tries again.
                try {
                    rendition = made(cacheKey, hash, transform, webp);
                } catch (const std::exception& failure) {
                    std::fprintf(stderr, "rendition: %s\n", failure.what());
                    rendition = refusal(500, "Internal", "Internal Server Error");
                }
                answer(reply.response(), *rendition, cacheControl, transform, headOnly);
                reply.send();
            },
            busy);
        if (!taken)
            busy();
    };
}

std::shared_ptr<const StorageRenditions::Made> StorageRenditions::made(const std::string& cacheKey,
                                                                       const std::string& hash,
                                                                       const Transform& transform,
                                                                       bool webp) {
    // Made meanwhile for another reader of the same picture.
    if (auto kept = kept_.find(cacheKey))
        return kept;
    // Missing content returns before keep, so the 404 is not remembered and the store is asked
    // again next time.
    const auto source = store_.get(hash);
    if (!source)
        return refusal(404, "not_found", "Object not found");
    std::shared_ptr<const Made> result;
    try {
        const Rendition rendition = renderPicture(*source, transform, webp);
        auto done = std::make_shared<Made>();
        done->bytes = rendition.bytes;
        done->contentType = rendition.contentType;
        result = done;
    } catch (const RenditionError& error) {
        result = refusal(422, "InvalidImage", error.what());
        // A picture refused for its time may go through when the machine is less busy.
        if (error.reason == RenditionError::Reason::TooSlow)
            return result;
    }
    // Lasting refusals are kept as well as pictures: the key fixes both bytes and transform, so a
    // repeat would only fail again at the same cost.
    kept_.keep(cacheKey, result);
    return result;
}

std::shared_ptr<const StorageRenditions::Made>
StorageRenditions::Kept::find(const std::string& key) {
    // Even a lookup needs the lock, since it reorders the list. The returned shared pointer keeps
    // the bytes alive if the entry is dropped meanwhile.
    std::lock_guard lock(mutex_);
    const auto found = index_.find(key);
    if (found == index_.end())
        return nullptr;
    // Splicing moves the node without invalidating its iterator, so index_ stays correct.
    order_.splice(order_.begin(), order_, found->second);
    return found->second->second;
}

void StorageRenditions::Kept::keep(const std::string& key, std::shared_ptr<const Made> made) {
    const size_t size = made->bytes.size() + key.size();
    // With 32 MiB in all, an entry above 4 MiB is not kept, so one large picture cannot push out
    // most of the others.
    if (size > maxBytes / 8)
        return;
    std::lock_guard lock(mutex_);
    // Two threads may have made the same rendition. The old entry's size comes off first, or
    // bytes_ would count it twice.
    if (const auto found = index_.find(key); found != index_.end()) {
        bytes_ -= found->second->second->bytes.size() + key.size();
        order_.erase(found->second);
        index_.erase(found);
    }
    order_.emplace_front(key, std::move(made));
    index_.emplace(key, order_.begin());
    bytes_ += size;
    // Drops from the least recently used end: 30 MiB plus a new 4 MiB makes 34, so entries go
    // until at most 32 remain. The new entry survives, being far below the limit.
    while (bytes_ > maxBytes && !order_.empty()) {
        // A reference into the last node, so pop_back must come after its size and key are used.
        const Entry& oldest = order_.back();
        bytes_ -= oldest.second->bytes.size() + oldest.first.size();
        index_.erase(oldest.first);
        order_.pop_back();
    }
}

} // namespace velmora::gateway
