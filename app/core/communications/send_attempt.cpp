/*
 * Keeps returning the stored key while audience and message both match exactly; an empty key, at
 * first or after settle(), forces a new one.
 */
#include "app/core/communications/send_attempt.h"

#include "app/core/common/request_key.h"

namespace velmora::app::communications {

QString SendAttempt::keyFor(const QString& audience, const QString& message) {
    if (m_key.isEmpty() || audience != m_audience || message != m_message) {
        m_key = newRequestKey();
        m_audience = audience;
        m_message = message;
    }
    return m_key;
}

} // namespace velmora::app::communications
