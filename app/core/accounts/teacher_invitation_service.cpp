/*
 * Handles teacher invitations in two ways: by the id and token of an invitation link, through one
 * backend function, and for the signed-in account, through database procedures. In both, a reply
 * counts as success only in the expected form; anything else becomes an error with a sentence for
 * the page. On the link path, validate reads the invitation, and then either accept sends a
 * password or openGoogleSignIn leaves for the browser, with acceptWithSession as the step that
 * sends none. SignInEvents reduces the client's auth events to the two signals signedIn and
 * failed.
 */
#include "app/core/accounts/teacher_invitation_service.h"

#include "app/core/accounts/auth_service.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/functions_client.h"
#include "platform/base/errors.h"

#include <QJsonArray>
#include <QUrl>
#include <QUrlQuery>

namespace velmora::app::accounts {

using namespace backend;

namespace {

// All link requests go to this one function; the "action" field tells it what to do.
const QString kFunction = QStringLiteral("send-teacher-invitation");
const QString kGoogleEmailScope = QStringLiteral("https://www.googleapis.com/auth/userinfo.email");

QJsonObject linkRequest(const QString& action, const QString& invitationId, const QString& token) {
    return {{QStringLiteral("action"), action},
            {QStringLiteral("invitationId"), invitationId},
            {QStringLiteral("token"), token}};
}

} // namespace

TeacherInvitationService::TeacherInvitationService(BackendClient& client)
    : m_client(client) {}

// The invitation service's refusals arrive with its own sentence from the client; a reply
// without success and without a sentence is worded by the caller's fallback.
QCoro::Task<QJsonObject> TeacherInvitationService::invoke(QJsonObject request, QString fallback) {
    const QJsonValue reply = co_await m_client.functions().invoke(kFunction, request);
    if (!reply.isObject())
        throw FormatError(
            QStringLiteral("The invitation service returned an unexpected response."));
    const QJsonObject body = reply.toObject();
    // Only the JSON value true passes. A missing field, the text "true" or the number 1 is treated
    // as a refusal.
    if (body.value(QStringLiteral("success")) != QJsonValue(true))
        throw FormatError(fallback);
    co_return body;
}

QCoro::Task<QJsonObject> TeacherInvitationService::validate(QString invitationId, QString token) {
    const QJsonObject reply =
        co_await invoke(linkRequest(QStringLiteral("validate"), invitationId, token),
                        QStringLiteral("This invitation is no longer valid."));
    const QJsonValue invitation = reply.value(QStringLiteral("invitation"));
    // Success alone is not enough here, since the page needs the invitation's details; a reply
    // without that object is an error too.
    if (!invitation.isObject())
        throw FormatError(QStringLiteral("The invitation information could not be loaded."));
    co_return invitation.toObject();
}

// Extends the common link request with the password and whether it belongs to an existing account.
// The reply's content is not used: returning without an exception is the success.
QCoro::Task<void> TeacherInvitationService::accept(QString invitationId, QString token,
                                                   QString password, bool existingAccount) {
    QJsonObject request = linkRequest(QStringLiteral("accept"), invitationId, token);
    request.insert(QStringLiteral("password"), password);
    request.insert(QStringLiteral("existingAccount"), existingAccount);
    co_await invoke(request, QStringLiteral("Unable to create your account."));
}

// Carries the id and token but no password, for someone who has signed in by other means, such as
// through googleReturnLink.
QCoro::Task<void> TeacherInvitationService::acceptWithSession(QString invitationId, QString token) {
    co_await invoke(linkRequest(QStringLiteral("accept_google"), invitationId, token),
                    QStringLiteral("Unable to complete the invitation."));
}

QString TeacherInvitationService::googleReturnLink(const QString& invitationId,
                                                   const QString& token) {
    QUrl link(AuthService::appDeepLink());
    QUrlQuery query;
    // Values are percent-encoded before they enter the query because QUrlQuery leaves a plus sign
    // as it is, and a raw & would split the value. Id 7 and token a+b give
    // ?invitation=7&token=a%2Bb&google=complete after the deep link.
    query.addQueryItem(QStringLiteral("invitation"),
                       QString::fromUtf8(QUrl::toPercentEncoding(invitationId)));
    query.addQueryItem(QStringLiteral("token"), QString::fromUtf8(QUrl::toPercentEncoding(token)));
    // Marks the link as a return from Google, which sets it apart from one holding just the id and
    // token.
    query.addQueryItem(QStringLiteral("google"), QStringLiteral("complete"));
    link.setQuery(query);
    // Fully encoded output keeps the escapes made above.
    return link.toString(QUrl::FullyEncoded);
}

// Differs from AuthService::signInWithGoogle in that the redirect carries the invitation, so it is
// still known after the browser, and the e-mail scope is requested. It returns once the browser is
// open, before any sign-in.
QCoro::Task<void> TeacherInvitationService::openGoogleSignIn(QString invitationId, QString token) {
    const bool opened = co_await m_client.auth().signInWithOAuth(
        OAuthProvider::Google, googleReturnLink(invitationId, token), kGoogleEmailScope);
    if (!opened)
        throw FormatError(AuthService::browserFailedMessage());
}

QCoro::Task<void> TeacherInvitationService::signIn(QString email, QString password) {
    const AuthResponse answer = co_await m_client.auth().signInWithPassword(email, password);
    // Either a user or a session with a non-empty user id is enough. A session whose id is empty,
    // with no user beside it, counts as failed. The sentence presumes that the account was created
    // just before.
    if (!answer.user && !(answer.session && !answer.session->user.id.isEmpty()))
        throw FormatError(QStringLiteral("Account created, but automatic sign-in failed."));
}

// No value means that nobody is signed in; a session without an address still gives a text, an
// empty one.
std::optional<QString> TeacherInvitationService::signedInEmail() const {
    const std::optional<Session> session = m_client.auth().currentSession();
    if (!session)
        return std::nullopt;
    return session->user.email;
}

QCoro::Task<QList<QJsonObject>> TeacherInvitationService::myInvitations() {
    const QJsonValue reply =
        co_await m_client.rpc(QStringLiteral("velmora_my_teacher_invitations"));
    // One maker for both checks below, so a wrong list and a wrong row read the same to the user.
    const auto unexpected = [] {
        return PlainError(QStringLiteral("The invitation list arrived in an unexpected form."));
    };
    if (!reply.isArray())
        throw unexpected();
    QList<QJsonObject> rows;
    for (const QJsonValue& row : reply.toArray()) {
        // A single row that is not an object rejects the whole list instead of being skipped. An
        // empty array is valid and gives an empty list.
        if (!row.isObject())
            throw unexpected();
        rows.append(row.toObject());
    }
    co_return rows;
}

QCoro::Task<void> TeacherInvitationService::acceptMine(QString invitationId) {
    const QJsonObject args{{QStringLiteral("p_invitation_id"), invitationId}};
    const QJsonValue reply =
        co_await m_client.rpc(QStringLiteral("velmora_accept_my_teacher_invitation"), args);
    // As in invoke, success must be the value true; a reply of another form is reported as
    // unconfirmed, since the procedure may have run.
    if (!reply.isObject() || reply.toObject().value(QStringLiteral("success")) != QJsonValue(true))
        throw FormatError(QStringLiteral("Invitation acceptance could not be confirmed."));
}

// Sends a refusal as well as an acceptance. In both cases success means that the answer was
// recorded, not that the seat was taken.
QCoro::Task<void> TeacherInvitationService::answerWaitingSeat(bool accept) {
    const QJsonObject args{{QStringLiteral("p_accept"), accept}};
    const QJsonValue reply =
        co_await m_client.rpc(QStringLiteral("velmora_answer_waiting_seat"), args);
    if (!reply.isObject() || reply.toObject().value(QStringLiteral("success")) != QJsonValue(true))
        throw FormatError(
            QStringLiteral("The answer about the school seat could not be confirmed."));
}

// Ends the session on this device only and, unlike AuthService::signOut, touches neither mark
// drafts nor desktop alerts.
QCoro::Task<void> TeacherInvitationService::endSession() {
    co_await m_client.auth().signOut(SignOutScope::Local);
}

SignInEvents::SignInEvents(QObject* parent, BackendClient& client)
    : QObject(parent) {
    // The lambda may keep this plain pointer because the connection disappears with its sender,
    // the auth client.
    AuthClient* auth = &client.auth();
    connect(auth, &AuthClient::authStateChanged, this, [this, auth](AuthChangeEvent event) {
        if (event != AuthChangeEvent::SignedIn)
            return;
        // The event tells only what happened, so the address is read from the client's current
        // session; if that is gone already, signedIn carries an empty text.
        const std::optional<Session> session = auth->currentSession();
        emit signedIn(session ? session->user.email : QString());
    });
    connect(auth, &AuthClient::authFailed, this, [this] { emit failed(); });
}

} // namespace velmora::app::accounts
