/*
 * Keeps blobs on disk under names derived from their own SHA-256, so equal content is stored once.
 * put hashes the bytes, writes them and returns the hash, which the other methods turn back into a
 * path through pathFor.
 */
#include "object_store.h"

#include "jwt.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmora::gateway {

ObjectStore::ObjectStore(std::string root)
    : root_(std::move(root)) {}

// The first two digits pick a subdirectory: ab12... lies at root/ab/ab12...
std::string ObjectStore::pathFor(const std::string& hash) const {
    return root_ + "/" + hash.substr(0, 2) + "/" + hash;
}

std::string ObjectStore::put(const std::string& bytes) {
    const std::string hash = sha256Hex(bytes);
    const std::string path = pathFor(hash);
    if (std::filesystem::exists(path))
        return hash;
    std::filesystem::create_directories(root_ + "/" + hash.substr(0, 2));
    const std::string temporary = path + ".tmp" + randomHex(6);
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("could not write object bytes");
    }
    // The temporary file is closed by now and sits in the same directory, so the rename brings the
    // object under its final name in one step.
    std::filesystem::rename(temporary, path);
    return hash;
}

namespace {

// Accepts exactly 64 lowercase hex digits; uppercase fails, and so does text with a slash or dot.
bool isHash(const std::string& hash) {
    return hash.size() == 64 && hash.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

std::shared_ptr<const BodyFile> ObjectStore::open(const std::string& hash) const {
    return isHash(hash) ? BodyFile::open(pathFor(hash)) : nullptr;
}

std::optional<std::string> ObjectStore::get(const std::string& hash) const {
    if (!isHash(hash))
        return std::nullopt;
    std::ifstream in(pathFor(hash), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool ObjectStore::contains(const std::string& hash) const {
    return std::filesystem::exists(pathFor(hash));
}

void ObjectStore::remove(const std::string& hash) {
    if (isHash(hash))
        std::remove(pathFor(hash).c_str());
}

} // namespace velmora::gateway
