#include "app/features/auth/sign_in_again_offer.h"

#include "app/core/accounts/auth_service.h"
#include "app/core/common/shared_client.h"
#include "app/core/routing/paths.h"
#include "app/core/routing/session_return.h"
#include "app/features/auth/sign_in_again_dialog.h"
#include "app/widgets/layers.h"
#include "platform/router/router.h"
#include "platform/router/router_view.h"
#include "platform/router/shell_widget.h"

#include <QDebug>

namespace velmora::app {

SignInAgainOffer::SignInAgainOffer(router::Router* router, AccountLookup* lookup)
    : QObject(router)
    , m_router(router)
    , m_lookup(lookup) {
    connect(lookup, &AccountLookup::authStateChanged, this, &SignInAgainOffer::follow);
}

void SignInAgainOffer::follow(AuthEvent event) {
    if (!m_lookup)
        return;
    if (event == AuthEvent::SessionExpired) {
        m_endedUserId = m_lookup->endedSessionUserId();
        // Once the failure that brought the end has been told where it happened.
        if (!m_endedUserId.isEmpty()) {
            SessionReturn::instance().ended();
            QMetaObject::invokeMethod(this, &SignInAgainOffer::offer, Qt::QueuedConnection);
        }
        return;
    }
    if (m_endedUserId.isEmpty())
        return;
    if (event == AuthEvent::SignedOut) {
        m_endedUserId.clear();
        SessionReturn::instance().givenUp();
        dropWorkInSight();
        return;
    }
    const QString signedIn = m_lookup->currentUserId();
    if (signedIn.isEmpty())
        return;
    const bool sameAccount = signedIn == m_endedUserId;
    m_endedUserId.clear();
    if (sameAccount) {
        if (m_dialog && m_dialog->isVisible())
            m_dialog->done(QDialog::Accepted);
        // The move the end held goes on; what failed meanwhile reads again.
        const QString held = SessionReturn::instance().takeHeldMove();
        if (m_router && !held.isEmpty())
            m_router->go(router::Location::parse(held));
        SessionReturn::instance().back();
        return;
    }
    SessionReturn::instance().givenUp();
    // Before the router's own refresh, which would keep the page where it stands.
    dropWorkInSight();
    if (m_router)
        m_router->startAfresh(router::Location(paths::root));
}

void SignInAgainOffer::offer() {
    if (!m_router || !m_lookup || m_dialog || m_endedUserId.isEmpty() ||
        m_lookup->endedSessionUserId() != m_endedUserId)
        return;
    auto* view = qobject_cast<router::RouterView*>(m_router->view());
    if (!view || !view->page()) {
        // Nothing is open to keep (the application starts): the sign-in page asks, and the
        // account's mark drafts wait for it there.
        m_endedUserId.clear();
        m_lookup->signOut();
        return;
    }
    m_dialog = new SignInAgainDialog(view, m_lookup->endedSessionEmail());
    connect(m_dialog, &SignInAgainDialog::signOutRequested, this, [this] { signOut(); });
    // It deletes itself once closed.
    m_dialog->run();
}

void SignInAgainOffer::dropWorkInSight() {
    // Every layer over the window, the offer too, whether a page, the shell or a dialog opened
    // it: none of it is for the person who comes next.
    if (m_router && m_router->view())
        closeLayersBut(m_router->view()->window(), nullptr);
}

QCoro::Task<void> SignInAgainOffer::signOut() {
    QPointer<router::Router> router = m_router;
    QPointer<AccountLookup> lookup = m_lookup;
    m_endedUserId.clear();
    dropWorkInSight();
    try {
        // Forced by the end, not chosen: the account's mark drafts stay for its return, as on the
        // road where the session ends before anything was open.
        if (hasSharedClient())
            co_await accounts::AuthService().giveUpEndedSession();
        else if (lookup)
            co_await lookup->signOut();
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Sign-out after an ended session failed: ") +
                                  QString::fromUtf8(error.what());
    }
    if (router)
        router->go(router::Location(paths::login));
}

} // namespace velmora::app
