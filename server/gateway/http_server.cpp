#include "http_server.h"

#include "work_pool.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace velmora::gateway {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

struct HttpServer::State {
    State(Handler requestHandler, HttpLimits chosen)
        : handler(std::move(requestHandler))
        , limits(chosen)
        , io(static_cast<int>(chosen.ioThreads))
        , acceptor(io)
        , pool(chosen.workers, chosen.maxQueued) {}

    void accept();

    Handler handler;
    HttpLimits limits;
    net::io_context io;
    tcp::acceptor acceptor;
    WorkPool pool;
    std::atomic<size_t> connections{0};
};

namespace {

using Request = http::request<http::string_body>;

std::chrono::seconds seconds(int count) {
    return std::chrono::seconds(count);
}

bool isHttpError(const beast::error_code& error) {
    return error.category() == http::make_error_code(http::error::bad_target).category();
}

std::string errorJson(int status, std::string_view message) {
    return R"({"code":)" + std::to_string(status) + R"(,"message":")" + std::string(message) +
           "\"}";
}

// The reply as bytes on the wire. A header value with a control character is never written: the
// reply becomes a 500 instead.
std::string serialize(HttpResponse response, bool headOnly, bool keepAlive) {
    for (const auto& [name, value] : response.headers) {
        if (hasControlCharacters(name) || hasControlCharacters(value)) {
            std::fprintf(stderr, "refused to send a header with control characters: %s\n",
                         name.c_str());
            response = HttpResponse();
            response.json(500, errorJson(500, "Internal server error"));
            break;
        }
    }
    const auto reason =
        http::obsolete_reason(http::int_to_status(static_cast<unsigned>(response.status)));
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                      std::string(reason.data(), reason.size()) + "\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    const bool hasBody = response.status >= 200 && response.status != 204;
    if (hasBody)
        out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    if (!keepAlive)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (hasBody && !headOnly)
        out += response.body;
    return out;
}

// The request as the handlers see it; false when a name or header is not UTF-8.
bool toHttpRequest(Request&& message, const std::string& peer, HttpRequest& request) {
    request.method = std::string(message.method_string());
    const std::string_view target(message.target().data(), message.target().size());
    const size_t question = target.find('?');
    request.path = percentDecode(target.substr(0, question), false);
    if (question != std::string_view::npos) {
        request.rawQuery = std::string(target.substr(question + 1));
        request.query = parseQuery(request.rawQuery);
    }
    for (const auto& field : message)
        request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    request.body = std::move(message.body());
    request.remoteAddress = peer;
    if (!isValidUtf8(request.path))
        return false;
    for (const auto& [key, value] : request.query) {
        if (!isValidUtf8(key) || !isValidUtf8(value))
            return false;
    }
    for (const auto& [name, value] : request.headers) {
        if (!isValidUtf8(value))
            return false;
    }
    return true;
}

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, HttpServer::State& server)
        : stream_(std::move(socket))
        , socket_(stream_.socket().native_handle())
        , server_(server)
        , limits_(server.limits) {
        beast::error_code error;
        const auto remote = stream_.socket().remote_endpoint(error);
        if (!error)
            peer_ = remote.address().to_string();
    }

    ~Session() { --server_.connections; }

    void start() { waitForRequest(); }

private:
    // A kept-alive connection waits for the first byte of its next request with the idle
    // deadline; from then on the head has a deadline of its own.
    void waitForRequest() {
        if (buffer_.size() > 0) {
            readHead();
            return;
        }
        stream_.expires_after(seconds(limits_.idleSeconds));
        stream_.async_read_some(buffer_.prepare(16 * 1024),
                                [self = shared_from_this()](beast::error_code error, size_t read) {
                                    if (error)
                                        return self->close();
                                    self->buffer_.commit(read);
                                    self->readHead();
                                });
    }

    void readHead() {
        parser_.emplace();
        parser_->header_limit(static_cast<uint32_t>(limits_.maxTarget + limits_.maxHeaderBytes));
        parser_->body_limit(limits_.maxDiscardBytes); // the real limit is set once the head is in
        stream_.expires_after(seconds(limits_.headSeconds));
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code error, size_t) { self->onHead(error); });
    }

    void onHead(beast::error_code error) {
        if (error == http::error::header_limit)
            return refuse(431, "Request Header Fields Too Large");
        if (error == http::error::body_limit)
            return close(); // announces more than is ever read: cut off
        if (error)
            return isHttpError(error) && error != http::error::end_of_stream &&
                           error != http::error::partial_message
                       ? refuse(400, "Malformed request")
                       : close();
        if (parser_->get().target().size() > limits_.maxTarget)
            return refuse(414, "URI Too Long");
        const auto length = parser_->content_length();
        if (length && *length > limits_.maxBodyBytes)
            return discardThenRefuse(*length);
        parser_->body_limit(limits_.maxBodyBytes);
        stream_.expires_after(seconds(limits_.bodySeconds));
        if (parser_->is_done())
            return dispatch();
        if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
            auto interim =
                std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            http::async_write(
                stream_, *interim,
                [self = shared_from_this(), interim](beast::error_code failed, size_t) {
                    if (failed)
                        return self->close();
                    self->readBody();
                });
            return;
        }
        readBody();
    }

    void readBody() {
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code error, size_t) {
                             if (error == http::error::body_limit)
                                 return self->refuse(413, "Payload too large");
                             if (error)
                                 return isHttpError(error) && error != http::error::partial_message
                                            ? self->refuse(400, "Malformed request body")
                                            : self->close();
                             self->dispatch();
                         });
    }

    // Reads and drops a body that is too large, so that the client gets to see the refusal.
    void discardThenRefuse(uint64_t length) {
        const size_t buffered = std::min<uint64_t>(buffer_.size(), length);
        buffer_.consume(buffered);
        remaining_ = length - buffered;
        stream_.expires_after(seconds(limits_.bodySeconds));
        discardMore();
    }

    void discardMore() {
        if (remaining_ == 0)
            return refuse(413, "Payload too large");
        stream_.async_read_some(buffer_.prepare(64 * 1024),
                                [self = shared_from_this()](beast::error_code error, size_t read) {
                                    if (error)
                                        return self->close();
                                    self->remaining_ -= std::min<uint64_t>(read, self->remaining_);
                                    self->discardMore();
                                });
    }

    void dispatch() {
        const bool keepAlive = parser_->keep_alive();
        auto request = std::make_shared<HttpRequest>();
        if (!toHttpRequest(parser_->release(), peer_, *request))
            return refuse(400, "The request is not valid UTF-8");
        parser_.reset();
        stream_.expires_never(); // the database work has no read or write to wait for
        const bool taken = server_.pool.trySubmit(
            [self = shared_from_this(), request, keepAlive] { self->work(request, keepAlive); });
        if (!taken)
            refuse(503, "Service Unavailable");
    }

    // On a worker: runs the handler and sends the reply. No other operation is pending on the
    // connection meanwhile, so the worker sends what the socket takes at once (usually all of
    // it) and, when the client sends its next request right away and no other work waits, serves
    // that one too. Anything else is left to the connection's own thread.
    void work(std::shared_ptr<HttpRequest> request, bool keepAlive) {
        while (true) {
            HttpResponse response;
            try {
                server_.handler(*request, response);
            } catch (const std::exception& failure) {
                std::fprintf(stderr, "unexpected: %s\n", failure.what());
                response = HttpResponse();
                response.json(500, errorJson(500, "Internal server error"));
            }
            std::string bytes =
                serialize(std::move(response), request->method == "HEAD", keepAlive);
            size_t sent = 0;
            const bool failed = !sendNow(bytes, sent);
            if (failed || sent < bytes.size() || !keepAlive) {
                net::post(stream_.get_executor(),
                          [self = shared_from_this(), bytes = std::move(bytes), sent, failed,
                           keepAlive]() mutable {
                              if (failed)
                                  return self->close();
                              self->writeRest(std::move(bytes), sent, keepAlive);
                          });
                return;
            }
            request = nextRequestAtOnce(keepAlive);
            if (!request) {
                net::post(stream_.get_executor(),
                          [self = shared_from_this()] { self->waitForRequest(); });
                return;
            }
        }
    }

    // False when the connection failed; `sent` tells how much the socket took without waiting.
    bool sendNow(const std::string& bytes, size_t& sent) {
        while (sent < bytes.size()) {
            const ssize_t written = ::send(socket_, bytes.data() + sent, bytes.size() - sent,
                                           MSG_DONTWAIT | MSG_NOSIGNAL);
            if (written > 0)
                sent += static_cast<size_t>(written);
            else if (written < 0 && errno == EINTR)
                continue;
            else
                return written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
        return true;
    }

    // The next request when it arrives whole within a moment (while no other work waits),
    // well-formed and within the limits; otherwise null, with any bytes read kept for the
    // connection's own thread.
    std::shared_ptr<HttpRequest> nextRequestAtOnce(bool& keepAlive) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        http::request_parser<http::string_body> parser;
        parser.header_limit(static_cast<uint32_t>(limits_.maxTarget + limits_.maxHeaderBytes));
        parser.body_limit(limits_.maxBodyBytes);
        parser.eager(true);
        size_t used = 0;
        while (true) {
            while (!parser.is_done() && used < buffer_.size()) {
                const auto data = buffer_.data();
                beast::error_code error;
                const size_t step = parser.put(
                    net::buffer(static_cast<const char*>(data.data()) + used, data.size() - used),
                    error);
                used += step;
                if (error == http::error::need_more)
                    break;
                if (error || step == 0)
                    return nullptr;
            }
            if (parser.is_done())
                break;
            // Waits in short slices, so that work queued meanwhile is not held up.
            pollfd waiting{socket_, POLLIN, 0};
            int ready = 0;
            while (ready == 0) {
                if (server_.pool.queued() > 0 || std::chrono::steady_clock::now() >= deadline)
                    return nullptr;
                ready = ::poll(&waiting, 1, 1);
            }
            if (ready < 0)
                return nullptr;
            const auto space = buffer_.prepare(16 * 1024);
            const ssize_t got = ::recv(socket_, space.data(), space.size(), MSG_DONTWAIT);
            if (got <= 0)
                return nullptr;
            buffer_.commit(static_cast<size_t>(got));
        }
        if (parser.get().target().size() > limits_.maxTarget ||
            parser.get().count(http::field::expect) > 0)
            return nullptr;
        auto request = std::make_shared<HttpRequest>();
        keepAlive = parser.keep_alive();
        if (!toHttpRequest(parser.release(), peer_, *request))
            return nullptr; // bytes kept: the connection's thread refuses it
        buffer_.consume(used);
        return request;
    }

    void writeRest(std::string bytes, size_t from, bool keepAlive) {
        if (from == bytes.size())
            return afterReply(keepAlive);
        out_ = std::move(bytes);
        stream_.expires_after(seconds(limits_.writeSeconds));
        net::async_write(stream_, net::buffer(out_.data() + from, out_.size() - from),
                         [self = shared_from_this(), keepAlive](beast::error_code error, size_t) {
                             if (error)
                                 return self->close();
                             self->afterReply(keepAlive);
                         });
    }

    void afterReply(bool keepAlive) {
        out_.clear();
        if (!keepAlive)
            return close();
        waitForRequest();
    }

    // Answers with an error and closes the connection.
    void refuse(int status, std::string_view message) {
        HttpResponse response;
        response.json(status, errorJson(status, message));
        writeRest(serialize(std::move(response), false, false), 0, false);
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    const int socket_; // for the worker's send: never closed while the session lives
    HttpServer::State& server_;
    const HttpLimits& limits_;
    std::string peer_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string out_; // the part of a reply the socket did not take at once
    uint64_t remaining_ = 0;
};

} // namespace

void HttpServer::State::accept() {
    acceptor.async_accept(net::make_strand(io),
                          [this](beast::error_code error, tcp::socket socket) {
                              if (!error) {
                                  if (connections.load() >= limits.maxConnections) {
                                      beast::error_code ignored;
                                      socket.close(ignored);
                                  } else {
                                      ++connections;
                                      socket.set_option(tcp::no_delay(true), error);
                                      std::make_shared<Session>(std::move(socket), *this)->start();
                                  }
                              }
                              if (acceptor.is_open())
                                  accept();
                          });
}

HttpServer::HttpServer(Handler handler, HttpLimits limits)
    : state_(std::make_unique<State>(std::move(handler), limits)) {}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::listen(const std::string& host, int port) {
    beast::error_code error;
    const auto address = net::ip::make_address(host, error);
    if (error)
        return false;
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& acceptor = state_->acceptor;
    acceptor.open(endpoint.protocol(), error);
    if (!error)
        acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(net::socket_base::max_listen_connections, error);
    return !error;
}

void HttpServer::run() {
    state_->accept();
    std::vector<std::thread> threads;
    for (size_t i = 1; i < state_->limits.ioThreads; ++i)
        threads.emplace_back([this] { state_->io.run(); });
    state_->io.run();
    for (auto& thread : threads)
        thread.join();
}

void HttpServer::stop() {
    state_->pool.stop();
    state_->io.stop();
}

} // namespace velmora::gateway
