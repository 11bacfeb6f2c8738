/*
 * Opens a regular file, fixes its size at that moment and serves positioned reads until the last
 * shared pointer goes and the descriptor is closed.
 */
#include "body_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::gateway {

std::shared_ptr<const BodyFile> BodyFile::open(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    return std::shared_ptr<const BodyFile>(
        new BodyFile(descriptor, static_cast<uint64_t>(status.st_size)));
}

BodyFile::BodyFile(int descriptor, uint64_t size)
    : descriptor_(descriptor)
    , size_(size) {}

BodyFile::~BodyFile() {
    ::close(descriptor_);
}

bool BodyFile::read(uint64_t offset, size_t count, std::string& into) const {
    // Clamps to the size: in a file of 10 bytes, offset 8 with count 5 gives 2, and offset 12
    // gives 0, which succeeds with an empty string.
    const size_t wanted =
        static_cast<size_t>(std::min<uint64_t>(count, size_ - std::min(offset, size_)));
    into.resize(wanted);
    size_t got = 0;
    while (got < wanted) {
        // pread leaves the file position alone, so readers sharing the object do not disturb each
        // other.
        const ssize_t step =
            ::pread(descriptor_, into.data() + got, wanted - got, static_cast<off_t>(offset + got));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        got += static_cast<size_t>(step);
    }
    return true;
}

} // namespace velmora::gateway
