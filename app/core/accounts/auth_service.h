#pragma once

#include "app/core/common/shared_client.h"
#include "platform/backend/session.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::accounts {

// What the school set-up page sends to register_school, each text as the page prepared it.
struct SchoolRegistration {
    QString schoolName;
    QString schoolCode;
    QString region;
    QString district;
    QString schoolEmail; // "" when the school has none
    QString phone;
    QString adminName;
};

// The account screens' one way to the authentication service and to creating a school. It keeps
// nothing but the client: every call reads the client's session afresh. Texts are passed on as
// given; trimming and checks belong to the pages.
class AuthService {
public:
    explicit AuthService(backend::BackendClient& client = sharedClient());

    QCoro::Task<backend::AuthResponse> signIn(QString email, QString password);
    // Opens the browser sign-in with Google (PKCE). Answers whether the user is signed in when
    // it returns, which the browser flow never is; throws when no browser could be opened.
    QCoro::Task<bool> signInWithGoogle(std::optional<QString> redirectTo = std::nullopt);
    // Sign-up with e-mail and password, without confirmation redirect or user metadata.
    QCoro::Task<backend::AuthResponse> registerAccount(QString email, QString password);
    QCoro::Task<void> sendPasswordResetEmail(QString email, QString redirect);
    QCoro::Task<backend::User> updatePassword(QString newPassword);
    // Calls register_school; answers its text reply (the new school's id).
    QCoro::Task<QString> registerSchool(SchoolRegistration school);
    // Clears the user's mark drafts and turns desktop alerts off (failures of both are ignored),
    // then ends this device's session; only that last step can fail. A session the server ended
    // is signed out the same way, its account's drafts cleared.
    QCoro::Task<void> signOut();
    // Gives up a session the server ended (the person signs out instead of signing in again):
    // desktop alerts are turned off and the account forgotten on this device, but its mark drafts
    // stay for its return, as when the session ends before anything was open.
    QCoro::Task<void> giveUpEndedSession();

    // The application's own deep link, where browser sign-ins return.
    static QString appDeepLink();
    static QString notSignedInMessage();
    static QString browserFailedMessage();

private:
    QCoro::Task<void> turnAlertsOffAndSignOut();

    backend::BackendClient& m_client;
};

} // namespace velmora::app::accounts
