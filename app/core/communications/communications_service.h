#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::communications {

// A new announcement as the form fills it.
struct AnnouncementDraft {
    QString title;
    QString message;
    QString audienceType; // "all", "class" or "learner"
    std::optional<QString> academicYearId;
    std::optional<QString> classId;   // kept only for a class announcement
    std::optional<QString> learnerId; // kept only for a learner announcement
    std::optional<QDateTime> expiresAt;
};

// School messaging: the announcements of the school and their life cycle, and the school SMS
// function's class and guardian kinds. A reply that does not succeed fails with the server's own
// sentence, or the operation's fallback when it gives none. Every send takes the request key of
// its attempt from the caller, who keeps it for a retry of the same send (RequestAttempt), so a
// send whose reply was lost is never carried out twice.
class CommunicationsService {
public:
    static inline const QString signedOut = QStringLiteral("You must be signed in.");

    explicit CommunicationsService(backend::BackendClient& client = sharedClient());

    QCoro::Task<QJsonArray> adminYears();
    QCoro::Task<QJsonArray> adminStudents();
    QCoro::Task<QJsonArray> adminClasses();
    QCoro::Task<QJsonArray> adminAnnouncements();
    QCoro::Task<void> createAnnouncement(AnnouncementDraft draft);
    QCoro::Task<void> publish(QString id);
    QCoro::Task<void> archive(QString id);
    // Deletes the announcement only while it is a draft; another one stays, without an error.
    QCoro::Task<void> deleteDraft(QString id);

    // Class SMS to guardian portal accounts; no class means every class.
    QCoro::Task<QJsonObject> previewBulkSms(std::optional<QString> classId, QString message);
    QCoro::Task<QJsonObject> sendBulkSms(std::optional<QString> classId, QString message,
                                         QString requestKey);

    // Guardian SMS to the guardian contacts of the learner records.
    QCoro::Task<QJsonArray> guardianSmsHistory();
    QCoro::Task<QJsonArray> guardianSmsContacts(std::optional<QString> classId);
    QCoro::Task<void> updateGuardianSmsConsent(bool confirmedConsent, bool optIn, QString source,
                                               QString studentId);
    QCoro::Task<QJsonObject> bulkRecordGuardianSmsConsent(QString source, QStringList studentIds);
    QCoro::Task<QJsonObject> previewGuardianSms(std::optional<QString> classId, QString message);
    QCoro::Task<QJsonObject> previewIndividualGuardianSms(std::optional<QString> classId,
                                                          QString message, QString studentId);
    QCoro::Task<QJsonObject> sendGuardianSms(std::optional<QString> classId, QString message,
                                             QString requestKey);
    QCoro::Task<QJsonObject> sendIndividualGuardianSms(std::optional<QString> classId,
                                                       QString message, QString studentId,
                                                       QString requestKey);
    QCoro::Task<void> updateGuardianSmsPhone(QString phone, QString studentId);

private:
    QCoro::Task<QJsonObject> smsReply(QJsonObject body);
    QCoro::Task<QJsonObject> guardianRequest(QJsonObject body);

    backend::BackendClient& m_client;
};

} // namespace velmora::app::communications
