#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

// A reply as read off the socket; status 0 when none came (closed or timed out).
struct RawReply {
    int status = 0;
    std::string head; // status line and header lines as sent
    std::string body;

    std::string header(const std::string& name) const; // case-insensitive; empty when absent
};

// One TCP connection to the test gateway (or another gateway on `port`) that sends bytes exactly
// as given, from a chosen loopback address (127.0.0.x), so that a test can stand for a caller of
// its own.
class RawConnection {
public:
    explicit RawConnection(const std::string& sourceAddress = "127.0.0.1", int port = 0);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    bool send(const std::string& bytes);
    // Reads one reply (head and a Content-Length body); status 0 on close or time-out.
    RawReply read(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True when the server closed the connection within the timeout.
    bool closedByServer(std::chrono::milliseconds timeout);
    // True while the server has neither sent anything on the connection nor closed it: looked at
    // once, without waiting and without reading.
    bool quiet() const;

private:
    int fd_ = -1;
    std::string pending_;
};

// How many of the connections the server has answered or closed so far, looked at once.
int heardFrom(const std::vector<std::unique_ptr<RawConnection>>& connections);

// A loopback address of its own for this run (127.77.x.y), so that limits per caller address of
// one test or run leave the others alone.
std::string freshLoopbackAddress();

// Sends one request on a fresh connection and reads the reply.
RawReply rawExchange(const std::string& request, const std::string& sourceAddress = "127.0.0.1",
                     std::chrono::milliseconds timeout = std::chrono::seconds(10), int port = 0);

// "<METHOD> <target> HTTP/1.1" with Host, the publishable key unless `withKey` is false, the
// given extra header lines (each ending in \r\n) and a body with its Content-Length.
std::string rawRequest(const std::string& method, const std::string& target,
                       const std::string& extraHeaders = "", const std::string& body = "",
                       bool withKey = true);

} // namespace velmora::test
