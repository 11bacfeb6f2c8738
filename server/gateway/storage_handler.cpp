/*
 * Serves stored objects over HTTP: upload, download, deletion, signed addresses and picture
 * renditions. handle splits the path into mode, bucket and key, picks the operation, and turns the
 * ApiError and PgError thrown below it into responses. Rows in storage.objects describe the
 * objects, while the bytes sit in store_ under their SHA-256 hash, so several rows can share one
 * file. Work for a caller runs under that caller's role and claims; bucket checks, tokens and the
 * search for unused bytes run as service_role. Upload and deletion hold the store's write lock
 * across both the row and the file change.
 */
#include "storage_handler.h"

#include "api_error.h"
#include "gateway_context.h"
#include "http_message.h"
#include "json_body.h"
#include "jwt.h"
#include "read_builder.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>

namespace velmora::gateway {

namespace {

// Goes with the service_role transactions that the gateway opens on its own behalf, not on a
// caller's.
const char* kServiceClaims = R"({"role":"service_role"})";

// Object keys are opaque: no empty, "." or ".." segments, no backslash, no leading "/", no
// control characters.
bool validKey(const std::string& key) {
    // The limit counts bytes, not characters, so a key in a multi-byte script reaches it sooner.
    if (key.empty() || key.front() == '/' || key.back() == '/' || key.size() > 1024)
        return false;
    for (const char c : key) {
        // char may be signed; without the cast, the UTF-8 bytes from 0x80 up would be negative,
        // fall below 0x20 and be refused.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '\\')
            return false;
    }
    size_t start = 0;
    // For "a/../b" the segments are "a" and then "..", which is refused. On the last segment end
    // is key.size(), so start becomes one more than that and the loop stops.
    while (start <= key.size()) {
        size_t end = key.find('/', start);
        if (end == std::string::npos)
            end = key.size();
        const std::string segment = key.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// A slash is not among the allowed characters, so bucket + "/" + key can be split in only one way;
// the comparison in signedDownload depends on that.
bool validBucket(const std::string& bucket) {
    return !bucket.empty() && bucket.size() <= 100 &&
           bucket.find_first_not_of(
               "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") ==
               std::string::npos;
}

// "<bucket>/<key>" split at the first slash.
std::pair<std::string, std::string> splitBucket(const std::string& rest) {
    // "photos/a/b.png" gives "photos" and "a/b.png". Without a slash the key is empty, which
    // handle accepts only for operations that take their keys from the body.
    const size_t slash = rest.find('/');
    if (slash == std::string::npos)
        return {rest, ""};
    return {rest.substr(0, slash), rest.substr(slash + 1)};
}

// The body as JSON; a body holding a NUL character is refused before anything of it is used.
nlohmann::json jsonBody(const std::string& text) {
    auto read = readJsonBody(text, BodyNumbers::Parsed);
    // Only this fault is raised here. Callers must still check the shape of the value they get
    // back.
    if (read.fault == BodyFault::NulCharacter)
        throw storageError(400, "InvalidRequest", kNulCharacterSentence);
    return std::move(read.value);
}

std::string encodeKey(const std::string& key) {
    return percentEncode(key, "/");
}

// The codes are unique violation, insufficient privilege and foreign key violation; the last is
// taken to mean that the bucket does not exist. Other database errors go to stderr in detail,
// while the client gets only a general 500.
ApiError fromPg(const PgError& error) {
    if (error.sqlstate == "23505")
        return storageError(409, "Duplicate", "The resource already exists");
    if (error.sqlstate == "42501")
        return storageError(403, "Unauthorized", "new row violates row-level security policy");
    if (error.sqlstate == "23503")
        return storageError(404, "Bucket not found", "Bucket not found");
    std::fprintf(stderr, "storage: %s %s\n", error.sqlstate.c_str(), error.what());
    return storageError(500, "Internal", "Internal Server Error");
}

} // namespace

StorageHandler::StorageHandler(GatewayContext& context)
    : context_(context)
    , store_(context.settings.dataDir + "/storage")
    , renditions_(context, store_) {}

// These routes work without a caller and must agree with the branches of handle that come before
// its caller checks. The method matters: a GET on object/sign/ carries a token, but a POST there
// creates one and needs a caller.
bool StorageHandler::isOpenRoute(const std::string& method, const std::string& subPath) {
    return (method == "GET" || method == "HEAD") &&
           (subPath.rfind("object/public/", 0) == 0 || subPath.rfind("object/sign/", 0) == 0 ||
            subPath.rfind("render/image/sign/", 0) == 0 ||
            subPath.rfind("render/image/public/", 0) == 0);
}

void StorageHandler::handle(const HttpRequest& request, HttpResponse& response,
                            const std::optional<Caller>& caller, const std::string& subPath) {
    // Signed addresses carry their tokens and listings name a school's objects: nothing is kept by
    // a browser or a cache between, except an object's own bytes, which go with the
    // Cache-Control they were stored with.
    response.setHeader("Cache-Control", "no-store");
    try {
        const bool render = subPath.rfind("render/image/", 0) == 0;
        if (!render && subPath.rfind("object/", 0) != 0)
            throw storageError(404, "not_found", "Not found");
        // 13 and 7 are the lengths of "render/image/" and "object/".
        std::string rest = subPath.substr(render ? 13 : 7);
        std::string mode;
        // "sign/photos/a.png" gives mode "sign" and leaves "photos/a.png"; "photos/a.png" leaves
        // mode empty. A leading segment with one of these three names is therefore read as the
        // mode, not as a bucket.
        for (const char* prefix : {"public/", "sign/", "authenticated/"}) {
            if (rest.rfind(prefix, 0) == 0) {
                mode = std::string(prefix, std::char_traits<char>::length(prefix) - 1);
                rest = rest.substr(mode.size() + 1);
                break;
            }
        }
        const auto [bucket, key] = splitBucket(rest);
        if (!validBucket(bucket))
            throw storageError(400, "InvalidBucketName", "Invalid bucket name");
        // Only deletion and signing may come without a key, because they can take a list from the
        // body. Every other request needs a valid key in its path.
        const bool many = key.empty() && (request.method == "DELETE" ||
                                          (mode == "sign" && request.method == "POST"));
        if (!many && !validKey(key))
            throw storageError(400, "InvalidKey", "Invalid object key");
        const bool read = request.method == "GET" || request.method == "HEAD";
        const bool head = request.method == "HEAD";

        if (render) {
            // Renditions can only be read, and there is no form of the address without a mode.
            if (!read || mode.empty())
                throw storageError(404, "not_found", "Not found");
            if (mode == "sign") {
                renditions_.signedRendition(request, response, bucket, key);
            } else if (mode == "public") {
                requirePublic(bucket);
                renditions_.publicRendition(request, response, bucket, key);
            } else if (!caller) {
                throw storageError(400, "Unauthorized", "Missing authorization");
            } else {
                renditions_.authenticatedRendition(request, response, *caller, bucket, key);
            }
        } else if (mode == "public" && read) {
            // The download below runs as service_role, not under a caller's row rules, so this
            // check has to come first: it is what keeps objects of other buckets from being served
            // here.
            requirePublic(bucket);
            download(response, "service_role", kServiceClaims, bucket, key, head);
        } else if (mode == "sign" && read) {
            // No caller is needed, since signedDownload checks the token instead.
            signedDownload(request, response, bucket, key);
        } else if (!caller) {
            // The branches below dereference caller, so this test must stay ahead of them, and the
            // public and signed reads must stay ahead of it.
            throw storageError(400, "Unauthorized", "Missing authorization");
        } else if (mode == "sign" && request.method == "POST") {
            sign(request, response, *caller, bucket, key);
        } else if ((mode.empty() || mode == "authenticated") && read) {
            download(response, caller->role, caller->claims, bucket, key, head);
        } else if (mode.empty() && (request.method == "POST" || request.method == "PUT")) {
            upload(request, response, *caller, bucket, key);
        } else if (mode.empty() && request.method == "DELETE") {
            removeMany(request, response, *caller, bucket);
            // For a single key, this short message takes the place of the list of rows that
            // removeMany answered with.
            if (!key.empty())
                response.json(200, R"({"message":"Successfully deleted"})");
        } else {
            throw storageError(405, "MethodNotAllowed", "Method not allowed");
        }
    } catch (const ApiError& error) {
        sendError(response, error);
    } catch (const PgError& error) {
        sendError(response, fromPg(error));
    }
}

// The objects of a bucket that is not public are not found at its public addresses.
void StorageHandler::requirePublic(const std::string& bucket) {
    // Read as service_role so that the answer does not depend on who asks. An unknown bucket and a
    // private one give the same 404, which does not reveal that the private one exists.
    Transaction transaction(context_.db, "service_role", kServiceClaims);
    const PgResult bucketRow =
        transaction.exec("SELECT public FROM storage.buckets WHERE id = $1", {bucket});
    transaction.commit();
    if (bucketRow.rows() == 0 || bucketRow.value(0, 0) != "t")
        throw storageError(404, "not_found", "Object not found");
}

// Reads the bucket's limits as service_role, then writes the row as the caller, stores the bytes
// and commits. All checks on the body come before the write lock is taken, so a refused upload
// does not hold up others.
void StorageHandler::upload(const HttpRequest& request, HttpResponse& response,
                            const Caller& caller, const std::string& bucket,
                            const std::string& key) {
    // Parameters are dropped before the type is compared and stored: "text/plain ; charset=utf-8"
    // becomes "text/plain".
    std::string contentType = request.header("Content-Type");
    contentType = contentType.substr(0, contentType.find(';'));
    while (!contentType.empty() && contentType.back() == ' ')
        contentType.pop_back();
    {
        Transaction transaction(context_.db, "service_role", kServiceClaims);
        const PgResult limits =
            transaction.exec("SELECT file_size_limit, coalesce(allowed_mime_types, 'null')::text "
                             "FROM storage.buckets "
                             "WHERE id = $1",
                             {bucket});
        transaction.commit();
        if (limits.rows() == 0)
            throw storageError(404, "Bucket not found", "Bucket not found");
        if (request.body.empty())
            throw storageError(400, "InvalidRequest", "Empty file");
        if (request.body.size() > std::stoull(limits.value(0, 0)))
            throw storageError(413, "Payload too large",
                               "The object exceeded the maximum allowed size");
        const auto allowed = nlohmann::json::parse(limits.value(0, 1));
        bool typeAllowed = allowed.is_null();
        for (const auto& type : allowed.is_array() ? allowed : nlohmann::json::array())
            typeAllowed = typeAllowed || type == contentType;
        if (!typeAllowed)
            throw storageError(415, "invalid_mime_type",
                               "mime type " + contentType + " is not supported");
    }
    // PUT replaces an existing object, and POST does so only with the header. Otherwise a taken
    // name raises 23505, which fromPg turns into a 409.
    const bool upsert = request.method == "PUT" || request.header("x-upsert") == "true";
    const std::string id = [] {
        // Shapes random digits into a version 4 UUID, grouped 8-4-4-4-12. Position 12 holds the
        // version, and position 16 must be 8, 9, a or b: a '7' there has character code 55, 55 % 4
        // is 3, and the digit becomes 'b'.
        std::string hex = randomHex(16);
        hex[12] = '4';
        hex[16] = "89ab"[hex[16] % 4];
        return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
               hex.substr(16, 4) + "-" + hex.substr(20);
    }();
    // A bare number is taken as seconds, so "600" is stored as "max-age=600". Anything else that
    // is not empty is stored as sent.
    std::string cacheControl = request.header("cache-control");
    if (cacheControl.empty())
        cacheControl = "max-age=3600";
    else if (cacheControl.find_first_not_of("0123456789") == std::string::npos)
        cacheControl = "max-age=" + cacheControl;

    // The row is written first: bytes are stored only for an object the row rules accepted, and
    // bytes an upsert replaced are removed once nothing refers to them.
    std::lock_guard lock(store_.writeLock());
    const std::string hash = sha256Hex(request.body);
    Transaction transaction(context_.db, caller.role, caller.claims);
    // The old part sees the table as it was before this statement, so RETURNING can give the hash
    // that an upsert replaced. It is null when there was no such row.
    std::string sql =
        "WITH old AS (SELECT content_sha256 FROM storage.objects WHERE bucket_id = $2 AND name = "
        "$3) INSERT INTO storage.objects (id, bucket_id, name, content_type, cache_control, size, "
        "content_sha256) VALUES ($1::uuid, $2, $3, $4, $5, $6::integer, $7)";
    if (upsert)
        sql += " ON CONFLICT (bucket_id, name) DO UPDATE SET content_type = EXCLUDED.content_type, "
               "cache_control = EXCLUDED.cache_control, size = EXCLUDED.size, content_sha256 = "
               "EXCLUDED.content_sha256, owner = EXCLUDED.owner, updated_at = now()";
    sql += " RETURNING (SELECT content_sha256 FROM old)";
    const PgResult written = transaction.exec(sql, {id, bucket, key, contentType, cacheControl,
                                                    std::to_string(request.body.size()), hash});
    // Asked before put and under the write lock. If the commit fails, only bytes that this upload
    // added are removed; bytes that were already there may belong to other rows.
    const bool hadBytes = store_.contains(hash);
    // Stored before the commit, so that other transactions cannot see the row before its bytes are
    // in place.
    store_.put(request.body);
    try {
        transaction.commit();
    } catch (...) {
        if (!hadBytes)
            store_.remove(hash);
        throw;
    }
    // Runs after the commit, because removeUnreferenced looks from its own transaction and must
    // see the new hash in the row. If the content is unchanged, the bytes are still in use and
    // there is nothing to do.
    if (written.rows() > 0 && !written.isNull(0, 0) && written.value(0, 0) != hash)
        removeUnreferenced({written.value(0, 0)});
    response.json(200, nlohmann::json({{"Id", id}, {"Key", bucket + "/" + key}}).dump());
}

// role and claims decide which rows can be seen. A row hidden from the caller gives the same 404
// as a missing one, and so does a row whose bytes cannot be opened.
void StorageHandler::download(HttpResponse& response, const std::string& role,
                              const std::string& claims, const std::string& bucket,
                              const std::string& key, bool headOnly) {
    Transaction transaction(context_.db, role, claims);
    const PgResult row = transaction.exec("SELECT content_type, cache_control, content_sha256 FROM "
                                          "storage.objects WHERE bucket_id = $1 "
                                          "AND name = $2",
                                          {bucket, key});
    transaction.commit();
    if (row.rows() == 0)
        throw storageError(404, "not_found", "Object not found");
    auto file = store_.open(row.value(0, 2));
    if (!file)
        throw storageError(404, "not_found", "Object not found");
    // Headers are set only after both checks, so a 404 keeps the no-store that handle put in
    // place.
    response.status = 200;
    response.setHeader("Content-Type", row.value(0, 0));
    response.setHeader("Cache-Control", row.isNull(0, 1) ? "no-cache" : row.value(0, 1));
    // HEAD goes through the same lookup and opening, so it reports the same status and headers as
    // GET, but gets no file.
    if (!headOnly)
        response.file = std::move(file);
}

// Deletes either the one key in the path or the keys listed in the body. Keys that do not exist,
// or that the row rules keep from the caller, are passed over without an error in the list form.
void StorageHandler::removeMany(const HttpRequest& request, HttpResponse& response,
                                const Caller& caller, const std::string& bucket) {
    std::vector<std::string> keys;
    // The key is not among the parameters, so it is taken from the path again:
    // "/object/photos/a.png" gives "photos/a.png" and then "a.png". Only requests with an empty
    // mode come here, so the segment after "/object/" is the bucket.
    const std::string rest = request.path.substr(request.path.find("/object/") + 8);
    const std::string single = splitBucket(rest).second;
    if (!single.empty()) {
        keys.push_back(single);
    } else {
        const auto body = jsonBody(request.body);
        if (!body.is_object() || !body.contains("prefixes") || !body["prefixes"].is_array())
            throw storageError(400, "InvalidRequest", "body must have a list of prefixes");
        // Despite the field's name, the entries are matched as whole object names: "a/" does not
        // delete "a/b.png".
        for (const auto& item : body["prefixes"]) {
            if (!item.is_string())
                throw storageError(400, "InvalidRequest", "prefixes must be texts");
            keys.push_back(item.get<std::string>());
        }
    }
    // Held until the bytes are gone, so that no upload can begin to use the same content between
    // the search for references and the removal.
    std::lock_guard lock(store_.writeLock());
    Transaction transaction(context_.db, caller.role, caller.claims);
    // One statement deletes and reports. Its single row holds the list for the response and, apart
    // from it, the hashes for the cleanup; both are '[]' when nothing matched.
    const PgResult removed = transaction.exec(
        "WITH d AS (DELETE FROM storage.objects WHERE bucket_id = $1 AND name = ANY($2::text[]) "
        "RETURNING *) SELECT coalesce(json_agg(json_build_object('id', id, 'bucket_id', bucket_id, "
        "'name', name, 'owner', owner, 'created_at', created_at, 'updated_at', updated_at, "
        "'metadata', json_build_object('size', size, 'mimetype', content_type, 'cacheControl', "
        "cache_control))), '[]')::text, coalesce(json_agg(content_sha256), '[]')::text FROM d",
        {bucket, arrayLiteral(keys)});
    transaction.commit();
    if (!single.empty() && removed.value(0, 0) == "[]")
        throw storageError(404, "not_found", "Object not found");
    // Must follow the commit: until then, the separate transaction in removeUnreferenced would
    // still find the deleted rows and keep their bytes.
    removeUnreferenced(nlohmann::json::parse(removed.value(0, 1)).get<std::vector<std::string>>());
    response.json(200, removed.value(0, 0));
}

// Callers must hold the write lock and have committed their row changes. If two rows share a hash,
// deleting the first leaves the bytes in place, and deleting the second removes them. The search
// runs as service_role because a caller's row rules could hide a row that still uses the bytes.
void StorageHandler::removeUnreferenced(const std::vector<std::string>& hashes) {
    if (hashes.empty())
        return;
    Transaction transaction(context_.db, "service_role", kServiceClaims);
    const PgResult unused = transaction.exec(
        "SELECT h FROM unnest($1::text[]) h WHERE NOT EXISTS (SELECT 1 FROM storage.objects o "
        "WHERE o.content_sha256 = h)",
        {arrayLiteral(hashes)});
    transaction.commit();
    for (int i = 0; i < unused.rows(); ++i)
        store_.remove(unused.value(i, 0));
}

// Signs one key from the path, or the list in the body's "paths". What may be signed is decided
// under the caller's role; the tokens are then made as service_role.
void StorageHandler::sign(const HttpRequest& request, HttpResponse& response, const Caller& caller,
                          const std::string& bucket, const std::string& key) {
    // An empty body counts as an empty object, so a single key can be signed with the defaults
    // alone.
    const auto body = jsonBody(request.body.empty() ? "{}" : request.body);
    if (!body.is_object())
        throw storageError(400, "InvalidRequest", "body must be a JSON object");
    // A missing expiresIn means 60 seconds, while an explicit null is refused as not an integer.
    // The range is 1 to 31536000, or 365 days. Unsigned values too large for long long turn
    // negative in the conversion and fail the lower bound.
    const auto expiresValue = body.value("expiresIn", nlohmann::json(60));
    if (!expiresValue.is_number_integer() || expiresValue.get<long long>() < 1 ||
        expiresValue.get<long long>() > 365LL * 24 * 3600)
        throw storageError(400, "InvalidRequest", "expiresIn must be a positive number of seconds");
    const std::string expires = std::to_string(expiresValue.get<long long>());
    // With a transform, the address is that of the picture's rendition.
    const std::optional<std::string> transform = StorageRenditions::signedTransform(body);
    const std::string route = transform ? "/render/image/sign/" : "/object/sign/";

    std::vector<std::string> keys;
    if (!key.empty()) {
        keys.push_back(key);
    } else {
        if (!body.contains("paths") || !body["paths"].is_array())
            throw storageError(400, "InvalidRequest", "body must have a list of paths");
        for (const auto& item : body["paths"]) {
            if (!item.is_string())
                throw storageError(400, "InvalidRequest", "paths must be texts");
            keys.push_back(item.get<std::string>());
        }
    }
    // A token later lets its holder read without a caller, so only names that this caller can see
    // now may receive one.
    Transaction visible(context_.db, caller.role, caller.claims);
    const PgResult found = visible.exec(
        "SELECT name FROM storage.objects WHERE bucket_id = $1 AND name = ANY($2::text[])",
        {bucket, arrayLiteral(keys)});
    visible.commit();
    std::set<std::string> readable;
    for (int i = 0; i < found.rows(); ++i)
        readable.insert(found.value(i, 0));

    // Gets one entry for each requested path, in the order of the request, including repeated
    // paths.
    nlohmann::json results = nlohmann::json::array();
    Transaction service(context_.db, "service_role", kServiceClaims);
    for (const auto& path : keys) {
        // Paths from the body have not been through handle's key check, so it is made here. A
        // refused path gets an error entry and the rest are still signed.
        if (!readable.count(path) || !validKey(path)) {
            results.push_back(
                {{"error", "Either the object does not exist or you do not have access to it"},
                 {"path", path},
                 {"signedURL", nullptr}});
            continue;
        }
        const PgResult token =
            transform ? service.exec("SELECT storage.sign_token($1, $2, $3::integer, $4)",
                                     {bucket, path, expires, *transform})
                      : service.exec("SELECT storage.sign_token($1, $2, $3::integer)",
                                     {bucket, path, expires});
        // The address is relative, for example "/object/sign/photos/a.png?token=...".
        results.push_back({{"error", nullptr},
                           {"path", path},
                           {"signedURL", route + bucket + "/" + encodeKey(path) +
                                             "?token=" + token.value(0, 0)}});
    }
    service.commit();
    // With a single key there is exactly one result, and its failure becomes a 404. The list form
    // answers 200 and leaves failures in the entries.
    if (!key.empty()) {
        if (!results[0]["error"].is_null())
            throw storageError(404, "not_found", "Object not found");
        response.json(200, nlohmann::json({{"signedURL", results[0]["signedURL"]}}).dump());
        return;
    }
    response.json(200, results.dump());
}

void StorageHandler::signedDownload(const HttpRequest& request, HttpResponse& response,
                                    const std::string& bucket, const std::string& key) {
    Transaction transaction(context_.db, "service_role", kServiceClaims);
    const PgResult granted =
        transaction.exec("SELECT storage.verify_token($1)", {request.param("token")});
    transaction.commit();
    // The token must name this very object: one made for "photos/a.png" is refused at
    // "photos/b.png". Null is tested first, as it means that the token was not accepted.
    if (granted.isNull(0, 0) || granted.value(0, 0) != bucket + "/" + key)
        throw storageError(400, "InvalidJWT", "The signed URL is invalid or has expired");
    // The token stands in for a caller's rights, so the row is read as service_role.
    download(response, "service_role", kServiceClaims, bucket, key, request.method == "HEAD");
}

} // namespace velmora::gateway
