#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::results {

// The results of assessment periods: the periods the signed-in staff member may see, the rows the
// backend calculated for one period, calculating, approving and reopening a period, and the
// notice that tells guardians their results are ready in the portal. The backend computes and
// stores every score, grade and position and enforces who may do what; the client only hides.
class ResultsService {
public:
    static inline const QString approveRefusal =
        QStringLiteral("Only a school administrator can approve results.");
    static inline const QString reopenRefusal =
        QStringLiteral("Only a school administrator can reopen assessments.");

    explicit ResultsService(backend::BackendClient& client = sharedClient());

    // The period's result rows with the learner's name and code, ranked rows first by position.
    QCoro::Task<QJsonArray> results(QString periodId);
    // The school's periods, latest term first: every one for administrators, those of their
    // teaching scopes (class, subject, year) for teachers; none when signed out.
    QCoro::Task<QJsonArray> periods();

    QCoro::Task<void> calculate(QString periodId);
    QCoro::Task<void> approve(QString periodId);
    QCoro::Task<void> reopen(QString periodId);

    // What the results notice would reach: eligible, alreadyNotified, estimatedSmsUnits,
    // senderIdApproved and withinBatchLimit.
    QCoro::Task<QJsonObject> resultsSmsPreview(QString periodId);
    // Sends the notice: submitted, failed and duplicates. requestKey (newRequestKey()) stands for
    // one send attempt; a retry of that attempt passes the same key, and the backend then answers
    // with the first reply instead of sending again.
    QCoro::Task<QJsonObject> sendResultsSms(QString periodId, QString requestKey);

private:
    QCoro::Task<QJsonObject> smsReply(QJsonObject body);

    backend::BackendClient& m_client;
};

} // namespace velmora::app::results
