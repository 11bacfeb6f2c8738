#pragma once

#include "app/core/routing/account_lookup.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

namespace velmora::router {
class Router;
}

namespace velmora::app {

class SignInAgainDialog;

// Where the server ends the account's session while it works (a password changed on another
// device), offers the sign-in again over the router's window (SignInAgainDialog), leaving the page
// in sight and its dialogs under it as they were, with everything typed. The same account signing
// in again takes up its work where it was. Another account finds none of it: the dialogs close and
// its pages are built anew. Signing out gives the work up for the sign-in page; a session that ends
// with no page open (as the application starts) leads there too. Either way the account's mark
// drafts are kept for its return: the end was forced on it.
class SignInAgainOffer : public QObject {
    Q_OBJECT
public:
    SignInAgainOffer(router::Router* router, AccountLookup* lookup);

private:
    void follow(AuthEvent event);
    void offer();
    void dropWorkInSight();
    QCoro::Task<void> signOut();

    QPointer<router::Router> m_router;
    QPointer<AccountLookup> m_lookup;
    QPointer<SignInAgainDialog> m_dialog;
    // The account whose session ended, from its end until someone signs in or out.
    QString m_endedUserId;
};

} // namespace velmora::app
