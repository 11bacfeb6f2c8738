#pragma once

#include "platform/http/http_request.h"
#include "tests/support/local_http_server.h"

#include <QElapsedTimer>
#include <QList>
#include <QUrl>
#include <functional>
#include <optional>

namespace velmora::test {

// The network between the application and the test backend, as a local address that forwards
// every request to the backend and hands its answer back. It can lose answers: a request that
// the chosen rule picks is carried out by the backend, but its answer breaks off on the way back,
// as when a connection drops at the wrong moment.
class ForwardingProxy {
public:
    using Rule = std::function<bool(const RecordedRequest&)>;
    using Answer = std::function<std::optional<FakeReply>(const RecordedRequest&)>;

    ForwardingProxy();
    QUrl url() const { return m_server.url(); }
    // Loses the answer of every request the rule picks from now on.
    void loseAnswers(Rule rule) { m_lose = std::move(rule); }
    // Answers every request the rule picks from now on with body (status 200, JSON) in place of
    // the backend's answer, as a backend that answers in another form would.
    void replaceAnswers(Rule rule, QByteArray body) {
        m_replace = std::move(rule);
        m_replacement = std::move(body);
    }
    // Hands back the answer of every request the rule picks from now on delayMs late, so that
    // answers to later requests overtake it.
    void delayAnswers(Rule rule, int delayMs) {
        m_delay = std::move(rule);
        m_delayMs = delayMs;
    }
    // Answers every request for which answer gives a reply with that reply, without the backend
    // seeing it, from now on; an empty answer forwards everything again.
    void answerInstead(Answer answer) { m_instead = std::move(answer); }
    const QList<RecordedRequest>& requests() const { return m_server.requests(); }

    // When a request came and when its answer left, in milliseconds since the proxy was made.
    struct Trip {
        QByteArray target;
        qint64 cameMs = 0;
        qint64 answeredMs = 0;
    };
    const QList<Trip>& trips() const { return m_trips; }
    // Requests whose answer has not been decided yet (forgotten trips count as answered).
    qsizetype unanswered() const { return m_server.requests().size() - m_answered; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    void forgetTrips() { m_trips.clear(); }

private:
    void forward(const RecordedRequest& request, LocalHttpServer::Respond respond);
    FakeReply answered(const RecordedRequest& request, qint64 came,
                       const std::optional<http::HttpResponse>& answer);
    void record(Trip trip);

    LocalHttpServer m_server;
    QElapsedTimer m_clock;
    QList<Trip> m_trips;
    qsizetype m_answered = 0;
    Rule m_lose;
    Rule m_replace;
    QByteArray m_replacement;
    Rule m_delay;
    Answer m_instead;
    int m_delayMs = 0;
};

} // namespace velmora::test
