#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace velmora::gateway {

// Callers the server has no place for are answered at once (503 with Retry-After), without waiting
// for their request, so that an answer costs no more than a send on the socket however many are
// refused together. The socket then stays open a while to read and drop what the caller sends: a
// request that arrives after the socket is closed draws a reset, which some systems let wipe the
// answer before the caller reads it. At most `limit` stay open at once; past that the oldest,
// whose answer went long before, is closed to make room.
class Refusals {
public:
    Refusals(std::string answer, size_t limit, std::chrono::seconds linger);
    Refusals(const Refusals&) = delete;
    Refusals& operator=(const Refusals&) = delete;

    void refuse(boost::asio::ip::tcp::socket socket);

    class Lingering;

private:
    friend class Lingering;
    void forget(Lingering& lingering);

    const std::string answer_;
    const size_t limit_;
    const std::chrono::seconds linger_;
    std::mutex mutex_;
    std::list<Lingering*> open_; // oldest first; each leaves on its own when it ends
};

} // namespace velmora::gateway
