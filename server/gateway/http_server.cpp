#include "http_server.h"

#include "body_file.h"
#include "connection_table.h"
#include "refusals.h"
#include "work_pool.h"

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace velmora::gateway {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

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
// reply becomes a 500 instead. A reply that keeps the connection says for how long the client may
// send its next request on it (`keepAliveSeconds`); 0 closes the connection. A body kept in a file
// is left in `response.file` to be sent after these bytes (and taken out when nothing of it is).
std::string serialize(HttpResponse& response, bool headOnly, int keepAliveSeconds) {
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
    if (!hasBody)
        response.file.reset();
    const uint64_t length = response.file ? response.file->size() : response.body.size();
    if (headOnly)
        response.file.reset();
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
        out.append("Content-Length: ").append(std::to_string(length)).append("\r\n");
    if (keepAliveSeconds > 0)
        out.append("Keep-Alive: timeout=").append(std::to_string(keepAliveSeconds)).append("\r\n");
    else
        out.append("Connection: close\r\n");
    out.append("\r\n");
    if (hasBody && !headOnly && !response.file)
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

std::string busyAnswer() {
    HttpResponse response;
    response.json(503, errorJson(503, "Service Unavailable"));
    response.setHeader("Retry-After", kRetryAfterSeconds);
    return serialize(response, false, 0);
}

std::string timedOutAnswer() {
    HttpResponse response;
    response.json(408, errorJson(408, "Request Timeout"));
    return serialize(response, false, 0);
}

class Session;
using Clock = std::chrono::steady_clock;

} // namespace

struct HttpServer::State {
    State(Handler requestHandler, HttpLimits chosen)
        : handler(std::move(requestHandler))
        , limits(chosen)
        , table({chosen.maxConnections, chosen.maxConnectionsPerAddress})
        , refusals(busyAnswer(), timedOutAnswer(), chosen.maxRefused, seconds(chosen.toldSeconds),
                   std::chrono::milliseconds(chosen.refusalDelayMilliseconds))
        , io(static_cast<int>(chosen.ioThreads))
        , acceptor(net::make_strand(io))
        , stopTimer(acceptor.get_executor())
        , pool(chosen.workers, chosen.maxQueued, chosen.workersPerAddress) {}

    void accept();
    void admit(tcp::socket socket, std::string address);
    // On the acceptor's strand: no new connection is taken, and every open one is told before it
    // is closed. Connections that carry a request have stopSeconds to be answered; then the
    // sockets' threads end.
    void stop();
    void awaitSessions(Clock::time_point until);
    size_t openSessions();

    Handler handler;
    HttpLimits limits;
    // Declared before the sockets: connections that end when the sockets' context goes give their
    // places back here.
    ConnectionTable table;
    Refusals refusals;
    std::atomic<bool> stopping{false};
    std::mutex sessionsMutex;
    std::unordered_set<Session*> sessions; // open, to be told at a stop

    net::io_context io;
    tcp::acceptor acceptor;
    net::steady_timer stopTimer;
    tcp::endpoint peer;       // of the connection being accepted
    tcp protocol = tcp::v4(); // of the address listened on
    WorkPool pool;            // destroyed first: its workers finish before the sockets' context
};

namespace {

class Session : public ConnectionTable::Member, public std::enable_shared_from_this<Session> {
public:
    // The session takes a place in the server's table (`place`), or is refused at once. It gives
    // its place back when it ends.
    Session(tcp::socket socket, std::string peer, HttpServer::State& server)
        : stream_(std::move(socket))
        , socket_(stream_.socket().native_handle())
        , server_(server)
        , limits_(server.limits)
        , peer_(std::move(peer))
        , deadline_(stream_.get_executor()) {
        std::lock_guard lock(server_.sessionsMutex);
        server_.sessions.insert(this);
    }

    ~Session() override {
        if (stage_ == Stage::Lent)
            ::close(socket_);
        server_.table.release(place_);
        std::lock_guard lock(server_.sessionsMutex);
        server_.sessions.erase(this);
    }

    const std::string& peer() const { return peer_; }
    ConnectionTable::Place& place() { return place_; }

    void start() {
        net::post(stream_.get_executor(), [self = shared_from_this()] {
            if (self->stage_ != Stage::New)
                return;
            beast::error_code ignored;
            self->stream_.socket().set_option(tcp::no_delay(true), ignored);
            self->waitForRequest();
        });
    }

    // No place for it, before it is started.
    void turnAway() { handToRefusals(Refusals::Answer::AfterDelay); }

    void giveWay() override {
        net::post(stream_.get_executor(), [self = shared_from_this()] { self->leave(); });
    }

    // The server stops. A connection waiting for a request is told now as when its wait runs out,
    // and one whose request is arriving is answered 503; one being answered is told once its
    // answer is out, as it waits for its next request.
    void stop() {
        net::post(stream_.get_executor(), [self = shared_from_this()] {
            switch (self->stage_) {
            case Stage::New:
            case Stage::Arriving:
                return self->handToRefusals(Refusals::Answer::AtOnce);
            case Stage::Waiting:
                return self->stream_.cancel(); // its read ends, and tells it
            default:
                return;
            }
        });
    }

    bool asking() const override {
        int unread = 0;
        return ::ioctl(socket_, FIONREAD, &unread) == 0 && unread > 0;
    }

    // The client closed its connection or reset it: checked while the socket is lent, as a reply
    // is made elsewhere.
    bool clientGone() const {
        char byte = 0;
        const ssize_t got = ::recv(socket_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }

    // What a reply announces of how long its connection stays open for the next request.
    int keptFor(bool keepAlive) const { return keepAlive ? limits_.keepAliveSeconds : 0; }

private:
    // Where the connection is: admitted and not yet reading; waiting for the first byte of a
    // request (its first, or its next on a kept-alive connection); that wait ending because its
    // place went to another; its request arriving (head or body); its request in whole, with a
    // worker (the socket lent, so that this thread does not watch it) or answered by this thread;
    // ended (closed, or handed to the refusals: later completions do nothing).
    enum class Stage { New, Waiting, GivingWay, Arriving, Lent, Answering, Ended };

    // A new connection waits for the first byte of its first request, a kept-alive one for that
    // of its next, each with its own deadline. From then on the head has a deadline of its own.
    void waitForRequest() {
        if (buffer_.size() > 0) {
            // The next request came right behind the last one.
            if (!begin())
                return;
            readHead();
            return;
        }
        // Nothing came in time, or the server stops, unless a request is arriving: a new
        // connection is told to come back, as a caller without a place is; a kept-alive one that
        // its client should have left by now is told 408 (a browser sends again a request met by
        // it on a connection it had used).
        const bool kept = stage_ != Stage::New;
        const auto tell = kept ? Refusals::Answer::TimedOut : Refusals::Answer::AtOnce;
        if (server_.stopping)
            return asking() ? handToRefusals(Refusals::Answer::AtOnce) : handToRefusals(tell);
        // A kept-alive connection waits as idle: a new connection may take its place meanwhile.
        if (kept)
            server_.table.idle(place_);
        stage_ = Stage::Waiting;
        expireAt(Clock::now() + seconds(kept ? limits_.idleSeconds : limits_.firstByteSeconds));
        stream_.async_read_some(
            buffer_.prepare(16 * 1024),
            [self = shared_from_this(), tell](beast::error_code error, size_t read) {
                self->disarm();
                if (self->stage_ == Stage::Ended)
                    return;
                // Cancelled by its deadline, by its place going to another or by a stop.
                if (error && error != net::error::operation_aborted)
                    return self->close();
                self->buffer_.commit(read);
                // Told to give way meanwhile: what has come decides how.
                if (self->stage_ == Stage::GivingWay)
                    return self->giveUpQuietPlace();
                if (self->buffer_.size() == 0 && !self->asking())
                    return self->handToRefusals(tell);
                if (self->begin())
                    self->readHead();
            });
    }

    // The deadline of the read about to start. Past it the read ends (aborted), and the
    // connection is answered 408 before it is closed: the stream's own deadline would close the
    // socket bare while a request may be on its way.
    void expireAt(Clock::time_point when) {
        stream_.expires_never();
        const uint64_t armed = ++deadlineArmed_;
        deadline_.expires_at(when);
        deadline_.async_wait([self = shared_from_this(), armed](beast::error_code error) {
            if (error || self->stage_ == Stage::Ended || self->stage_ == Stage::GivingWay ||
                armed != self->deadlineArmed_)
                return;
            beast::error_code ignored;
            self->stream_.socket().cancel(ignored);
        });
    }

    void disarm() {
        ++deadlineArmed_;
        deadline_.cancel();
    }

    // A read of a request that ended because its deadline passed: while a request arrives,
    // nothing else cancels a read that goes on.
    static bool expired(const beast::error_code& error) {
        return error == net::error::operation_aborted;
    }

    // The first bytes of a request are here; false when the place was given away meanwhile, or
    // the server stops (the request is answered 503 then).
    bool begin() {
        stage_ = Stage::Arriving;
        if (!server_.stopping && server_.table.begun(place_))
            return true;
        handToRefusals(Refusals::Answer::AtOnce);
        return false;
    }

    // The request is in, or is about to be answered: the connection no longer gives way. False
    // when its place was given away meanwhile.
    bool settle() {
        if (!server_.table.busy(place_)) {
            leave();
            return false;
        }
        stage_ = Stage::Answering;
        return true;
    }

    void readHead() {
        parser_.emplace(limits_);
        parser_->body_limit(limits_.maxDiscardBytes); // the real limit is set once the head is in
        headStarted_ = Clock::now();
        headBytes_ = buffer_.size();
        parseHead();
    }

    // The head as it arrives, read as the parser's own reader does, with a deadline that may
    // shorten under pressure.
    void parseHead() {
        if (buffer_.size() > 0) {
            beast::error_code error;
            buffer_.consume(parser_->put(buffer_.data(), error));
            if (error != http::error::need_more)
                return onHead(error);
        }
        expireAt(headDeadline());
        stream_.async_read_some(buffer_.prepare(16 * 1024),
                                [self = shared_from_this()](beast::error_code error, size_t read) {
                                    if (self->stage_ == Stage::Ended)
                                        return;
                                    if (self->expired(error))
                                        return self->handToRefusals(Refusals::Answer::TimedOut);
                                    if (error)
                                        return self->onHead(error == net::error::eof
                                                                ? http::error::partial_message
                                                                : error);
                                    self->buffer_.commit(read);
                                    self->headBytes_ += read;
                                    self->parseHead();
                                });
    }

    // A head has some seconds from its first byte, and a body from the end of the head. While
    // three quarters of the server's places are taken, one that comes slower than a modest rate
    // once it has had its first seconds is cut off early: it holds a place that a caller who sends
    // at a phone's pace could use.
    Clock::time_point deadline(Clock::time_point started, size_t bytes, int wholeSeconds,
                               int graceSeconds, size_t bytesPerSecond) const {
        const auto whole = started + seconds(wholeSeconds);
        if (!server_.table.pressed())
            return whole;
        const auto atRate =
            started + seconds(graceSeconds) +
            std::chrono::milliseconds(bytes * 1000 / std::max<size_t>(bytesPerSecond, 1));
        return std::min(whole, atRate);
    }

    Clock::time_point headDeadline() const {
        return deadline(headStarted_, headBytes_, limits_.headSeconds, limits_.slowHeadGraceSeconds,
                        limits_.slowHeadBytesPerSecond);
    }

    Clock::time_point bodyDeadline() const {
        return deadline(bodyStarted_, bodyBytes_, limits_.bodySeconds, limits_.slowBodyGraceSeconds,
                        limits_.slowBodyBytesPerSecond);
    }

    void onHead(beast::error_code error) {
        // The head is over, one way or another: the connection does not give way while it is
        // answered, or until its body begins to be read.
        if (!settle())
            return;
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
        if (parser_->get().target().size() > limits_.maxTarget)
            return refuse(414, "URI Too Long");
        if (length && *length > limits_.maxBodyBytes)
            return discardThenRefuse(*length, 413, "Payload too large");
        parser_->body_limit(limits_.maxBodyBytes);
        bodyStarted_ = Clock::now();
        bodyBytes_ = 0;
        expireAt(bodyDeadline());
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

    // While its body arrives, the connection may give way again (it is answered then), and a body
    // that comes too slowly under pressure is cut off as a slow head is.
    void readBody() {
        if (begin())
            readMoreBody();
    }

    void readMoreBody() {
        expireAt(bodyDeadline());
        http::async_read_some(stream_, buffer_, *parser_,
                              [self = shared_from_this()](beast::error_code error, size_t read) {
                                  if (self->stage_ == Stage::Ended)
                                      return;
                                  if (self->expired(error))
                                      return self->handToRefusals(Refusals::Answer::TimedOut);
                                  self->bodyBytes_ += read;
                                  if (!error && !self->parser_->is_done())
                                      return self->readMoreBody();
                                  if (!self->settle())
                                      return;
                                  if (error == http::error::body_limit)
                                      return self->refuse(413, "Payload too large");
                                  if (error)
                                      return isHttpError(error) &&
                                                     error != http::error::partial_message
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
        bodyStarted_ = Clock::now();
        bodyBytes_ = buffered;
        if (begin())
            discardMore();
    }

    void discardMore() {
        if (remaining_ == 0) {
            if (settle())
                refuse(refusal_.first, refusal_.second);
            return;
        }
        expireAt(bodyDeadline());
        stream_.async_read_some(buffer_.prepare(64 * 1024),
                                [self = shared_from_this()](beast::error_code error, size_t read) {
                                    if (self->stage_ == Stage::Ended)
                                        return;
                                    if (self->expired(error))
                                        return self->handToRefusals(Refusals::Answer::TimedOut);
                                    if (error)
                                        return self->close();
                                    self->bodyBytes_ += read;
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
        disarm(); // the database work has no read or write to wait for
        if (!lend())
            return close();
        // Queued behind the address's earlier requests only. One that a full queue later drops,
        // for another address's, is answered as if it had found the queue full.
        const bool taken = server_.pool.trySubmit(
            peer_,
            [self = shared_from_this(), request, keepAlive] { self->work(request, keepAlive); },
            [self = shared_from_this()] {
                net::post(self->stream_.get_executor(), [self] {
                    if (self->takeBack())
                        self->refuse(503, "Service Unavailable");
                });
            });
        if (!taken && takeBack())
            refuse(503, "Service Unavailable");
    }

    // While a worker serves the connection, this thread no longer watches its socket, so that the
    // client's next request does not wake it as well. The session closes the socket if it ends
    // while lent.
    bool lend() {
        beast::error_code error;
        stream_.socket().release(error);
        if (!error)
            stage_ = Stage::Lent;
        return !error;
    }

    // On the connection's own thread, when the worker is done with it; false when the socket
    // could not be watched again (it is closed then).
    bool takeBack() {
        beast::error_code error;
        stream_.socket().assign(server_.protocol, socket_, error);
        if (error)
            ::close(socket_);
        stage_ = error ? Stage::Ended : Stage::Answering;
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
            if (response.later)
                return replyLater(std::move(response), request->method == "HEAD", keepAlive);
            const std::string logLine = std::move(response.logLine);
            std::string bytes = serialize(response, request->method == "HEAD", keptFor(keepAlive));
            if (response.file) {
                // Read from its file as the client takes it, by the connection's own thread.
                net::post(stream_.get_executor(),
                          [self = shared_from_this(), bytes = std::move(bytes),
                           file = std::move(response.file), keepAlive]() mutable {
                              if (self->takeBack())
                                  self->writeRest(std::move(bytes), 0, keepAlive, std::move(file));
                          });
                if (!logLine.empty())
                    std::fputs(logLine.c_str(), stderr);
                return;
            }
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

    // The reply is made on another thread: the worker moves on, and the connection, still lent,
    // waits for it; its own thread then writes it.
    void replyLater(HttpResponse response, bool headOnly, bool keepAlive) {
        const auto later = std::move(response.later);
        LateReply reply(
            std::move(response),
            [self = shared_from_this(), headOnly, keepAlive](HttpResponse done) {
                const std::string logLine = std::move(done.logLine);
                std::string bytes = serialize(done, headOnly, self->keptFor(keepAlive));
                net::post(self->stream_.get_executor(), [self, keepAlive, bytes = std::move(bytes),
                                                         file = std::move(done.file)]() mutable {
                    if (self->takeBack())
                        self->writeRest(std::move(bytes), 0, keepAlive, std::move(file));
                });
                if (!logLine.empty())
                    std::fputs(logLine.c_str(), stderr);
            },
            [self = shared_from_this()] { return self->clientGone(); });
        try {
            later(std::move(reply));
        } catch (const std::exception& failure) {
            // The reply, dropped unsent, has answered 503.
            std::fprintf(stderr, "unexpected: %s\n", failure.what());
        } catch (...) {
            std::fprintf(stderr, "unexpected: a failure without description\n");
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
    // virtual machine) and kept the worker from giving way at once. Meanwhile the worker does not
    // count as one of its address's, and it serves the request only if it may still start one
    // for the address: otherwise the request waits its turn in the queue like any other.
    std::shared_ptr<HttpRequest> nextRequestAtOnce(bool& keepAlive) {
        server_.pool.setAside();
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
        if (parser.get().target().size() > limits_.maxTarget || !parser.field("Expect").empty() ||
            !server_.pool.resume())
            return nullptr;
        auto request = std::make_shared<HttpRequest>();
        keepAlive = parser.keep_alive();
        if (!toHttpRequest(parser, peer_, *request))
            return nullptr; // bytes kept: the connection's thread refuses it
        buffer_.consume(used);
        return request;
    }

    // The reply from `from` on, then its file a piece at a time, within one deadline.
    void writeRest(std::string bytes, size_t from, bool keepAlive,
                   std::shared_ptr<const BodyFile> file = nullptr) {
        disarm();
        out_ = std::move(bytes);
        outFrom_ = from;
        file_ = std::move(file);
        fileSent_ = 0;
        stream_.expires_after(seconds(limits_.writeSeconds));
        writeOut(keepAlive);
    }

    void writeOut(bool keepAlive) {
        if (outFrom_ == out_.size()) {
            if (!file_ || fileSent_ == file_->size())
                return afterReply(keepAlive);
            constexpr size_t kPiece = 32 * 1024;
            if (!file_->read(fileSent_, kPiece, out_))
                return close();
            fileSent_ += out_.size();
            outFrom_ = 0;
        }
        net::async_write(stream_, net::buffer(out_.data() + outFrom_, out_.size() - outFrom_),
                         [self = shared_from_this(), keepAlive](beast::error_code error, size_t) {
                             if (error)
                                 return self->close();
                             self->outFrom_ = self->out_.size();
                             self->writeOut(keepAlive);
                         });
    }

    void afterReply(bool keepAlive) {
        out_ = std::string();
        file_.reset();
        if (!keepAlive)
            return close();
        waitForRequest();
    }

    // Answers with an error and closes the connection. A caller refused for a full queue is told
    // when to try again.
    void refuse(int status, std::string_view message) {
        HttpResponse response;
        response.json(status, errorJson(status, message));
        if (status == 503)
            response.setHeader("Retry-After", kRetryAfterSeconds);
        writeRest(serialize(response, false, 0), 0, false);
    }

    void close() {
        stage_ = Stage::Ended;
        disarm();
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.close();
    }

    // Its place went to another connection. One whose request is arriving is answered 503. One
    // that waits for its first or next request is first asked whether bytes have come meanwhile:
    // its pending read ends, and what it brought decides (giveUpQuietPlace).
    void leave() {
        switch (stage_) {
        case Stage::New:
            return giveUpQuietPlace();
        case Stage::Waiting:
            stage_ = Stage::GivingWay;
            return stream_.cancel();
        case Stage::Arriving:
            return handToRefusals(Refusals::Answer::AtOnce);
        default:
            return;
        }
    }

    // A request that has come (in part) is answered 503 at once. Without one, the connection is
    // told 503 after the refusals' delay: its request may be on its way.
    void giveUpQuietPlace() {
        handToRefusals(buffer_.size() > 0 || asking() ? Refusals::Answer::AtOnce
                                                      : Refusals::Answer::AfterDelay);
    }

    void handToRefusals(Refusals::Answer answer) {
        stage_ = Stage::Ended;
        disarm();
        stream_.expires_never();
        server_.refusals.refuse(stream_.release_socket(), answer); // ends any pending operation
    }

    beast::tcp_stream stream_;
    const int socket_; // for the worker's send: never closed by another while the session lives
    HttpServer::State& server_;
    const HttpLimits& limits_;
    const std::string peer_;
    ConnectionTable::Place place_;
    Stage stage_ = Stage::New;
    net::steady_timer deadline_; // of the read in progress
    uint64_t deadlineArmed_ = 0; // deadlines set so far: one set before the last has no effect
    beast::flat_buffer buffer_;
    std::optional<RequestParser> parser_;
    std::string out_; // the part of a reply the socket did not take at once, or a piece of its file
    size_t outFrom_ = 0;                   // of out_, sent
    std::shared_ptr<const BodyFile> file_; // the reply's body, read as it is sent
    uint64_t fileSent_ = 0;                // bytes of it read
    uint64_t remaining_ = 0;
    std::pair<int, std::string_view> refusal_{413, "Payload too large"};
    Clock::time_point headStarted_;
    size_t headBytes_ = 0; // of the head so far, from its first byte
    Clock::time_point bodyStarted_;
    size_t bodyBytes_ = 0; // of the body so far
};

} // namespace

void HttpServer::State::admit(tcp::socket socket, std::string address) {
    auto session = std::make_shared<Session>(std::move(socket), std::move(address), *this);
    std::shared_ptr<ConnectionTable::Member> evicted;
    if (table.admit(session->peer(), session, session->place(), evicted))
        session->start();
    else
        session->turnAway();
    if (evicted)
        evicted->giveWay();
}

void HttpServer::State::stop() {
    if (stopping.exchange(true))
        return;
    beast::error_code ignored;
    acceptor.close(ignored);
    refusals.stop();
    std::vector<std::shared_ptr<Session>> open;
    {
        std::lock_guard lock(sessionsMutex);
        for (Session* session : sessions) {
            // Null for one that is ending: it tells its client or is closed already.
            if (auto held = session->weak_from_this().lock())
                open.push_back(std::move(held));
        }
    }
    for (const auto& session : open)
        session->stop();
    // The requests still waiting for a worker are answered 503; those with one are answered.
    pool.stop();
    awaitSessions(Clock::now() + seconds(limits.stopSeconds));
}

// Once every connection has ended, the sockets' threads end by themselves when the refusals are
// done; past the deadline they are stopped.
void HttpServer::State::awaitSessions(Clock::time_point until) {
    stopTimer.expires_after(std::chrono::milliseconds(20));
    stopTimer.async_wait([this, until](beast::error_code error) {
        if (error || openSessions() == 0)
            return;
        if (Clock::now() >= until)
            return io.stop();
        awaitSessions(until);
    });
}

size_t HttpServer::State::openSessions() {
    std::lock_guard lock(sessionsMutex);
    return sessions.size();
}

void HttpServer::State::accept() {
    acceptor.async_accept(net::make_strand(io), peer,
                          [this](beast::error_code error, tcp::socket socket) {
                              if (!error)
                                  admit(std::move(socket), peer.address().to_string());
                              if (acceptor.is_open())
                                  accept();
                          });
}

HttpServer::HttpServer(Handler handler, HttpLimits limits)
    : state_(std::make_unique<State>(std::move(handler), limits)) {}

HttpServer::~HttpServer() {
    state_->pool.stop();
    state_->io.stop();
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
    net::post(state_->acceptor.get_executor(), [state = state_.get()] { state->stop(); });
}

} // namespace velmora::gateway
