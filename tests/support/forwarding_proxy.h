#pragma once

#include "tests/support/local_http_server.h"

#include <QUrl>
#include <functional>

namespace velmora::test {

// The network between the application and the test backend, as a local address that forwards
// every request to the backend and hands its answer back. It can lose answers: a request that
// the chosen rule picks is carried out by the backend, but its answer breaks off on the way back,
// as when a connection drops at the wrong moment.
class ForwardingProxy {
public:
    using Rule = std::function<bool(const RecordedRequest&)>;

    ForwardingProxy();
    QUrl url() const { return m_server.url(); }
    // Loses the answer of every request the rule picks from now on.
    void loseAnswers(Rule rule) { m_lose = std::move(rule); }
    // Hands back the answer of every request the rule picks from now on delayMs late, so that
    // answers to later requests overtake it.
    void delayAnswers(Rule rule, int delayMs) {
        m_delay = std::move(rule);
        m_delayMs = delayMs;
    }
    const QList<RecordedRequest>& requests() const { return m_server.requests(); }

private:
    FakeReply forward(const RecordedRequest& request) const;

    LocalHttpServer m_server;
    Rule m_lose;
    Rule m_delay;
    int m_delayMs = 0;
};

} // namespace velmora::test
