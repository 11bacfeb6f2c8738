#include "refusals.h"

#include <algorithm>
#include <array>
#include <boost/asio/post.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <optional>
#include <sys/socket.h>

namespace velmora::gateway {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

class Refusals::Lingering : public std::enable_shared_from_this<Lingering> {
public:
    Lingering(tcp::socket socket, Refusals& owner)
        : stream_(std::move(socket))
        , owner_(owner) {}

    ~Lingering() { owner_.forget(*this); }

    void start(std::chrono::seconds linger) {
        stream_.expires_after(linger);
        read();
    }

    // Closes the socket on its own thread.
    void end() {
        net::post(stream_.get_executor(), [self = shared_from_this()] { self->close(); });
    }

    // Its entry among the open ones, changed under the owner's lock only.
    std::optional<std::list<Lingering*>::iterator> entry;

private:
    void read() {
        stream_.async_read_some(net::buffer(dropped_),
                                [self = shared_from_this()](beast::error_code error, size_t) {
                                    if (error)
                                        return self->close();
                                    self->read();
                                });
    }

    // What the caller sent meanwhile is read first: closing a socket with unread bytes resets it.
    void close() {
        auto& socket = stream_.socket();
        if (!socket.is_open())
            return;
        for (int i = 0; i < 16 && ::recv(socket.native_handle(), dropped_.data(), dropped_.size(),
                                         MSG_DONTWAIT) > 0;
             ++i) {
        }
        beast::error_code ignored;
        socket.close(ignored);
    }

    beast::tcp_stream stream_;
    Refusals& owner_;
    std::array<char, 1024> dropped_;
};

Refusals::Refusals(std::string answer, size_t limit, std::chrono::seconds linger)
    : answer_(std::move(answer))
    , limit_(std::max<size_t>(limit, 1))
    , linger_(linger) {}

void Refusals::refuse(tcp::socket socket) {
    // A new socket takes a short answer whole.
    const ssize_t sent =
        ::send(socket.native_handle(), answer_.data(), answer_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    beast::error_code error;
    if (sent != static_cast<ssize_t>(answer_.size())) {
        socket.close(error);
        return;
    }
    socket.shutdown(tcp::socket::shutdown_send, error);
    auto lingering = std::make_shared<Lingering>(std::move(socket), *this);
    std::shared_ptr<Lingering> oldest;
    {
        std::lock_guard lock(mutex_);
        if (open_.size() >= limit_) {
            // Null when it is ending already, waiting for this lock to leave the list.
            oldest = open_.front()->weak_from_this().lock();
            open_.front()->entry.reset();
            open_.pop_front();
        }
        open_.push_back(lingering.get());
        lingering->entry = std::prev(open_.end());
    }
    if (oldest)
        oldest->end();
    lingering->start(linger_);
}

void Refusals::forget(Lingering& lingering) {
    std::lock_guard lock(mutex_);
    if (lingering.entry)
        open_.erase(*lingering.entry);
    lingering.entry.reset();
}

} // namespace velmora::gateway
