#pragma once

#include "http_message.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace velmora::gateway {

struct HttpLimits {
    size_t maxRequestLine = 256 * 1024; // long filter lists travel in the query string
    size_t maxHeaderBytes = 64 * 1024;
    size_t maxBodyBytes = 8 * 1024 * 1024;
    size_t maxDiscardBytes = 64 * 1024 * 1024; // larger bodies are cut off without a reply
    int idleSeconds = 60; // keep-alive connections without a request are closed after this
    int readSeconds = 10; // longest wait for the rest of a request already begun
    int lingerMs = 20;    // a worker waits this long for a connection's next request
};

class HttpConnection;

// A small HTTP/1.1 server: one thread waits (epoll) for connections that have a request, a fixed
// pool of workers serves one request at a time each; idle keep-alive connections hold no worker.
class HttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

    HttpServer(Handler handler, size_t workers, HttpLimits limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool listen(const std::string& host, int port);
    void run(); // blocks until stop()
    void stop();

private:
    void workerLoop();
    void acceptAll();
    void park(std::unique_ptr<HttpConnection> connection, bool isNew);
    bool serveOne(HttpConnection& connection); // false: close the connection

    Handler handler_;
    HttpLimits limits_;
    size_t workerCount_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable readyChanged_;
    std::deque<std::unique_ptr<HttpConnection>> ready_;
    std::unordered_map<int, std::unique_ptr<HttpConnection>> idle_;
    std::vector<std::thread> workers_;
};

} // namespace velmora::gateway
