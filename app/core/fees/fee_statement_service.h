#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::fees {

// One learner's fee statement for one academic year (the map feeStatement makes), and the two
// chooser lists of the statements page. The reads of a statement run one after another.
class FeeStatementService {
public:
    static inline const QString signedOut = QStringLiteral("You must be signed in.");

    explicit FeeStatementService(backend::BackendClient& client = sharedClient());

    QCoro::Task<QString> schoolId();
    // Refuses with "Learner not found." for a learner who is not of the caller's school.
    QCoro::Task<QJsonObject> statement(QString learnerId, QString academicYearId);
    QCoro::Task<std::optional<QJsonObject>> student(QString learnerId);
    QCoro::Task<std::optional<QJsonObject>> enrolment(QString learnerId, QString academicYearId);
    // The learner's charges of the year, newest first.
    QCoro::Task<QJsonArray> charges(QString learnerId, QString academicYearId);
    // The payments against the charges, newest first; nothing is read for no charges.
    QCoro::Task<QJsonArray> paymentsForCharges(QStringList chargeIds);
    // The school row, empty when it cannot be read.
    QCoro::Task<QJsonObject> schoolProfile();
    // The school's active learners, Z to A by name.
    QCoro::Task<QJsonArray> students();
    // The school's years, the current one first.
    QCoro::Task<QJsonArray> years();

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::fees
