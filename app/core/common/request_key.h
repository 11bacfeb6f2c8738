#pragma once

#include <QString>
#include <exception>

namespace velmora::app {

// The key of one request that sends SMS: a random version-4 UUID in lower-case hex
// (8-4-4-4-12) from 16 secure-random bytes. The backend answers a key it has seen with the reply
// it gave the first time, so one send attempt keeps its key for every retry and a new attempt
// takes a new one.
QString newRequestKey();

// The request key of one user action that the server carries out once per key (an SMS send, a
// payment). A request whose reply was lost is repeated with the same key, so the server answers it
// from its record instead of doing it again: the key is kept for the same content sent to the same
// target until a reply settles the action (done or refused); only then, or for other content or
// another target, does the action take a new key.
class RequestAttempt {
public:
    QString keyFor(const QString& target, const QString& content);
    // The last request got a reply that settles it.
    void settle() { m_key.clear(); }

private:
    QString m_target;
    QString m_content;
    QString m_key;
};

// Whether a send failed without a reply that settles it (the server could not be reached, the
// answer broke off or came too late, or the server failed): the request may have been carried
// out, so it is retried with the same key, never a new one.
bool isUnsettledSendFailure(const std::exception& error);

} // namespace velmora::app
