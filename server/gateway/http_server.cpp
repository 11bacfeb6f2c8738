#include "http_server.h"

#include "work_pool.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <list>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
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

    // A connection that another one may ask to end: a kept-alive connection waiting for its next
    // request, whose place a new connection takes when its address or the server is full.
    class Reclaimable {
    public:
        virtual ~Reclaimable() = default;
        virtual void reclaim() = 0; // ends the connection on its own thread
    };
    struct Idle;
    using IdleList = std::list<Idle>;
    // A connection's place, kept by its session and changed under connectionsMutex only.
    struct Place {
        std::optional<IdleList::iterator> idle; // while it waits for its next request
        std::list<IdleList::iterator>::iterator ofAddress;
        bool given = false; // to a new connection, which took it over
    };
    struct Idle {
        std::weak_ptr<Reclaimable> connection;
        std::string address;
        Place* place;
    };
    struct Places {
        size_t held = 0;
        std::list<IdleList::iterator> idle; // the address's idle connections, oldest first
    };
    enum class Admission { Admitted, Refused, Dropped };

    void accept();
    // Counts a new connection from the address. When the address or the server is full, an idle
    // connection (the address's oldest, else the server's oldest) gives its place, and is named
    // in `reclaimed` to be ended; without one the connection is refused with an answer, or
    // dropped when too many are being refused already.
    Admission admit(const std::string& address, std::shared_ptr<Reclaimable>& reclaimed);
    void release(const std::string& address, Place& place);
    void releaseRefused();
    void becomeIdle(const std::shared_ptr<Reclaimable>& connection, const std::string& address,
                    Place& place);
    // The connection no longer waits for a request; true when its place was given away meanwhile.
    bool leaveIdle(Place& place);
    // The idle connection gives its place unless it is ending already: it is no longer counted,
    // and its session gives nothing back when it ends.
    std::shared_ptr<Reclaimable> take(IdleList::iterator entry);
    void forgetIdle(Place& place, Places& of);

    Handler handler;
    HttpLimits limits;
    // Declared before the sockets: sessions that end when the sockets' context goes give their
    // places back here.
    std::mutex connectionsMutex;
    size_t connections = 0;
    size_t refused = 0;
    std::unordered_map<std::string, Places> places;
    IdleList idle; // every idle connection, oldest first

    net::io_context io;
    tcp::acceptor acceptor;
    tcp protocol = tcp::v4(); // of the address listened on
    WorkPool pool;            // destroyed first: its workers finish before the sockets' context
};

namespace {

using Request = http::request<http::string_body>;

// A request parser that measures every header field before it is kept: longer fields, and heads
// whose fields add up to more than the limit, end the parse as a head beyond the limits (431).
// The fields are kept as the handlers see them, once, instead of in the parser's own storage
// (which would also throw on a name or value of 64 KiB or more).
class RequestParser : public http::request_parser<http::string_body> {
public:
    explicit RequestParser(const HttpLimits& limits)
        : limits_(limits) {
        header_limit(static_cast<uint32_t>(limits.maxTarget + limits.maxHeaderBytes));
    }

    HeaderList& fields() { return fields_; }

    // The value of the first field of that name, or empty.
    std::string_view field(std::string_view name) const {
        for (const auto& [key, value] : fields_) {
            if (equalsIgnoreCase(key, name))
                return value;
        }
        return {};
    }

private:
    void on_field_impl(http::field, beast::string_view nameText, beast::string_view value,
                       beast::error_code& error) override {
        const size_t size = nameText.size() + value.size();
        fieldBytes_ += size;
        if (size > limits_.maxFieldBytes || fieldBytes_ > limits_.maxHeaderBytes) {
            error = http::error::header_limit;
            return;
        }
        fields_.emplace_back(std::string(nameText.data(), nameText.size()),
                             std::string(value.data(), value.size()));
    }

    const HttpLimits& limits_;
    size_t fieldBytes_ = 0;
    HeaderList fields_;
};

std::chrono::seconds seconds(int count) {
    return std::chrono::seconds(count);
}

bool isHttpError(const beast::error_code& error) {
    return error.category() == http::make_error_code(http::error::bad_target).category();
}

// How long a caller refused for a full server or queue is asked to wait before it tries again.
constexpr const char* kRetryAfterSeconds = "2";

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
    // A 304 has no body, and its length would be that of the file the browser already holds.
    const bool hasBody = response.status >= 200 && response.status != 204 && response.status != 304;
    size_t size = 128 + reason.size() + (hasBody && !headOnly ? response.body.size() : 0);
    for (const auto& [name, value] : response.headers)
        size += name.size() + value.size() + 4;
    std::string out;
    out.reserve(size);
    out.append("HTTP/1.1 ").append(std::to_string(response.status)).append(" ");
    out.append(reason.data(), reason.size()).append("\r\n");
    for (const auto& [name, value] : response.headers)
        out.append(name).append(": ").append(value).append("\r\n");
    if (hasBody)
        out.append("Content-Length: ").append(std::to_string(response.body.size())).append("\r\n");
    if (!keepAlive)
        out.append("Connection: close\r\n");
    out.append("\r\n");
    if (hasBody && !headOnly)
        out.append(response.body);
    return out;
}

// The request as the handlers see it; false when a name or header is not UTF-8.
bool toHttpRequest(RequestParser& parser, const std::string& peer, HttpRequest& request) {
    request.headers = std::move(parser.fields());
    Request message = parser.release();
    request.method = std::string(message.method_string());
    const std::string_view target(message.target().data(), message.target().size());
    const size_t question = target.find('?');
    request.path = percentDecode(target.substr(0, question), false);
    if (question != std::string_view::npos) {
        request.rawQuery = std::string(target.substr(question + 1));
        request.query = parseQuery(request.rawQuery);
    }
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

class Session : public HttpServer::State::Reclaimable,
                public std::enable_shared_from_this<Session> {
public:
    // `peer` has been admitted by the server, or is beyond its limits (`refusing`): then its
    // request is answered 503. The session gives its place back when it ends.
    Session(tcp::socket socket, std::string peer, HttpServer::State& server, bool refusing)
        : stream_(std::move(socket))
        , socket_(stream_.socket().native_handle())
        , server_(server)
        , limits_(server.limits)
        , peer_(std::move(peer))
        , refusing_(refusing) {}

    ~Session() override {
        if (lent_)
            ::close(socket_);
        if (refusing_)
            server_.releaseRefused();
        else
            server_.release(peer_, place_);
    }

    void start() { waitForRequest(); }

    void reclaim() override {
        net::post(stream_.get_executor(), [self = shared_from_this()] { self->close(); });
    }

private:
    // A new connection must start its first request soon; a kept-alive one waits for the first
    // byte of its next request with the idle deadline. From then on the head has a deadline of
    // its own.
    void waitForRequest() {
        if (buffer_.size() > 0) {
            readHead();
            return;
        }
        // A kept-alive connection waits as idle: a new connection may take its place meanwhile.
        const bool kept = served_;
        if (kept)
            server_.becomeIdle(shared_from_this(), peer_, place_);
        stream_.expires_after(seconds(kept ? limits_.idleSeconds : limits_.firstByteSeconds));
        stream_.async_read_some(
            buffer_.prepare(16 * 1024),
            [self = shared_from_this(), kept](beast::error_code error, size_t read) {
                if ((kept && self->server_.leaveIdle(self->place_)) || error)
                    return self->close();
                self->buffer_.commit(read);
                self->readHead();
            });
    }

    void readHead() {
        parser_.emplace(limits_);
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
        const auto length = parser_->content_length();
        if (refusing_) {
            // Beyond the server's limits: the answer comes once the request is read, so that the
            // client sees it instead of a connection reset.
            if (length && *length <= limits_.maxBodyBytes &&
                !equalsIgnoreCase(parser_->field("Expect"), "100-continue"))
                return discardThenRefuse(*length, 503, "Service Unavailable");
            return refuse(503, "Service Unavailable");
        }
        if (parser_->get().target().size() > limits_.maxTarget)
            return refuse(414, "URI Too Long");
        if (length && *length > limits_.maxBodyBytes)
            return discardThenRefuse(*length, 413, "Payload too large");
        parser_->body_limit(limits_.maxBodyBytes);
        stream_.expires_after(seconds(limits_.bodySeconds));
        if (parser_->is_done())
            return dispatch();
        if (equalsIgnoreCase(parser_->field("Expect"), "100-continue")) {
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

    // Reads and drops the body of a refused request, so that the client gets to see the refusal.
    void discardThenRefuse(uint64_t length, int status, std::string_view message) {
        const size_t buffered = std::min<uint64_t>(buffer_.size(), length);
        buffer_.consume(buffered);
        remaining_ = length - buffered;
        refusal_ = {status, message};
        stream_.expires_after(seconds(limits_.bodySeconds));
        discardMore();
    }

    void discardMore() {
        if (remaining_ == 0)
            return refuse(refusal_.first, refusal_.second);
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
        if (!toHttpRequest(*parser_, peer_, *request))
            return refuse(400, "The request is not valid UTF-8");
        parser_.reset();
        served_ = true;
        stream_.expires_never(); // the database work has no read or write to wait for
        if (!lend())
            return close();
        const bool taken = server_.pool.trySubmit(
            [self = shared_from_this(), request, keepAlive] { self->work(request, keepAlive); });
        if (!taken && takeBack())
            refuse(503, "Service Unavailable");
    }

    // While a worker serves the connection, this thread no longer watches its socket, so that the
    // client's next request does not wake it as well. The session closes the socket if it ends
    // while lent.
    bool lend() {
        beast::error_code error;
        stream_.socket().release(error);
        lent_ = !error;
        return lent_;
    }

    // On the connection's own thread, when the worker is done with it; false when the socket
    // could not be watched again (it is closed then).
    bool takeBack() {
        beast::error_code error;
        stream_.socket().assign(server_.protocol, socket_, error);
        if (error)
            ::close(socket_);
        lent_ = false;
        return !error;
    }

    // On a worker: runs the handler and sends the reply. No other operation is pending on the
    // connection meanwhile, so the worker sends what the socket takes at once (usually all of
    // it) and, when the client sends its next request right away and no job waits for a worker,
    // serves that one too. Anything else is left to the connection's own thread. Whatever fails
    // here ends this connection only.
    void work(std::shared_ptr<HttpRequest> request, bool keepAlive) {
        try {
            serve(std::move(request), keepAlive);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "connection ended: %s\n", failure.what());
            net::post(stream_.get_executor(), [self = shared_from_this()] {
                if (self->takeBack())
                    self->close();
            });
        }
    }

    void serve(std::shared_ptr<HttpRequest> request, bool keepAlive) {
        while (true) {
            HttpResponse response;
            try {
                server_.handler(*request, response);
            } catch (const std::exception& failure) {
                std::fprintf(stderr, "unexpected: %s\n", failure.what());
                response = HttpResponse();
                response.json(500, errorJson(500, "Internal server error"));
            } catch (...) {
                std::fprintf(stderr, "unexpected: a failure without description\n");
                response = HttpResponse();
                response.json(500, errorJson(500, "Internal server error"));
            }
            const std::string logLine = std::move(response.logLine);
            std::string bytes =
                serialize(std::move(response), request->method == "HEAD", keepAlive);
            size_t sent = 0;
            const bool failed = !sendNow(bytes, sent);
            if (!logLine.empty())
                std::fputs(logLine.c_str(), stderr);
            if (failed || sent < bytes.size() || !keepAlive) {
                net::post(stream_.get_executor(),
                          [self = shared_from_this(), bytes = std::move(bytes), sent, failed,
                           keepAlive]() mutable {
                              if (!self->takeBack())
                                  return;
                              if (failed)
                                  return self->close();
                              self->writeRest(std::move(bytes), sent, keepAlive);
                          });
                return;
            }
            request = nextRequestAtOnce(keepAlive);
            if (!request) {
                net::post(stream_.get_executor(), [self = shared_from_this()] {
                    if (self->takeBack())
                        self->waitForRequest();
                });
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

    // The next request when it arrives whole within 20 ms, well-formed and within the limits,
    // unless a job comes that no idle worker is about to take; otherwise null, with any bytes read
    // kept for the connection's own thread. The wait is one poll of the socket and of the pool's
    // busy descriptor: slices of a millisecond cost every request a timer (some 15 us on a
    // virtual machine) and kept the worker from giving way at once.
    std::shared_ptr<HttpRequest> nextRequestAtOnce(bool& keepAlive) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        RequestParser parser(limits_);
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
            pollfd waiting[] = {{socket_, POLLIN, 0}, {server_.pool.busyDescriptor(), POLLIN, 0}};
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(waiting, 2, static_cast<int>(left.count())) <= 0 ||
                waiting[1].revents != 0 || waiting[0].revents == 0)
                return nullptr;
            const auto space = buffer_.prepare(16 * 1024);
            const ssize_t got = ::recv(socket_, space.data(), space.size(), MSG_DONTWAIT);
            if (got <= 0)
                return nullptr;
            buffer_.commit(static_cast<size_t>(got));
        }
        if (parser.get().target().size() > limits_.maxTarget || !parser.field("Expect").empty())
            return nullptr;
        auto request = std::make_shared<HttpRequest>();
        keepAlive = parser.keep_alive();
        if (!toHttpRequest(parser, peer_, *request))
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

    // Answers with an error and closes the connection. A caller refused for a full server or
    // queue is told when to try again.
    void refuse(int status, std::string_view message) {
        HttpResponse response;
        response.json(status, errorJson(status, message));
        if (status == 503)
            response.setHeader("Retry-After", kRetryAfterSeconds);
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
    const std::string peer_;
    const bool refusing_;
    HttpServer::State::Place place_;
    bool served_ = false; // a request of this connection has gone to a worker
    bool lent_ = false;   // to a worker: the socket thread does not watch the socket
    beast::flat_buffer buffer_;
    std::optional<RequestParser> parser_;
    std::string out_; // the part of a reply the socket did not take at once
    uint64_t remaining_ = 0;
    std::pair<int, std::string_view> refusal_{413, "Payload too large"};
};

} // namespace

HttpServer::State::Admission HttpServer::State::admit(const std::string& address,
                                                      std::shared_ptr<Reclaimable>& reclaimed) {
    std::lock_guard lock(connectionsMutex);
    Places& mine = places[address];
    if (mine.held >= limits.maxConnectionsPerAddress) {
        for (auto entry = mine.idle.begin(); entry != mine.idle.end() && !reclaimed;)
            reclaimed = take(*entry++);
    } else if (connections >= limits.maxConnections) {
        for (auto entry = idle.begin(); entry != idle.end() && !reclaimed;)
            reclaimed = take(entry++);
    }
    if (mine.held >= limits.maxConnectionsPerAddress || connections >= limits.maxConnections) {
        if (mine.held == 0 && mine.idle.empty())
            places.erase(address);
        if (refused >= limits.maxRefused)
            return Admission::Dropped;
        ++refused;
        return Admission::Refused;
    }
    ++connections;
    ++mine.held;
    return Admission::Admitted;
}

std::shared_ptr<HttpServer::State::Reclaimable> HttpServer::State::take(IdleList::iterator entry) {
    std::shared_ptr<Reclaimable> connection = entry->connection.lock();
    if (!connection)
        return nullptr;
    Place& place = *entry->place;
    Places& of = places.find(entry->address)->second;
    forgetIdle(place, of);
    place.given = true;
    --connections;
    --of.held;
    return connection;
}

void HttpServer::State::forgetIdle(Place& place, Places& of) {
    of.idle.erase(place.ofAddress);
    idle.erase(*place.idle);
    place.idle.reset();
}

void HttpServer::State::becomeIdle(const std::shared_ptr<Reclaimable>& connection,
                                   const std::string& address, Place& place) {
    std::lock_guard lock(connectionsMutex);
    if (place.given || place.idle)
        return;
    idle.push_back(Idle{connection, address, &place});
    place.idle = std::prev(idle.end());
    Places& of = places[address];
    of.idle.push_back(*place.idle);
    place.ofAddress = std::prev(of.idle.end());
}

bool HttpServer::State::leaveIdle(Place& place) {
    std::lock_guard lock(connectionsMutex);
    if (place.idle)
        forgetIdle(place, places[(*place.idle)->address]);
    return place.given;
}

void HttpServer::State::release(const std::string& address, Place& place) {
    std::lock_guard lock(connectionsMutex);
    const auto found = places.find(address);
    if (found == places.end())
        return;
    if (place.idle)
        forgetIdle(place, found->second);
    if (!place.given) {
        --connections;
        --found->second.held;
    }
    if (found->second.held == 0 && found->second.idle.empty())
        places.erase(found);
}

void HttpServer::State::releaseRefused() {
    std::lock_guard lock(connectionsMutex);
    --refused;
}

void HttpServer::State::accept() {
    acceptor.async_accept(
        net::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
            if (!error) {
                const auto remote = socket.remote_endpoint(error);
                std::string address = error ? std::string() : remote.address().to_string();
                std::shared_ptr<Reclaimable> reclaimed;
                const Admission admission = error ? Admission::Dropped : admit(address, reclaimed);
                if (reclaimed)
                    reclaimed->reclaim();
                if (admission != Admission::Dropped) {
                    socket.set_option(tcp::no_delay(true), error);
                    std::make_shared<Session>(std::move(socket), std::move(address), *this,
                                              admission == Admission::Refused)
                        ->start();
                } else {
                    beast::error_code ignored;
                    socket.close(ignored);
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
    state_->protocol = endpoint.protocol();
    acceptor.open(endpoint.protocol(), error);
    if (!error)
        acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(net::socket_base::max_listen_connections, error);
    return !error;
}

namespace {

// Runs the sockets' handlers until the server stops. A failure that escapes a handler (thrown
// inside the parser or the socket code, where no handler of ours can catch it) has already
// destroyed the operation and with it the only reference to its connection: that connection
// ends, every other one goes on.
void runSockets(net::io_context& io) {
    while (true) {
        try {
            io.run();
            return;
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "connection ended: %s\n", failure.what());
        } catch (...) {
            std::fprintf(stderr, "connection ended: a failure without description\n");
        }
    }
}

} // namespace

int HttpServer::port() const {
    beast::error_code error;
    const auto endpoint = state_->acceptor.local_endpoint(error);
    return error ? 0 : endpoint.port();
}

void HttpServer::run() {
    state_->accept();
    std::vector<std::thread> threads;
    for (size_t i = 1; i < state_->limits.ioThreads; ++i)
        threads.emplace_back([this] { runSockets(state_->io); });
    runSockets(state_->io);
    for (auto& thread : threads)
        thread.join();
}

void HttpServer::stop() {
    state_->pool.stop();
    state_->io.stop();
}

} // namespace velmora::gateway
