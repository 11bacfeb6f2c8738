/*
 * Carries the account pages' requests to the backend client and turns replies that cannot be used
 * into errors. Sign-in, sign-up and password changes are handed straight on, while school
 * registration first checks for a session and then the form of the reply. Both ways of leaving an
 * account end in turnAlertsOffAndSignOut; signOut clears the account's mark drafts before that,
 * and giveUpEndedSession keeps them. Errors of the client are not caught, apart from those of the
 * clean-up around signing out.
 */
#include "app/core/accounts/auth_service.h"

#include "app/core/app/device_notification_service.h"
#include "app/core/assessment/marks_draft_cleanup.h"
#include "app/core/assessment/marks_draft_service.h"
#include "app/core/config/app_config.h"
#include "app/core/routing/account_lookup.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QDebug>
#include <QJsonObject>

namespace velmora::app::accounts {

using namespace backend;

namespace {

// Named as register_school names them, without the "p_" prefix of other procedures.
QJsonObject registrationArguments(const SchoolRegistration& school) {
    return {{QStringLiteral("school_name"), school.schoolName},
            {QStringLiteral("school_code"), school.schoolCode},
            {QStringLiteral("region"), school.region},
            {QStringLiteral("district"), school.district},
            {QStringLiteral("school_email"), school.schoolEmail},
            {QStringLiteral("phone"), school.phone},
            {QStringLiteral("admin_name"), school.adminName}};
}

} // namespace

// Keeps a reference, so the client must outlive this service and its running tasks.
AuthService::AuthService(BackendClient& client)
    : m_client(client) {}

QString AuthService::appDeepLink() {
    return AppConfig::deepLinkScheme() + QStringLiteral("://") + AppConfig::deepLinkHost() +
           QLatin1Char('/');
}

QString AuthService::notSignedInMessage() {
    return QStringLiteral("Your account is not signed in yet. Complete account verification, "
                          "then sign in and finish school registration.");
}

QString AuthService::browserFailedMessage() {
    return QStringLiteral("The web browser could not be opened for Google sign-in. Set a default "
                          "browser on this computer, then try again.");
}

QCoro::Task<AuthResponse> AuthService::signIn(QString email, QString password) {
    co_return co_await m_client.auth().signInWithPassword(email, password);
}

QCoro::Task<bool> AuthService::signInWithGoogle(std::optional<QString> redirectTo) {
    const QString redirect = redirectTo.value_or(appDeepLink());
    // The answer tells whether the browser opened, not whether anyone signed in; the session
    // arrives later through the redirect link.
    const bool opened = co_await m_client.auth().signInWithOAuth(OAuthProvider::Google, redirect);
    if (!opened)
        throw FormatError(browserFailedMessage());
    co_return false;
}

QCoro::Task<AuthResponse> AuthService::registerAccount(QString email, QString password) {
    co_return co_await m_client.auth().signUp(email, password);
}

QCoro::Task<void> AuthService::sendPasswordResetEmail(QString email, QString redirect) {
    co_await m_client.auth().resetPasswordForEmail(email, redirect);
}

QCoro::Task<User> AuthService::updatePassword(QString newPassword) {
    UserAttributes attributes;
    // The password is the one attribute filled in before the update is sent.
    attributes.password = newPassword;
    co_return co_await m_client.auth().updateUser(attributes);
}

QCoro::Task<QString> AuthService::registerSchool(SchoolRegistration school) {
    // Checked before the call, so without a session nothing is sent and the page gets a message
    // saying what to do.
    if (!m_client.auth().currentSession())
        throw AuthError(notSignedInMessage(), 0, AuthErrorVariant::SessionMissing);
    const QJsonValue reply =
        co_await m_client.rpc(QStringLiteral("register_school"), registrationArguments(school));
    // By now the procedure has answered, so this error concerns the missing id and does not prove
    // that no school was created.
    if (!reply.isString())
        throw PlainError(QStringLiteral("The school registration answered without a school id."));
    co_return reply.toString();
}

QCoro::Task<void> AuthService::signOut() {
    // A session the server ended is signed out as well: its account's drafts go with it.
    const std::optional<Session> session = m_client.auth().currentSession();
    const std::optional<User> ended = m_client.auth().endedSessionUser();
    // The live session's user comes first, then the user of a session the server ended. With
    // neither, the id is empty and the draft steps are skipped, but signing out still goes ahead.
    const QString userId = session ? session->user.id : ended ? ended->id : QString();
    if (!userId.isEmpty()) {
        // Announced before the drafts are deleted, while the id is still at hand.
        assessment::MarksDraftCleanup::instance().announce(userId);
        try {
            assessment::MarksDraftService drafts(m_client.options().secureStore);
            co_await drafts.clearUser(userId);
        } catch (const std::exception& error) {
            // Drafts that cannot be cleared must not keep the person signed in, so the failure is
            // logged and the sign-out continues.
            qDebug().noquote() << QStringLiteral("Mark drafts were not cleared at sign-out: ") +
                                      QString::fromUtf8(error.what());
        }
    }
    co_await turnAlertsOffAndSignOut();
}

QCoro::Task<void> AuthService::giveUpEndedSession() {
    co_await turnAlertsOffAndSignOut();
}

QCoro::Task<void> AuthService::turnAlertsOffAndSignOut() {
    try {
        // Alerts are turned off before the session is ended. A failure here is logged and does not
        // hold up the sign-out.
        co_await app::DeviceNotificationService::instance().disable(true);
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Desktop alerts were not turned off at sign-out: ") +
                                  QString::fromUtf8(error.what());
    }
    // Outside the try, so a failure to end the session reaches the caller. The local scope leaves
    // the account's sessions on other devices alone.
    co_await m_client.auth().signOut(SignOutScope::Local);
}

} // namespace velmora::app::accounts
