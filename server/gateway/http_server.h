#pragma once

#include "http_message.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::gateway {

struct HttpLimits {
    size_t maxRequestLine = 256 * 1024; // long filter lists travel in the query string
    size_t maxHeaderBytes = 64 * 1024;
    size_t maxBodyBytes = 8 * 1024 * 1024;
    size_t maxDiscardBytes = 64 * 1024 * 1024; // larger bodies are cut off without a reply
    int idleSeconds = 5;
};

// A small HTTP/1.1 server: one acceptor, a fixed pool of workers each serving one keep-alive
// connection at a time.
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
    void serveConnection(int fd, const std::string& peer);

    Handler handler_;
    HttpLimits limits_;
    size_t workerCount_;
    int listenFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::pair<int, std::string>> pending_;
    std::vector<std::thread> workers_;
};

} // namespace velmora::gateway
