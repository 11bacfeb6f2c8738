#include "http_server.h"

#include "work_pool.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <optional>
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
using Response = http::response<http::string_body>;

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
        const bool taken = server_.pool.trySubmit([self = shared_from_this(), request, keepAlive] {
            auto response = std::make_shared<HttpResponse>();
            try {
                self->server_.handler(*request, *response);
            } catch (const std::exception& failure) {
                std::fprintf(stderr, "unexpected: %s\n", failure.what());
                response->json(500, errorJson(500, "Internal server error"));
            }
            const bool headOnly = request->method == "HEAD";
            net::post(self->stream_.get_executor(), [self, response, headOnly, keepAlive] {
                self->write(std::move(*response), headOnly, keepAlive);
            });
        });
        if (!taken)
            refuse(503, "Service Unavailable");
    }

    void write(HttpResponse&& response, bool headOnly, bool keepAlive) {
        for (const auto& [name, value] : response.headers) {
            if (hasControlCharacters(name) || hasControlCharacters(value)) {
                std::fprintf(stderr, "refused to send a header with control characters: %s\n",
                             name.c_str());
                response = HttpResponse();
                response.json(500, errorJson(500, "Internal server error"));
                break;
            }
        }
        response_ = Response();
        response_.version(11);
        response_.result(static_cast<unsigned>(response.status));
        for (auto& [name, value] : response.headers)
            response_.set(name, value);
        if (response.status >= 200 && response.status != 204) {
            response_.content_length(response.body.size());
            if (!headOnly)
                response_.body() = std::move(response.body);
        }
        response_.keep_alive(keepAlive);
        stream_.expires_after(seconds(limits_.writeSeconds));
        http::async_write(stream_, response_,
                          [self = shared_from_this(), keepAlive](beast::error_code error, size_t) {
                              if (error || !keepAlive)
                                  return self->close();
                              self->waitForRequest();
                          });
    }

    // Answers with an error and closes the connection.
    void refuse(int status, std::string_view message) {
        HttpResponse response;
        response.json(status, errorJson(status, message));
        write(std::move(response), false, false);
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    HttpServer::State& server_;
    const HttpLimits& limits_;
    std::string peer_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    Response response_;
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
