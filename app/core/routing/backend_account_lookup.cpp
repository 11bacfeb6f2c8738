/*
 * Answers questions about the signed-in account from the backend client. The session questions
 * return at once from what the auth client holds; the others are coroutines that query a table or
 * call a server procedure. The client is watched, not owned, and its auth events are translated
 * into the AuthEvent values of the base class, so listeners do not depend on the backend's own
 * enum.
 */
#include "app/core/routing/backend_account_lookup.h"

#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"

namespace velmora::app {

using backend::AuthChangeEvent;

namespace {

// Maps each backend event to the one of the same name. The switch has no default, so a compiler
// that checks enum switches can point out an event added later.
AuthEvent toAuthEvent(AuthChangeEvent event) {
    switch (event) {
    case AuthChangeEvent::InitialSession:
        return AuthEvent::InitialSession;
    case AuthChangeEvent::SignedIn:
        return AuthEvent::SignedIn;
    case AuthChangeEvent::SignedOut:
        return AuthEvent::SignedOut;
    case AuthChangeEvent::TokenRefreshed:
        return AuthEvent::TokenRefreshed;
    case AuthChangeEvent::UserUpdated:
        return AuthEvent::UserUpdated;
    case AuthChangeEvent::PasswordRecovery:
        return AuthEvent::PasswordRecovery;
    case AuthChangeEvent::SessionExpired:
        return AuthEvent::SessionExpired;
    }
    // Reached only by a value outside the cases above; it is then announced as a user update, so
    // listeners still hear of it.
    return AuthEvent::UserUpdated;
}

} // namespace

// The client must not be null here, since its auth client is used at once. With this as context,
// the connection ends when either side is destroyed.
BackendAccountLookup::BackendAccountLookup(backend::BackendClient* client, QObject* parent)
    : AccountLookup(parent)
    , m_client(client) {
    connect(&client->auth(), &backend::AuthClient::authStateChanged, this,
            [this](AuthChangeEvent event) { emit authStateChanged(toAuthEvent(event)); });
}

// False also once the client has been destroyed, because m_client is then null.
bool BackendAccountLookup::hasSession() const {
    return m_client && m_client->auth().currentSession().has_value();
}

// An empty string means that there is no session or no client any more.
QString BackendAccountLookup::currentUserId() const {
    if (!m_client)
        return {};
    const std::optional<backend::Session> session = m_client->auth().currentSession();
    return session ? session->user.id : QString();
}

// The user whose session has ended is asked for separately from the current session; an empty
// string means that there is none.
QString BackendAccountLookup::endedSessionUserId() const {
    if (!m_client)
        return {};
    const std::optional<backend::User> ended = m_client->auth().endedSessionUser();
    return ended ? ended->id : QString();
}

QString BackendAccountLookup::endedSessionEmail() const {
    if (!m_client)
        return {};
    const std::optional<backend::User> ended = m_client->auth().endedSessionUser();
    return ended ? ended->email : QString();
}

// The id is taken by value, so the coroutine keeps its own copy while it waits. The staff
// profile's status comes nested in the same row, which saves a second request.
QCoro::Task<std::optional<QJsonObject>> BackendAccountLookup::staffRow(QString userId) {
    co_return co_await m_client->from(QStringLiteral("school_users"))
        .select(QStringLiteral("role, school_id, staff_profiles(status)"))
        .eq(QStringLiteral("id"), userId)
        .maybeSingle();
}

// Asks for the id column alone, as only the presence of a row matters.
QCoro::Task<bool> BackendAccountLookup::hasStaffRow(QString userId) {
    const std::optional<QJsonObject> row = co_await m_client->from(QStringLiteral("school_users"))
                                               .select(QStringLiteral("id"))
                                               .eq(QStringLiteral("id"), userId)
                                               .maybeSingle();
    co_return row.has_value();
}

QCoro::Task<QJsonValue> BackendAccountLookup::myTeacherInvitations() {
    co_return co_await m_client->rpc(QStringLiteral("velmora_my_teacher_invitations"));
}

QCoro::Task<QJsonValue> BackendAccountLookup::claimPortalAccess(std::optional<QString> schoolCode) {
    // A missing code is sent as an explicit JSON null, so the p_school_code argument is present in
    // each call.
    const QJsonValue code = schoolCode ? QJsonValue(*schoolCode) : QJsonValue(QJsonValue::Null);
    QJsonObject args;
    args.insert(QStringLiteral("p_school_code"), code);
    co_return co_await m_client->rpc(QStringLiteral("claim_portal_access"), args);
}

// Gives nullopt both when no school row is found and when its code is not text, for example null.
// An empty text is still returned as a value.
QCoro::Task<std::optional<QString>> BackendAccountLookup::schoolCode(QString schoolId) {
    const std::optional<QJsonObject> row = co_await m_client->from(QStringLiteral("schools"))
                                               .select(QStringLiteral("school_code"))
                                               .eq(QStringLiteral("id"), schoolId)
                                               .maybeSingle();
    if (!row)
        co_return std::nullopt;
    const QJsonValue code = row->value(QStringLiteral("school_code"));
    if (!code.isString())
        co_return std::nullopt;
    co_return code.toString();
}

QCoro::Task<QJsonValue> BackendAccountLookup::hasPortalIdentity() {
    co_return co_await m_client->rpc(QStringLiteral("velmora_has_portal_identity"));
}

QCoro::Task<void> BackendAccountLookup::signOut() {
    co_await m_client->auth().signOut();
}

} // namespace velmora::app
