#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>

namespace velmora::gateway {

// Callers the server has no place for, and connections that gave their place to another. None of
// them hears from the server before a short delay: a flood's connection that comes straight back
// would otherwise take its turn among the new connections, and another's place, as fast as the
// server answers it. Then each caller is answered 503 with Retry-After if its request has begun,
// or as soon as it does; its side of the connection is closed and what it still sends is read and
// dropped for a while, so that its request arriving after the close draws no reset, which some
// systems let wipe the answer before the caller reads it. A caller that asks nothing is closed
// quietly when a new connection's first byte would be late. Until then it holds no more than its
// socket. A kept-alive connection that gave way between requests is closed gracefully after the
// delay, unless a request came meanwhile (that one is answered): what it still sends is read and
// dropped the same way. One whose request has begun to arrive when it gives way is answered at
// once. At most `limit` are kept at a time: past that the oldest is answered at once (if it waits
// for its answer) and closed, so that however many are refused together, each costs a bounded
// amount and none goes without an answer.
class Refusals {
public:
    enum class Answer {
        WhenAsked, // 503 when its request begins, after the delay
        AtOnce,    // 503 now: its request has begun
        None,      // a kept-alive connection between requests: closed after the delay
    };

    Refusals(std::string answer, size_t limit, std::chrono::seconds wait,
             std::chrono::milliseconds delay);
    Refusals(const Refusals&) = delete;
    Refusals& operator=(const Refusals&) = delete;

    void refuse(boost::asio::ip::tcp::socket socket, Answer answer);

    class Refused;

private:
    friend class Refused;
    void forget(Refused& refused);

    const std::string answer_;
    const size_t limit_;
    const std::chrono::seconds wait_;
    const std::chrono::milliseconds delay_;
    std::mutex mutex_;
    std::list<Refused*> kept_; // oldest first; each leaves on its own when it ends
};

} // namespace velmora::gateway
