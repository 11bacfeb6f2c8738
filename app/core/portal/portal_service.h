#pragma once

#include "app/core/common/shared_client.h"
#include "app/core/portal/portal_rules.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::portal {

// What an account may see in the portal.
struct PortalRights {
    bool profile = true;
    bool results = true;
    bool reportCards = true;
    bool attendance = true;
};

// A new portal account as the administrator typed it.
struct PortalAccountDraft {
    bool active = true;
    QString email;
    QString fullName;
    QString phone;
    QString role = QStringLiteral("guardian"); // or "learner"
    bool smsOptIn = false;
    PortalRights rights;
};

// What a signed-in parent or learner reads in the portal. Each operation is one remote procedure;
// the server decides from the session which learners, results, reports and announcements the
// account may see. A school code of none is sent as null. Answers of the wrong shape fail with
// a FormatError; backend failures pass through unchanged.
class PortalService {
public:
    explicit PortalService(backend::BackendClient& client = sharedClient());

    // Links the account to the access the school approved; the first row, or none (signed out,
    // nothing to claim).
    QCoro::Task<std::optional<QJsonObject>> claimAccess(std::optional<QString> schoolCode);
    // The claim as the sign-in page reads it: the access row (the answer's first element, or the
    // answer itself), or none when the answer holds none, whatever else it holds.
    QCoro::Task<std::optional<QJsonObject>> claimedAccess(std::optional<QString> schoolCode);
    // The account's view rights and school; none when signed out or without active access.
    QCoro::Task<std::optional<QJsonObject>> myAccess(std::optional<QString> schoolCode);
    QCoro::Task<QList<QJsonObject>> linkedStudents(std::optional<QString> schoolCode);
    QCoro::Task<QList<QJsonObject>> termsForStudent(QString studentId);
    QCoro::Task<QJsonObject> overview(std::optional<QString> schoolCode, QString studentId,
                                      QString termId);
    QCoro::Task<QList<QJsonObject>> announcements(std::optional<QString> schoolCode,
                                                  QString studentId);
    // The published report card's map, as the report-card PDF builder takes it; refused while
    // the school is updating the card.
    QCoro::Task<QJsonObject> publishedReport(std::optional<QString> schoolCode, QString studentId,
                                             QString termId);

    // The administrator's side (the caller's school only; the server enforces it).

    // The school's accounts, newest first, each with its linked learners.
    QCoro::Task<QList<QJsonObject>> adminAccounts();
    // Every learner of the school, Z to A by name, for choosing links.
    QCoro::Task<QList<QJsonObject>> adminStudents();
    // A new account without linked learners; refuses a missing name or an invalid address.
    QCoro::Task<void> createAccount(const PortalAccountDraft& draft);
    // Status, the four rights and the complete set of linked learners, in one call.
    QCoro::Task<void> saveAccountAccess(QString accessId, QString status, QStringList learnerIds,
                                        PortalRights rights);
    // The guardian's mobile number as typed (none clears it and the consent) and the consent.
    QCoro::Task<void> updateSmsContact(QString accessId, bool smsOptIn, QString phone);
    // The decision that holds for a guardian number, as typed, in the school, as the account
    // (none: a new one) would count it saved with that number.
    QCoro::Task<SmsNumberDecision> smsNumberDecision(QString phone,
                                                     std::optional<QString> accessId);
    QCoro::Task<void> deleteAccount(QString accessId);
    // The set-up invitation by e-mail; the server builds its sign-in address itself.
    QCoro::Task<void> sendAccountInvitation(QString accessId);
    // The SMS invitation under a new request key; fails unless the gateway took one message.
    QCoro::Task<QJsonObject> sendSmsInvitation(QString accessId);

private:
    bool signedIn() const;

    backend::BackendClient& m_client;
};

} // namespace velmora::app::portal
