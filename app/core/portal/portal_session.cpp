/*
 * Reduces a client's authentication events to one signal, started, and answers questions about the
 * session by asking the client each time, so no copy can go stale. Both constructors lead to
 * watch; without a shared client it is not called, and the session then reads as absent.
 */
#include "app/core/portal/portal_session.h"

#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"

namespace velmora::app::portal {

using backend::AuthChangeEvent;

PortalSession::PortalSession(QObject* parent)
    : QObject(parent) {
    if (hasSharedClient())
        watch(sharedClient());
}

PortalSession::PortalSession(QObject* parent, backend::BackendClient& client)
    : QObject(parent) {
    watch(client);
}

void PortalSession::watch(backend::BackendClient& client) {
    m_client = &client;
    // Passing this as the context ends the connection when the object is destroyed, so the lambda
    // cannot run on a dead one.
    connect(&client.auth(), &backend::AuthClient::authStateChanged, this,
            [this](AuthChangeEvent event) {
                const bool starts = event == AuthChangeEvent::SignedIn ||
                                    event == AuthChangeEvent::InitialSession ||
                                    event == AuthChangeEvent::TokenRefreshed;
                // The event alone is not enough: listeners of started can count on a session being
                // held at that moment.
                if (starts && exists())
                    emit started();
            });
}

bool PortalSession::exists() const {
    return m_client && m_client->auth().currentSession().has_value();
}

std::optional<QString> PortalSession::email() const {
    if (!m_client)
        return std::nullopt;
    const std::optional<backend::Session> session = m_client->auth().currentSession();
    if (!session)
        return std::nullopt;
    const QString email = session->user.email.trimmed().toLower();
    if (email.isEmpty())
        return std::nullopt;
    return email;
}

} // namespace velmora::app::portal
