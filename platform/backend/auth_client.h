#pragma once

#include "platform/backend/session.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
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

    // Restores the persisted session (refreshing it when it has expired) and emits
    // InitialSession. Called once by the client when it starts.
    QCoro::Task<void> restoreSession();
    // The access token for the next request, refreshed first when it is about to expire;
    // empty when signed out.
    QCoro::Task<QString> freshAccessToken();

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
    void persist();
    void onRefreshTick();
    QString verifierKey() const;

    BackendClient* m_client;
    std::optional<Session> m_session;
    QString m_pendingVerifier; // also kept in the secure store, for a restart before the link
    QTimer* m_refreshTimer;
    bool m_refreshing = false;
};

} // namespace velmora::backend
