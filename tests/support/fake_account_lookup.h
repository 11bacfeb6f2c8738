/*
 * Each lookup reads the public fields when it runs, so a test can change an answer or a failure
 * flag between two calls on the same object. Failure flags are checked before the answer. signIn,
 * endSession and signOut are the transitions between accounts: they first update the user ids and
 * then emit authStateChanged, so a directly connected slot that asks hasSession or currentUserId
 * back sees the new state.
 */
#pragma once

#include "app/core/routing/account_lookup.h"
#include "platform/base/errors.h"

#include <QHash>
#include <QJsonArray>

namespace velmora::test {

// An account whose answers a test sets; a set error makes that lookup throw it.
class FakeAccountLookup : public app::AccountLookup {
    Q_OBJECT
public:
    QString userId;
    // Empty means the account has no staff row; staffRow and hasStaffRow both answer from this one
    // field, so they agree unless a flag fails one of them.
    std::optional<QJsonObject> staff;
    QJsonValue invitations = QJsonArray();
    QJsonValue portalAccess = QJsonArray();
    QHash<QString, QString> schoolCodes;
    QJsonValue portalIdentity = false;

    // Fails hasStaffRow as well as staffRow; failStaffCheck below fails hasStaffRow alone.
    bool failStaffRow = false;
    bool failStaffCheck = false; // only the id-only read of a notice tap
    bool failInvitations = false;
    bool failPortalAccess = false;
    bool failSchoolCode = false;
    bool failPortalIdentity = false;
    // A sentence of the server's own that the claim is refused with (SQLSTATE P0001), if any.
    QString portalClaimRefusal;

    int signOutCount = 0;
    QList<std::optional<QString>> claimedCodes;

    bool hasSession() const override { return !userId.isEmpty(); }
    QString currentUserId() const override { return userId; }
    QString endedSessionUserId() const override { return endedUserId; }
    QString endedSessionEmail() const override { return endedEmail; }

    QCoro::Task<std::optional<QJsonObject>> staffRow(QString) override {
        if (failStaffRow)
            throw velmora::NetworkError(QStringLiteral("Connection refused"));
        co_return std::optional<QJsonObject>(staff); // copies: QCoro moves from lvalues
    }
    QCoro::Task<bool> hasStaffRow(QString) override {
        if (failStaffRow || failStaffCheck)
            throw velmora::NetworkError(QStringLiteral("Connection refused"));
        co_return staff.has_value();
    }
    QCoro::Task<QJsonValue> myTeacherInvitations() override {
        if (failInvitations)
            throw velmora::DatabaseError(QStringLiteral("boom"), QStringLiteral("XX000"));
        co_return QJsonValue(invitations);
    }
    QCoro::Task<QJsonValue> claimPortalAccess(std::optional<QString> code) override {
        // Recorded before either failure is thrown, so claims that fail or are refused are listed
        // too; a claim without a code adds an empty optional.
        claimedCodes.append(code);
        if (failPortalAccess)
            throw velmora::DatabaseError(QStringLiteral("boom"), QStringLiteral("XX000"));
        if (!portalClaimRefusal.isEmpty())
            throw velmora::DatabaseError(portalClaimRefusal, QStringLiteral("P0001"));
        co_return QJsonValue(portalAccess);
    }
    QCoro::Task<std::optional<QString>> schoolCode(QString schoolId) override {
        if (failSchoolCode)
            throw velmora::NetworkError(QStringLiteral("Connection refused"));
        // The check keeps an unknown school (no value) apart from a school whose stored code is an
        // empty string, which value() alone would not.
        if (!schoolCodes.contains(schoolId))
            co_return std::nullopt;
        co_return schoolCodes.value(schoolId);
    }
    QCoro::Task<QJsonValue> hasPortalIdentity() override {
        if (failPortalIdentity)
            throw velmora::DatabaseError(QStringLiteral("boom"), QStringLiteral("XX000"));
        co_return QJsonValue(portalIdentity);
    }
    QCoro::Task<void> signOut() override {
        ++signOutCount;
        userId.clear();
        endedUserId.clear();
        emit authStateChanged(app::AuthEvent::SignedOut);
        co_return;
    }

    void signIn(const QString& id) {
        userId = id;
        endedUserId.clear();
        emit authStateChanged(app::AuthEvent::SignedIn);
    }
    // The server ends the session of the signed-in account, as a password changed elsewhere does.
    void endSession(const QString& email = QStringLiteral("ended@example.test")) {
        // The id has to be copied before userId is cleared below, or the ended session would name
        // nobody.
        endedUserId = userId;
        endedEmail = email;
        userId.clear();
        emit authStateChanged(app::AuthEvent::SessionExpired);
    }

    QString endedUserId;
    QString endedEmail;
};

} // namespace velmora::test
