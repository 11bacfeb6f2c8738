#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <optional>

namespace velmora::app {

enum class AuthEvent {
    InitialSession,
    SignedIn,
    SignedOut,
    TokenRefreshed,
    UserUpdated,
    PasswordRecovery,
    // The server ended the session while it was in use and refused to renew it: the same account
    // may sign in again where it was (endedSessionUserId).
    SessionExpired
};

// What the router and the application root read of the signed-in account. The real one runs on
// the backend client; tests give a fake. Failing reads throw the backend's error kinds.
class AccountLookup : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool hasSession() const = 0;
    // The signed-in user's id, empty when nobody is signed in.
    virtual QString currentUserId() const = 0;
    // The account whose session the server ended while it was in use, until someone signs in or
    // out: its id and e-mail address, empty when there is none.
    virtual QString endedSessionUserId() const = 0;
    virtual QString endedSessionEmail() const = 0;

    // The caller's school_users row with "role, school_id, staff_profiles(status)"; none without
    // one.
    virtual QCoro::Task<std::optional<QJsonObject>> staffRow(QString userId) = 0;
    // Whether a school_users row with this id is visible (reads only its id).
    virtual QCoro::Task<bool> hasStaffRow(QString userId) = 0;
    // The reply of velmora_my_teacher_invitations.
    virtual QCoro::Task<QJsonValue> myTeacherInvitations() = 0;
    // The reply of claim_portal_access; a null code is sent as JSON null.
    virtual QCoro::Task<QJsonValue> claimPortalAccess(std::optional<QString> schoolCode) = 0;
    // The school_code of the school with this id; none when no row is visible.
    virtual QCoro::Task<std::optional<QString>> schoolCode(QString schoolId) = 0;
    // The reply of velmora_has_portal_identity.
    virtual QCoro::Task<QJsonValue> hasPortalIdentity() = 0;
    // Ends the backend session (no other clean-up), or forgets the account of an ended one.
    virtual QCoro::Task<void> signOut() = 0;

signals:
    void authStateChanged(velmora::app::AuthEvent event);
};

} // namespace velmora::app
