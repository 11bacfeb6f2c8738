#include "http_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::gateway {

namespace {

const char* reasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 300:
        return "Multiple Choices";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

bool sendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

} // namespace

// One client connection: its socket, the peer address and bytes read but not yet used. Reads
// wait at most `readMs` for more data of a request already begun.
class HttpConnection {
public:
    HttpConnection(int fd, std::string peer, int readMs)
        : fd_(fd)
        , peer_(std::move(peer))
        , readMs_(readMs) {}
    ~HttpConnection() { ::close(fd_); }
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    int fd() const { return fd_; }
    const std::string& peer() const { return peer_; }
    bool hasBufferedData() const { return !buffer_.empty(); }
    bool waitReadable(int ms) const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    std::chrono::steady_clock::time_point lastActive;

    bool fill() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, readMs_) <= 0)
            return false;
        char chunk[65536];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        buffer_.append(chunk, static_cast<size_t>(got));
        return true;
    }

    // Reads up to and including "\r\n\r\n"; nullopt on close, time-out or when over `limit`.
    std::optional<std::string> readHead(size_t limit, bool& tooLarge) {
        size_t scanFrom = 0;
        while (true) {
            const size_t end = buffer_.find("\r\n\r\n", scanFrom);
            if (end != std::string::npos) {
                std::string head = buffer_.substr(0, end + 4);
                buffer_.erase(0, end + 4);
                return head;
            }
            if (buffer_.size() > limit) {
                tooLarge = true;
                return std::nullopt;
            }
            scanFrom = buffer_.size() >= 3 ? buffer_.size() - 3 : 0;
            if (!fill())
                return std::nullopt;
        }
    }

    std::optional<std::string> readExactly(size_t count) {
        while (buffer_.size() < count) {
            if (!fill())
                return std::nullopt;
        }
        std::string out = buffer_.substr(0, count);
        buffer_.erase(0, count);
        return out;
    }

    // Reads and drops `count` bytes; false on close or time-out.
    bool discard(size_t count) {
        while (buffer_.size() < count) {
            count -= buffer_.size();
            buffer_.clear();
            if (!fill())
                return false;
        }
        buffer_.erase(0, count);
        return true;
    }

    std::optional<std::string> readLine() {
        while (true) {
            const size_t end = buffer_.find("\r\n");
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                return line;
            }
            if (buffer_.size() > 4096 || !fill())
                return std::nullopt;
        }
    }

private:
    int fd_;
    std::string peer_;
    int readMs_;
    std::string buffer_;
};

namespace {

std::string trim(std::string_view text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return std::string(text.substr(start, end - start));
}

void writeResponse(int fd, const HttpResponse& response, bool headOnly, bool keepAlive) {
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                      reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    if (response.status != 204 && response.status >= 200)
        out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!headOnly && response.status != 204)
        out += response.body;
    sendAll(fd, out);
}

void writeError(int fd, int status, std::string_view message) {
    HttpResponse response;
    response.json(status, std::string(R"({"code":)") + std::to_string(status) + R"(,"message":")" +
                              std::string(message) + "\"}");
    writeResponse(fd, response, false, false);
}

} // namespace

HttpServer::HttpServer(Handler handler, size_t workers, HttpLimits limits)
    : handler_(std::move(handler))
    , limits_(limits)
    , workerCount_(workers) {}

HttpServer::~HttpServer() {
    stop();
    for (auto& worker : workers_) {
        if (worker.joinable())
            worker.join();
    }
    if (listenFd_ >= 0)
        ::close(listenFd_);
    if (epollFd_ >= 0)
        ::close(epollFd_);
}

bool HttpServer::listen(const std::string& host, int port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (listenFd_ < 0 || epollFd_ < 0)
        return false;
    const int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        return false;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return false;
    if (::listen(listenFd_, 512) != 0)
        return false;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listenFd_;
    return ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &event) == 0;
}

// Waits for new connections and for idle keep-alive connections to send their next request;
// only connections with a request go to the workers.
void HttpServer::run() {
    for (size_t i = 0; i < workerCount_; ++i)
        workers_.emplace_back([this] { workerLoop(); });
    auto lastSweep = std::chrono::steady_clock::now();
    epoll_event events[64];
    while (!stopping_) {
        const int count = ::epoll_wait(epollFd_, events, 64, 200);
        for (int i = 0; i < count; ++i) {
            if (events[i].data.fd == listenFd_) {
                acceptAll();
                continue;
            }
            std::lock_guard lock(mutex_);
            const auto found = idle_.find(events[i].data.fd);
            if (found == idle_.end())
                continue;
            ready_.push_back(std::move(found->second));
            idle_.erase(found);
            readyChanged_.notify_one();
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastSweep > std::chrono::seconds(1)) {
            lastSweep = now;
            std::lock_guard lock(mutex_);
            for (auto it = idle_.begin(); it != idle_.end();) {
                if (now - it->second->lastActive > std::chrono::seconds(limits_.idleSeconds))
                    it = idle_.erase(it); // closes the socket
                else
                    ++it;
            }
        }
    }
}

void HttpServer::acceptAll() {
    while (true) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        // Reads wait with poll(); the socket itself blocks for simple writes.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        auto connection = std::make_unique<HttpConnection>(fd, text, limits_.readSeconds * 1000);
        connection->lastActive = std::chrono::steady_clock::now();
        park(std::move(connection), true);
    }
}

void HttpServer::park(std::unique_ptr<HttpConnection> connection, bool isNew) {
    const int fd = connection->fd();
    std::lock_guard lock(mutex_);
    idle_[fd] = std::move(connection);
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.fd = fd;
    if (::epoll_ctl(epollFd_, isNew ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event) != 0)
        idle_.erase(fd);
}

void HttpServer::stop() {
    stopping_ = true;
    readyChanged_.notify_all();
}

void HttpServer::workerLoop() {
    while (true) {
        std::unique_ptr<HttpConnection> connection;
        {
            std::unique_lock lock(mutex_);
            readyChanged_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
            if (stopping_)
                return;
            connection = std::move(ready_.front());
            ready_.pop_front();
        }
        // A client that sends its next request right away is served without a hand-over.
        bool open = true;
        do {
            open = serveOne(*connection);
        } while (open &&
                 (connection->hasBufferedData() || connection->waitReadable(limits_.lingerMs)));
        if (open) {
            connection->lastActive = std::chrono::steady_clock::now();
            park(std::move(connection), false);
        }
    }
}

bool HttpServer::serveOne(HttpConnection& connection) {
    const int fd = connection.fd();
    bool tooLarge = false;
    const auto head =
        connection.readHead(limits_.maxRequestLine + limits_.maxHeaderBytes, tooLarge);
    if (!head) {
        if (tooLarge)
            writeError(fd, 414, "URI Too Long");
        return false;
    }
    HttpRequest request;
    request.remoteAddress = connection.peer();
    const size_t lineEnd = head->find("\r\n");
    const std::string line = head->substr(0, lineEnd);
    const size_t firstSpace = line.find(' ');
    const size_t lastSpace = line.rfind(' ');
    if (firstSpace == std::string::npos || lastSpace == firstSpace) {
        writeError(fd, 400, "Malformed request line");
        return false;
    }
    if (line.size() > limits_.maxRequestLine) {
        writeError(fd, 414, "URI Too Long");
        return false;
    }
    if (head->size() - line.size() > limits_.maxHeaderBytes) {
        writeError(fd, 431, "Request Header Fields Too Large");
        return false;
    }
    request.method = line.substr(0, firstSpace);
    const std::string target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const std::string version = line.substr(lastSpace + 1);
    const size_t question = target.find('?');
    request.path = percentDecode(target.substr(0, question), false);
    if (question != std::string::npos) {
        request.rawQuery = target.substr(question + 1);
        request.query = parseQuery(request.rawQuery);
    }
    size_t position = lineEnd + 2;
    while (position < head->size()) {
        const size_t end = head->find("\r\n", position);
        if (end == std::string::npos || end == position)
            break;
        const std::string headerLine = head->substr(position, end - position);
        const size_t colon = headerLine.find(':');
        if (colon != std::string::npos)
            request.headers.emplace_back(trim(headerLine.substr(0, colon)),
                                         trim(headerLine.substr(colon + 1)));
        position = end + 2;
    }

    bool keepAlive = version == "HTTP/1.1";
    const std::string connectionHeader = request.header("Connection");
    if (equalsIgnoreCase(connectionHeader, "close"))
        keepAlive = false;
    else if (equalsIgnoreCase(connectionHeader, "keep-alive"))
        keepAlive = true;

    if (equalsIgnoreCase(request.header("Expect"), "100-continue"))
        sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");

    if (equalsIgnoreCase(request.header("Transfer-Encoding"), "chunked")) {
        while (true) {
            const auto sizeLine = connection.readLine();
            if (!sizeLine)
                return false;
            const size_t chunkSize = std::strtoul(sizeLine->c_str(), nullptr, 16);
            if (request.body.size() + chunkSize > limits_.maxBodyBytes) {
                writeError(fd, 413, "Payload too large");
                return false;
            }
            if (chunkSize == 0) {
                while (true) {
                    const auto trailer = connection.readLine();
                    if (!trailer)
                        return false;
                    if (trailer->empty())
                        break;
                }
                break;
            }
            const auto chunk = connection.readExactly(chunkSize + 2);
            if (!chunk)
                return false;
            request.body.append(*chunk, 0, chunkSize);
        }
    } else if (request.hasHeader("Content-Length")) {
        const std::string lengthText = request.header("Content-Length");
        char* end = nullptr;
        const unsigned long long length = std::strtoull(lengthText.c_str(), &end, 10);
        if (end == lengthText.c_str() || *end != '\0') {
            writeError(fd, 400, "Malformed Content-Length");
            return false;
        }
        if (length > limits_.maxBodyBytes) {
            // Read what the client sends so that it gets to see the refusal.
            if (length <= limits_.maxDiscardBytes &&
                connection.discard(static_cast<size_t>(length)))
                writeError(fd, 413, "Payload too large");
            return false;
        }
        const auto body = connection.readExactly(static_cast<size_t>(length));
        if (!body)
            return false;
        request.body = *body;
    }

    HttpResponse response;
    handler_(request, response);
    writeResponse(fd, response, request.method == "HEAD", keepAlive);
    return keepAlive && !stopping_;
}

} // namespace velmora::gateway
