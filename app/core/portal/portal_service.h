#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::portal {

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
    // The account's view rights and school; none when signed out or without active access.
    QCoro::Task<std::optional<QJsonObject>> myAccess(std::optional<QString> schoolCode);
    QCoro::Task<QList<QJsonObject>> linkedStudents(std::optional<QString> schoolCode);
    QCoro::Task<QList<QJsonObject>> termsForStudent(QString studentId);
    QCoro::Task<QJsonObject> overview(std::optional<QString> schoolCode, QString studentId,
                                      QString termId);
    QCoro::Task<QList<QJsonObject>> announcements(std::optional<QString> schoolCode,
                                                  QString studentId);
    // The published report card's map, as the report-card PDF builder takes it.
    QCoro::Task<QJsonObject> publishedReport(std::optional<QString> schoolCode, QString studentId,
                                             QString termId);

private:
    bool signedIn() const;

    backend::BackendClient& m_client;
};

} // namespace velmora::app::portal
