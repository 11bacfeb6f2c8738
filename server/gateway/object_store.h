#pragma once

#include "body_file.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velmora::gateway {

// Object bytes as files named by their SHA-256 under DATA DIR/storage; object keys never become
// file paths.
class ObjectStore {
public:
    explicit ObjectStore(std::string root);
    std::string put(const std::string& bytes); // returns the content hash
    std::optional<std::string> get(const std::string& hash) const;
    // The object's file, to be read as it is sent; null when there is none.
    std::shared_ptr<const BodyFile> open(const std::string& hash) const;
    bool contains(const std::string& hash) const;
    void remove(const std::string& hash);
    std::mutex& writeLock() { return mutex_; }

private:
    std::string pathFor(const std::string& hash) const;
    std::string root_;
    std::mutex mutex_;
};

} // namespace velmora::gateway
