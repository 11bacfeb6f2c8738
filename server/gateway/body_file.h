#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velmora::gateway {

// A reply's body kept in a file, opened once and read a piece at a time as its client takes it:
// what an answer read slowly holds is one piece, whatever the size of the file. The file stays
// readable while it is open, even when it is removed meanwhile.
class BodyFile {
public:
    // Null when the file cannot be opened.
    static std::shared_ptr<const BodyFile> open(const std::string& path);
    ~BodyFile();
    BodyFile(const BodyFile&) = delete;
    BodyFile& operator=(const BodyFile&) = delete;

    uint64_t size() const { return size_; }
    // Up to `count` bytes from `offset` in place of what `into` held; false when the file could not
    // be read or ends early.
    bool read(uint64_t offset, size_t count, std::string& into) const;

private:
    BodyFile(int descriptor, uint64_t size);
    const int descriptor_;
    const uint64_t size_;
};

} // namespace velmora::gateway
