#include "tests/support/forwarding_proxy.h"

#include "platform/backend/client_options.h"
#include "platform/http/http_request.h"
#include "tests/support/test_backend.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>

namespace velmora::test {

namespace {

// Headers that belong to one hop of the connection, not to the request or answer.
bool belongsToHop(const QByteArray& lowerCaseName) {
    static const QSet<QByteArray> names{"host",           "content-length",    "connection",
                                        "keep-alive",     "transfer-encoding", "content-encoding",
                                        "accept-encoding"};
    return names.contains(lowerCaseName);
}

// Sends the request to the backend and hands its answer (none when it could not be had) to done.
// Started and left to run: the server's handler returns at once, and the answer goes back to the
// client when the backend's comes.
QCoro::Task<void> sendThen(http::HttpRequest request,
                           std::function<void(const std::optional<http::HttpResponse>&)> done) {
    std::optional<http::HttpResponse> answer;
    try {
        answer = co_await http::send(request);
    } catch (const std::exception&) {
        answer.reset();
    }
    done(answer);
}

} // namespace

ForwardingProxy::ForwardingProxy() {
    m_clock.start();
    m_server.setLaterHandler(
        [this](const RecordedRequest& request, LocalHttpServer::Respond respond) {
            forward(request, std::move(respond));
        });
}

void ForwardingProxy::record(Trip trip) {
    m_trips.append(std::move(trip));
    ++m_answered;
}

void ForwardingProxy::forward(const RecordedRequest& request, LocalHttpServer::Respond respond) {
    const qint64 came = m_clock.elapsed();
    if (m_instead) {
        if (std::optional<FakeReply> reply = m_instead(request)) {
            record({request.target, came, m_clock.elapsed()});
            respond(*reply);
            return;
        }
    }
    http::HttpRequest sent{QUrl::fromEncoded(TestBackend::get().url.toUtf8() + request.target),
                           std::chrono::seconds(20)};
    sent.method = request.method;
    sent.body = request.body;
    sent.followRedirects = false;
    // As much as the application's own client takes: the network does not cut long answers.
    sent.maxBodyBytes = backend::ClientOptions().maxResponseBytes;
    for (auto header = request.headers.cbegin(); header != request.headers.cend(); ++header) {
        if (!belongsToHop(header.key()))
            sent.addHeader(header.key(), header.value());
    }
    // The proxy may be gone, with its server, before the backend answers.
    sendThen(std::move(sent),
             [this, proxy = QPointer<LocalHttpServer>(&m_server), request, came,
              respond = std::move(respond)](const std::optional<http::HttpResponse>& answer) {
                 if (proxy)
                     respond(answered(request, came, answer));
             });
}

FakeReply ForwardingProxy::answered(const RecordedRequest& request, qint64 came,
                                    const std::optional<http::HttpResponse>& answer) {
    if (!answer) {
        record({request.target, came, m_clock.elapsed()});
        return FakeReply{502, "{}"};
    }
    if (m_lose && m_lose(request)) {
        record({request.target, came, m_clock.elapsed()});
        return FakeReply::truncated();
    }
    if (m_replace && m_replace(request)) {
        record({request.target, came, m_clock.elapsed()});
        return FakeReply{200, m_replacement};
    }
    FakeReply reply{answer->status, answer->body, {}};
    if (m_delay && m_delay(request))
        reply.delayMs = m_delayMs;
    for (auto header = answer->headers.cbegin(); header != answer->headers.cend(); ++header) {
        if (!belongsToHop(header.key()))
            reply.headers.append({header.key(), header.value()});
    }
    record({request.target, came, m_clock.elapsed() + reply.delayMs});
    return reply;
}

} // namespace velmora::test
