#pragma once

#include "platform/backend/session.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

class QTimer;
class QUrlQuery;

namespace velmora::http {
struct HttpRequest;
struct HttpResponse;
} // namespace velmora::http

namespace velmora::backend {

using http::HttpRequest;
using http::HttpResponse;

class BackendClient;

// Sign-in, sign-up, OAuth with PKCE, recovery and the session the other requests carry.
// The session lives in memory, is persisted in the secure store and refreshed before it expires.
class AuthClient : public QObject {
    Q_OBJECT
public:
    explicit AuthClient(BackendClient* client);
    ~AuthClient() override;

    QCoro::Task<AuthResponse> signInWithPassword(const QString& email, const QString& password);
    // Without automatic confirmation the response holds the user but no session.
    QCoro::Task<AuthResponse> signUp(const QString& email, const QString& password,
                                     const QJsonObject& data = {},
                                     const QString& emailRedirectTo = {});
    // Opens the provider's sign-in page in the browser; the result comes back as a link for
    // handleIncomingLink(). False when the browser could not be opened.
    QCoro::Task<bool> signInWithOAuth(OAuthProvider provider, const QString& redirectTo,
                                      const QString& scopes = {});
    QCoro::Task<AuthResponse> exchangeCodeForSession(const QString& authCode);
    QCoro::Task<void> resetPasswordForEmail(const QString& email, const QString& redirectTo);
    QCoro::Task<User> updateUser(const UserAttributes& attributes);
    QCoro::Task<void> signOut(SignOutScope scope = SignOutScope::Local);
    QCoro::Task<Session> refreshSession();

    // A link that reached the application: signs in when it carries an auth code or tokens
    // (emitting SignedIn, or PasswordRecovery for a recovery link). False when the link holds no
    // auth result. When the link holds an auth error, or its sign-in fails, emits authFailed
    // and throws the error.
    QCoro::Task<bool> handleIncomingLink(const QUrl& link);

    std::optional<Session> currentSession() const { return m_session; }
    std::optional<User> currentUser() const;
    // The account whose session the server ended while this client used it (a renewal it refused,
    // announced with SessionExpired), until someone signs in or out. Meanwhile requests are not
    // sent without the session: they fail with the session-missing error.
    std::optional<User> endedSessionUser() const { return m_endedUser; }

    // Restores the persisted session (refreshing it when it has expired) and emits
    // InitialSession. Called once by the client when it starts.
    QCoro::Task<void> restoreSession();
    // The access token for the next request, refreshed first when it is about to expire;
    // empty when signed out. Throws the session-missing error while a session ended by the server
    // waits for its account to sign in again.
    QCoro::Task<QString> freshAccessToken();
    // The token to send a request again with that the backend refused as expired or ended when it
    // carried usedToken: the session is renewed once for all the requests that met the refusal
    // with that token (a renewal running or done since is shared). Throws the session-missing
    // error when the server refuses the renewal: the session has ended (SessionExpired).
    QCoro::Task<QString> renewRefusedToken(QString usedToken);

Q_SIGNALS:
    void authStateChanged(velmora::backend::AuthChangeEvent event);
    // The error of the auth-state stream: a sign-in that came back through a link failed.
    void authFailed(const QString& message);
    void refreshFinished(); // internal: wakes callers waiting for a running refresh

private:
    QCoro::Task<bool> signInFromLink(QUrl link);
    QCoro::Task<HttpResponse> sendChecked(HttpRequest request, QString bearer);
    QUrl authUrl(const QByteArray& path, const QUrlQuery& query) const;
    QCoro::Task<void> refreshWith(QString refreshToken);
    QCoro::Task<Session> sessionFromPkceCode(const QString& authCode, bool* isRecovery);
    QString storeVerifier(bool forRecovery); // returns the verifier; keeps it marked
    QString takeVerifier();                  // the kept verifier with its mark, then forgotten
    void setSession(const Session& session, AuthChangeEvent event);
    void clearSession();
    // Someone signed in or out: what was on its way for the session before is not this one's.
    void beginSessionTurn();
    // The server refused to renew the session: it is gone, and its account is kept as the one
    // that may sign in again (SessionExpired), except while the stored session is restored at
    // start, where nothing was open yet (SignedOut).
    void endRefusedSession();
    void persist();
    void onRefreshTick();
    QString verifierKey() const;

    BackendClient* m_client;
    std::optional<Session> m_session;
    std::optional<User> m_endedUser;
    // Counts sign-ins and sign-outs (renewals keep the turn); the access tokens this turn's
    // session has carried, so a refused one is known as its own.
    quint64 m_sessionTurn = 0;
    QSet<QString> m_sessionTokens;
    QString m_pendingVerifier; // also kept in the secure store, for a restart before the link
    QTimer* m_refreshTimer;
    bool m_refreshing = false;
    bool m_restoring = false;
};

} // namespace velmora::backend
