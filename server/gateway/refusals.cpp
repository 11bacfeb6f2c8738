#include "refusals.h"

#include <algorithm>
#include <array>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <utility>
#include <vector>

namespace velmora::gateway {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

class Refusals::Refused : public std::enable_shared_from_this<Refused> {
public:
    Refused(tcp::socket socket, Refusals& owner, Answer kind)
        : stream_(std::move(socket))
        , owner_(owner)
        , kind_(kind)
        , delay_(stream_.get_executor()) {}

    ~Refused() { owner_.forget(*this); }

    auto executor() { return stream_.get_executor(); }

    void start() {
        if (ended_)
            return;
        if (kind_ != Answer::AfterDelay)
            return tell();
        // Nothing is said before the delay, whatever comes meanwhile.
        delay_.expires_after(owner_.delay_);
        delay_.async_wait([self = shared_from_this()](beast::error_code) {
            if (!self->ended_)
                self->tell();
        });
    }

    // Tells it now if it has not been told yet, and closes.
    void end() {
        if (ended_)
            return;
        if (!answered_ && !answer())
            return;
        drop();
        close();
    }

    // Its entry among the kept ones, changed under the owner's lock only.
    std::optional<std::list<Refused*>::iterator> entry;

private:
    // The answer, then what the caller still sends is dropped until it closes or the wait ends.
    void tell() {
        if (!answer())
            return;
        stream_.expires_after(owner_.wait_);
        read();
    }

    void read() {
        stream_.async_read_some(net::buffer(dropped_),
                                [self = shared_from_this()](beast::error_code error, size_t) {
                                    if (self->ended_)
                                        return;
                                    if (error)
                                        return self->close();
                                    self->heard();
                                    self->read();
                                });
    }

    // A new socket takes a short answer whole; closed when it did not.
    bool answer() {
        answered_ = true;
        const std::string& bytes = kind_ == Answer::TimedOut ? owner_.timedOut_ : owner_.busy_;
        if (::send(stream_.socket().native_handle(), bytes.data(), bytes.size(),
                   MSG_DONTWAIT | MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
            close();
            return false;
        }
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        return true;
    }

    // What the caller sent meanwhile: a socket closed with unread bytes is reset.
    void drop() {
        for (int i = 0; i < 16 && ::recv(stream_.socket().native_handle(), dropped_.data(),
                                         dropped_.size(), MSG_DONTWAIT) > 0;
             ++i) {
            heard();
        }
    }

    // A caller that sent a request on a connection refused or cut reads this answer as the one to
    // its request: the log says so once, so that a client's failed request can be traced.
    void heard() {
        if (std::exchange(heard_, true))
            return;
        beast::error_code error;
        const auto peer = stream_.socket().remote_endpoint(error);
        std::fprintf(stderr, "told %s to %s, whose request meets that answer\n",
                     kind_ == Answer::TimedOut ? "408" : "503",
                     error ? "a caller" : peer.address().to_string().c_str());
    }

    void close() {
        ended_ = true;
        delay_.cancel();
        beast::error_code ignored;
        stream_.socket().close(ignored);
    }

    beast::tcp_stream stream_;
    Refusals& owner_;
    const Answer kind_;
    net::steady_timer delay_;
    bool answered_ = false;
    bool heard_ = false;
    bool ended_ = false; // closed: later completions do nothing
    std::array<char, 1024> dropped_;
};

Refusals::Refusals(std::string busy, std::string timedOut, size_t limit, std::chrono::seconds wait,
                   std::chrono::milliseconds delay)
    : busy_(std::move(busy))
    , timedOut_(std::move(timedOut))
    , limit_(std::max<size_t>(limit, 1))
    , wait_(wait)
    , delay_(delay) {}

void Refusals::refuse(tcp::socket socket, Answer answer) {
    auto refused = std::make_shared<Refused>(std::move(socket), *this, answer);
    std::shared_ptr<Refused> oldest;
    bool stopping = false;
    {
        std::lock_guard lock(mutex_);
        stopping = stopping_;
        if (kept_.size() >= limit_) {
            // Null when it is ending already, waiting for this lock to leave the list.
            oldest = kept_.front()->weak_from_this().lock();
            kept_.front()->entry.reset();
            kept_.pop_front();
        }
        kept_.push_back(refused.get());
        refused->entry = std::prev(kept_.end());
    }
    // Each on its own thread.
    if (oldest)
        net::post(oldest->executor(), [oldest] { oldest->end(); });
    if (stopping)
        net::post(refused->executor(), [refused] { refused->end(); });
    else
        net::post(refused->executor(), [refused] { refused->start(); });
}

void Refusals::stop() {
    std::vector<std::shared_ptr<Refused>> kept;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (Refused* refused : kept_) {
            // Null for one that is ending already.
            if (auto held = refused->weak_from_this().lock())
                kept.push_back(std::move(held));
        }
    }
    for (const auto& refused : kept)
        net::post(refused->executor(), [refused] { refused->end(); });
}

void Refusals::forget(Refused& refused) {
    std::lock_guard lock(mutex_);
    if (refused.entry)
        kept_.erase(*refused.entry);
    refused.entry.reset();
}

} // namespace velmora::gateway
