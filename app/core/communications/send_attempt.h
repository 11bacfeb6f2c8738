#pragma once

#include <QString>

namespace velmora::app::communications {

// The request key of one chargeable send. The server answers a key it has seen with its first
// reply and sends nothing again, so a send whose reply was lost is retried with the same key:
// the key is kept for the same message to the same audience until a reply settles the send
// (sent or refused); only then, or for another message or audience, does a send take a new key.
class SendAttempt {
public:
    QString keyFor(const QString& audience, const QString& message);
    // The last send got a reply that settles it.
    void settle() { m_key.clear(); }

private:
    QString m_audience;
    QString m_message;
    QString m_key;
};

} // namespace velmora::app::communications
