#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmora::backend {

struct User {
    QString id;
    QString email;
    QJsonObject raw; // the whole user object as the auth service sent it

    static User fromJson(const QJsonObject& json);
};

struct Session {
    QString accessToken;
    QString refreshToken;
    QString tokenType;
    qint64 expiresIn = 0;
    qint64 expiresAt = 0; // seconds since the epoch
    User user;

    static std::optional<Session> fromJson(const QJsonObject& json); // none without tokens
    QJsonObject toJson() const;
    bool expiresWithin(qint64 seconds) const;
};

struct AuthResponse {
    std::optional<Session> session;
    std::optional<User> user;
};

enum class AuthChangeEvent {
    InitialSession,
    SignedIn,
    SignedOut,
    TokenRefreshed,
    UserUpdated,
    PasswordRecovery,
    // The server refused to renew the session it had ended (a password changed on another
    // device, a sign-out elsewhere): the same account may sign in again where it was.
    SessionExpired,
};

enum class OAuthProvider { Google };

enum class SignOutScope { Local, Global, Others };

// Fields of updateUser(); unset fields are left unchanged.
struct UserAttributes {
    std::optional<QString> password;
    std::optional<QJsonObject> data;
};

} // namespace velmora::backend
