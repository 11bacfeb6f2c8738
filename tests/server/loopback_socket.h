#pragma once

#include <chrono>
#include <string>

namespace velmora::test {

// A connection to a server on 127.0.0.1 from a chosen loopback address (all of 127.0.0.0/8 is
// this machine), so that a test can stand for callers of many addresses. It sends bytes as given
// and reads what comes back.
class LoopbackSocket {
public:
    LoopbackSocket(int port, const std::string& source);
    ~LoopbackSocket();
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    bool connected() const { return connected_; }
    int descriptor() const { return fd_; }
    bool send(const std::string& bytes);

    // Sends the request and reads the head of the first reply; its status, 0 when the connection
    // closed (or nothing came within `wait`).
    int exchange(const std::string& request,
                 std::chrono::milliseconds wait = std::chrono::seconds(10));
    // The head of the last reply `exchange` read.
    const std::string& reply() const { return reply_; }

    // True when the server closed the connection within `wait` (looked at once at least).
    bool closedWithin(std::chrono::milliseconds wait);

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string reply_;
};

} // namespace velmora::test
