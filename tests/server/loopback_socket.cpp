/*
 * Opens a blocking TCP connection from a local address the test picks, and trades raw bytes over
 * it. The constructor does all the setup and records the outcome instead of throwing, so a caller
 * asks connected() before it sends. exchange() builds on send() and keeps what it read in reply_,
 * while closedWithin() reads and drops whatever still arrives.
 */
#include "tests/server/loopback_socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::test {

LoopbackSocket::LoopbackSocket(int port, const std::string& source) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the kernel picks a free source port at bind and many sockets can share
    // one source address.
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // Bind has to come before connect, which would otherwise choose the source address itself.
    // After a failure here fd_ stays open until the destructor closes it.
    connected_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
                 ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
}

LoopbackSocket::~LoopbackSocket() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool LoopbackSocket::send(const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; a SIGPIPE would end
        // the whole test process.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

int LoopbackSocket::exchange(const std::string& request, std::chrono::milliseconds wait) {
    send(request);
    reply_.clear();
    const auto until = std::chrono::steady_clock::now() + wait;
    while (reply_.find("\r\n\r\n") == std::string::npos) {
        // Taken anew on each round, so `wait` bounds the whole exchange and not each poll.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd waiting{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
            break;
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        reply_.append(chunk, static_cast<size_t>(n));
    }
    // The status starts after the nine characters of "HTTP/1.1 ", so "HTTP/1.1 429 ..." gives 429.
    return reply_.size() > 12 ? std::atoi(reply_.c_str() + 9) : 0;
}

bool LoopbackSocket::closedWithin(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    do {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd waiting{fd_, POLLIN, 0};
        // Slices of at most 50 ms; the lower bound of 0 keeps a spent wait from becoming negative,
        // which poll takes as no limit.
        if (::poll(&waiting, 1, static_cast<int>(std::clamp<int64_t>(left.count(), 0, 50))) > 0) {
            char chunk[4096];
            if (::recv(fd_, chunk, sizeof chunk, 0) <= 0)
                return true;
        }
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

} // namespace velmora::test
