#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::accounts {

// What an invited teacher does: the e-mailed link's checks and its three ways of accepting
// (send-teacher-invitation), and, for an account that signed up by itself with the invited
// address, the pending invitations it may accept in the application. The server alone decides
// whether the token, the account's e-mail and an existing account's password are right.
class TeacherInvitationService {
public:
    explicit TeacherInvitationService(backend::BackendClient& client = sharedClient());

    // The invitation behind a link: full_name, email, role and school {name}.
    QCoro::Task<QJsonObject> validate(QString invitationId, QString token);
    // Creates the account with the password (or checks an existing account's password) and
    // makes it staff of the inviting school.
    QCoro::Task<void> accept(QString invitationId, QString token, QString password,
                             bool existingAccount);
    // The same for the account signed in now, whose e-mail must be the invited one.
    QCoro::Task<void> acceptWithSession(QString invitationId, QString token);
    // Opens the browser's Google sign-in; it returns to the application with the invitation's
    // keys and "google=complete". Throws when no browser could be opened.
    QCoro::Task<void> openGoogleSignIn(QString invitationId, QString token);
    // Signs in with the invited address; fails when the answer holds no user.
    QCoro::Task<void> signIn(QString email, QString password);

    // The signed-in account's e-mail; none when nobody is signed in.
    std::optional<QString> signedInEmail() const;

    // The invitations waiting for the signed-in account, in the server's order.
    QCoro::Task<QList<QJsonObject>> myInvitations();
    // Accepts one of them; fails unless the server confirms.
    QCoro::Task<void> acceptMine(QString invitationId);
    // Answers the seat that waits for the account's word (the list's "waiting_seat" row): kept as
    // it was when accepted, let go when declined. Fails unless the server confirms.
    QCoro::Task<void> answerWaitingSeat(bool accept);
    // Ends the session and nothing else: no account clean-up runs.
    QCoro::Task<void> endSession();

    // Where the Google sign-in returns, with the invitation's keys.
    static QString googleReturnLink(const QString& invitationId, const QString& token);

private:
    QCoro::Task<QJsonObject> invoke(QJsonObject request, QString fallback);

    backend::BackendClient& m_client;
};

// Announces each sign-in of the client with the signed-in e-mail, and each sign-in that came
// back through a link and failed, for as long as it lives.
class SignInEvents : public QObject {
    Q_OBJECT
public:
    explicit SignInEvents(QObject* parent, backend::BackendClient& client = sharedClient());

signals:
    void signedIn(const QString& email);
    void failed();
};

} // namespace velmora::app::accounts
