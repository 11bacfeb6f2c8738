/*
 * Converts users and sessions between JSON and structs, using the same keys in both directions so
 * that a session from toJson() can be read back. Expiry is reckoned with Clock, so it follows a
 * time source set there.
 */
#include "platform/backend/session.h"

#include "platform/base/clock.h"

namespace velmora::backend {

User User::fromJson(const QJsonObject& json) {
    return User{json.value(QLatin1String("id")).toString(),
                json.value(QLatin1String("email")).toString(), json};
}

std::optional<Session> Session::fromJson(const QJsonObject& json) {
    Session session;
    session.accessToken = json.value(QLatin1String("access_token")).toString();
    session.refreshToken = json.value(QLatin1String("refresh_token")).toString();
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty())
        return std::nullopt;
    session.tokenType = json.value(QLatin1String("token_type")).toString(QStringLiteral("bearer"));
    session.expiresIn = json.value(QLatin1String("expires_in")).toInteger();
    session.expiresAt = json.value(QLatin1String("expires_at")).toInteger();
    // A missing expires_at reads as 0 and is derived: at second 1000 with expires_in 3600 it
    // becomes 4600. toJson() writes the result, so reading the session back later does not extend
    // it.
    if (session.expiresAt == 0)
        session.expiresAt = Clock::secondsSinceEpoch() + session.expiresIn;
    session.user = User::fromJson(json.value(QLatin1String("user")).toObject());
    return session;
}

QJsonObject Session::toJson() const {
    return QJsonObject{
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("token_type"), tokenType},
        {QStringLiteral("expires_in"), expiresIn},
        {QStringLiteral("expires_at"), expiresAt},
        {QStringLiteral("user"), user.raw},
    };
}

// The bound is inclusive: with expiresAt 4600 at second 4540, expiresWithin(60) is true. A session
// already past its expiry has a negative remainder and also counts.
bool Session::expiresWithin(qint64 seconds) const {
    return expiresAt - Clock::secondsSinceEpoch() <= seconds;
}

} // namespace velmora::backend
