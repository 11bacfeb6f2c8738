#pragma once

#include "http_message.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace velmora::gateway {

struct HttpLimits {
    size_t maxTarget = 256 * 1024;     // long filter lists travel in the query string
    size_t maxHeaderBytes = 64 * 1024; // the header fields besides the request line
    // One header field, name and value: the parser stores each in 16 bits, so this stays well
    // below 64 KiB and a longer field is answered 431 like any other head beyond the limits.
    size_t maxFieldBytes = 32 * 1024;
    size_t maxBodyBytes = 8 * 1024 * 1024;
    size_t maxDiscardBytes = 64 * 1024 * 1024; // larger bodies are cut off without a reply
    // A new connection waits for its first request as a kept-alive one waits for its next: a
    // client may open a connection ahead of its need (a spare beside a busy one) and send on it
    // much later, and one cut sooner would meet that request with the answer left for the cut.
    // Under pressure a silent connection gives its place away long before.
    int firstByteSeconds = 60;
    // A reply that keeps its connection tells the client to send its next request on it within
    // keepAliveSeconds; the server closes a kept-alive connection only after idleSeconds, well
    // after that, so that a client never sends on a connection the server is closing. A connection
    // whose wait ran out is told before it is closed, as a request may be on its way: 408 for a
    // kept-alive one, 503 with Retry-After for a new one. What it sends after its answer is read
    // and dropped for toldSeconds, so that the answer is not lost to a reset.
    int toldSeconds = 5;
    int keepAliveSeconds = 5;
    int idleSeconds = 60;
    int headSeconds = 10;  // a request head must arrive whole this soon after its first byte
    int bodySeconds = 30;  // and its body this soon after the head
    int writeSeconds = 30; // the client must take the reply within this
    // At a stop, connections whose request is with a worker have this long to be answered; every
    // other connection is told at once (408, or 503 with Retry-After) and closed.
    int stopSeconds = 3;
    // While three quarters of the places are taken, a head that comes slower than this rate after
    // its first seconds is cut off early (a phone's head comes whole in a packet or two), and so is
    // a body slower than its own rate (the largest body must come at hundreds of kilobytes a
    // second to arrive within its deadline at all).
    int slowHeadGraceSeconds = 2;
    size_t slowHeadBytesPerSecond = 128;
    int slowBodyGraceSeconds = 2;
    size_t slowBodyBytesPerSecond = 1024;
    // The server's places. One caller address holds at most maxConnectionsPerAddress, so that the
    // rest stays for everyone else, while a school's phones behind one address (its Wi-Fi, a
    // mobile network's shared address) have room. Who gives way to a newcomer when there is no
    // place for it is ConnectionTable's rule.
    size_t maxConnections = 4096;
    size_t maxConnectionsPerAddress = 1024;
    // Callers without a place are answered 503 with Retry-After as soon as their request begins,
    // and kept-alive connections that gave their place away are closed, but neither before this
    // delay: a caller that comes straight back would otherwise take its turn among the new
    // connections ahead of everyone else as fast as the server answers it (and, coming back to a
    // full server, another's place).
    int refusalDelayMilliseconds = 1000;
    // This many are kept at a time, waiting for their request or the delay or reading what
    // follows; past that the oldest is answered at once (if it still waits for its answer) and
    // closed.
    size_t maxRefused = 1024;
    size_t ioThreads = 1;    // read and write sockets, never wait for the database
    size_t workers = 16;     // run the handler, one request each, shared between addresses
    size_t maxQueued = 1024; // requests waiting for a worker; more are answered 503
    // Workers serving one address at once: the rest stay free for other addresses, so that one
    // address's slow requests never make another's wait behind them.
    size_t workersPerAddress = 12;
};

// HTTP/1.1 on Boost.Beast: sockets are served asynchronously by a few threads with deadlines for
// every read and write, and each complete request goes to a bounded pool of workers. A
// connection has at most one request in work, so connections are served in turn.
class HttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

    HttpServer(Handler handler, HttpLimits limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool listen(const std::string& host, int port); // port 0: any free port
    int port() const;                               // the port listened on
    void run(); // blocks until stop() has told every connection and closed it
    void stop();

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace velmora::gateway
