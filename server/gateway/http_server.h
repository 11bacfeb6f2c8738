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
    int firstByteSeconds = 5; // a new connection must send its first byte this soon
    int idleSeconds = 60;     // a kept-alive connection may wait this long for its next request
    int headSeconds = 10;     // a request head must arrive whole this soon after its first byte
    int bodySeconds = 30;     // and its body this soon after the head
    int writeSeconds = 30;    // the client must take the reply within this
    size_t maxConnections = 4096;
    // One caller address holds at most this many, so that the rest stays for everyone else. A
    // school's phones share one address (its Wi-Fi, a mobile network's shared address): a school
    // of a thousand voters has room, and a kept-alive connection waiting for its next request
    // gives its place to a new connection when its address (or the server) is full.
    size_t maxConnectionsPerAddress = 1024;
    // Connections beyond a limit are answered 503 with Retry-After once their request head is in;
    // this many at once, the rest are closed at once.
    size_t maxRefused = 256;
    size_t ioThreads = 1;    // read and write sockets, never wait for the database
    size_t workers = 16;     // run the handler, one request each, in arrival order
    size_t maxQueued = 1024; // requests waiting for a worker; more are answered 503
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
    void run();                                     // blocks until stop()
    void stop();

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace velmora::gateway
