/*
 * Speaks HTTP/1.1 over a bare socket, so that a test controls the exact bytes sent and sees the
 * reply head as it came. rawRequest() writes the text of a request; rawExchange() opens a
 * RawConnection, sends the text and reads one reply. Bytes received beyond that reply wait in
 * pending_, where read() looks first, so replies can be taken one after another from one
 * connection. A connection that could not be opened keeps fd_ at -1, which send() reports as
 * false.
 */
#include "tests/server/raw_http.h"

#include "tests/support/test_backend.h"

#include <QRandomGenerator>
#include <QUrl>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::test {

// Starts at the CR LF that ends the status line and steps from one line end to the next, ignoring
// case in names. The first match wins; a missing header and an empty one both give an empty
// string.
std::string RawReply::header(const std::string& name) const {
    size_t start = head.find("\r\n");
    while (start != std::string::npos && start + 2 < head.size()) {
        const size_t end = head.find("\r\n", start + 2);
        const std::string line = head.substr(start + 2, end - start - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos &&
            ::strcasecmp(line.substr(0, colon).c_str(), name.c_str()) == 0) {
            const size_t value = line.find_first_not_of(' ', colon + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
        start = end;
    }
    return {};
}

RawConnection::RawConnection(const std::string& sourceAddress, int port) {
    // Port 0 stands for the test backend's own port, taken from its URL.
    const int targetPort = port != 0 ? port : QUrl(TestBackend::get().url).port();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, sourceAddress.c_str(), &source.sin_addr);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(targetPort));
    ::inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        if (fd_ >= 0)
            ::close(fd_);
        // Marks the connection as unusable for the other methods and keeps the destructor from
        // closing the descriptor a second time.
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        const ssize_t sent = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += static_cast<size_t>(sent);
    }
    // False for an unopened connection even when there was nothing to send.
    return fd_ >= 0;
}

RawReply RawConnection::read(std::chrono::milliseconds timeout) {
    RawReply reply;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Moves one recv's worth into pending_. The deadline is shared by head and body, so slow
    // pieces cannot stretch the timeout.
    auto fill = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char chunk[65536];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        pending_.append(chunk, static_cast<size_t>(got));
        return true;
    };
    size_t headEnd;
    while ((headEnd = pending_.find("\r\n\r\n")) == std::string::npos) {
        if (fd_ < 0 || !fill())
            return reply;
    }
    // The head keeps the CR LF of its last header line, which header() relies on to find that
    // line's end; the blank line after it is dropped.
    reply.head = pending_.substr(0, headEnd + 2);
    pending_.erase(0, headEnd + 4);
    const std::string length = reply.header("Content-Length");
    // Without a Content-Length the body is taken as empty, and what follows the head stays in
    // pending_.
    const size_t bodySize = length.empty() ? 0 : std::stoul(length);
    const bool headOnly = reply.head.find(" 204 ") != std::string::npos;
    while (!headOnly && pending_.size() < bodySize) {
        if (!fill())
            break;
    }
    // After a timeout or a close this is the part of the body that did arrive; surplus bytes stay
    // for the next read.
    reply.body = pending_.substr(0, std::min(bodySize, pending_.size()));
    pending_.erase(0, reply.body.size());
    if (reply.head.size() > 12)
        reply.status = std::atoi(reply.head.c_str() + 9);
    return reply;
}

bool RawConnection::closedByServer(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{fd_, POLLIN, 0};
        // Short polls let the loop look at the deadline again. Data that arrives is thrown away,
        // so a later read() will not see it.
        if (::poll(&waiting, 1, 100) > 0) {
            char chunk[4096];
            if (::recv(fd_, chunk, sizeof chunk, 0) <= 0)
                return true;
        }
    }
    return false;
}

bool RawConnection::quiet() const {
    pollfd waiting{fd_, POLLIN, 0};
    // poll also reports a close by the peer, so a closed connection is not quiet, and neither is
    // an unopened one. heardFrom() counts both as heard.
    return fd_ >= 0 && ::poll(&waiting, 1, 0) == 0;
}

int heardFrom(const std::vector<std::unique_ptr<RawConnection>>& connections) {
    int heard = 0;
    for (const auto& connection : connections)
        heard += connection->quiet() ? 0 : 1;
    return heard;
}

std::string freshLoopbackAddress() {
    // The upper bound is exclusive, so both parts run from 1 to 249. That makes 62,001 addresses,
    // and a repeat is unlikely but possible.
    const auto random = QRandomGenerator::global()->bounded(1, 250);
    const auto other = QRandomGenerator::global()->bounded(1, 250);
    return "127.77." + std::to_string(random) + "." + std::to_string(other);
}

RawReply rawExchange(const std::string& request, const std::string& sourceAddress,
                     std::chrono::milliseconds timeout, int port) {
    RawConnection connection(sourceAddress, port);
    if (!connection.send(request))
        return {};
    return connection.read(timeout);
}

std::string rawRequest(const std::string& method, const std::string& target,
                       const std::string& extraHeaders, const std::string& body, bool withKey) {
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (withKey)
        text += "apikey: " + TestBackend::get().publishableKey.toStdString() + "\r\n";
    text += extraHeaders;
    // An empty POST, PATCH or PUT still states a length of 0. extraHeaders goes in as given, so
    // each line in it must bring its own CR LF.
    if (!body.empty() || method == "POST" || method == "PATCH" || method == "PUT")
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

} // namespace velmora::test
