#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>

namespace velmora::gateway {

// Connections the server ends without serving them: callers it has no place for, connections that
// gave their place to another, and connections that waited too long for a request. None of them is
// closed without a word, so that a request sent as the server ends its connection is answered,
// never met by a bare close: each is told first (503 with Retry-After, or 408 for a request that
// came too slowly or a kept-alive connection past its time), its side of the connection is closed,
// and what it still sends is read and dropped for a while, so that its request arriving after the
// close draws no reset, which some systems let wipe the answer before the caller reads it. Callers
// refused for want of a place and connections that gave way hear nothing before a short delay: a
// flood's connection that comes straight back would otherwise take its turn among the new
// connections, and another's place, as fast as the server answers it. Until then each holds no more
// than its socket. At most `limit` are kept at a time: past that the oldest is told at once (if it
// has not been yet) and closed, so that however many are refused together, each costs a bounded
// amount and none goes without an answer.
class Refusals {
public:
    enum class Answer {
        AfterDelay, // 503 after the delay: no place for it, or it gave its place away
        AtOnce,     // 503 now: its request has begun
        TimedOut,   // 408 now: it waited too long for a request
    };

    // `busy` and `timedOut` are the whole answers, bytes as sent.
    Refusals(std::string busy, std::string timedOut, size_t limit, std::chrono::seconds wait,
             std::chrono::milliseconds delay);
    Refusals(const Refusals&) = delete;
    Refusals& operator=(const Refusals&) = delete;

    void refuse(boost::asio::ip::tcp::socket socket, Answer answer);
    // The server stops: every one kept, and every one refused from now on, is told at once (if it
    // has not been yet) and closed.
    void stop();

    class Refused;

private:
    friend class Refused;
    void forget(Refused& refused);

    const std::string busy_;
    const std::string timedOut_;
    const size_t limit_;
    const std::chrono::seconds wait_;
    const std::chrono::milliseconds delay_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::list<Refused*> kept_; // oldest first; each leaves on its own when it ends
};

} // namespace velmora::gateway
