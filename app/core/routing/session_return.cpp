#include "app/core/routing/session_return.h"

namespace velmora::app {

// Created at first use and never destroyed, so it stays usable during shutdown.
SessionReturn& SessionReturn::instance() {
    static SessionReturn* shared = new SessionReturn;
    return *shared;
}

// An action registered while nothing is awaited stays until a later return or until givenUp().
void SessionReturn::whenBack(QObject* context, std::function<void()> action) {
    m_waiting.append(connect(this, &SessionReturn::accountBack, context, std::move(action),
                             Qt::ConnectionType(Qt::AutoConnection | Qt::SingleShotConnection)));
}

void SessionReturn::ended() {
    m_awaited = true;
    m_heldMove.clear();
}

void SessionReturn::back() {
    if (!m_awaited)
        return;
    m_awaited = false;
    // Emptied before the signal, so that an action which registers again during it stays in the
    // list.
    m_waiting.clear();
    emit accountBack();
}

void SessionReturn::givenUp() {
    m_awaited = false;
    m_heldMove.clear();
    forgetWaiting();
}

void SessionReturn::forgetWaiting() {
    for (const QMetaObject::Connection& waiting : m_waiting)
        disconnect(waiting);
    m_waiting.clear();
}

} // namespace velmora::app
