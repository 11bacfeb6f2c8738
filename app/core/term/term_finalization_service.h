#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::term {

// Whether a term of the caller's school is ready to be finalized, and finalizing and reopening
// it. Readiness is judged here from the rows read; the backend judges it again when it closes the
// term and keeps the lock itself.
class TermFinalizationService {
public:
    static inline const QString finalizeRefusal =
        QStringLiteral("Only a school administrator can finalize a term.");
    static inline const QString reopenRefusal =
        QStringLiteral("Only a school administrator can reopen a term.");

    explicit TermFinalizationService(backend::BackendClient& client = sharedClient());

    // Names that sort highest first.
    QCoro::Task<QJsonArray> academicYears();
    // The term that starts last first; terms without a start date last.
    QCoro::Task<QJsonArray> terms(QString yearId);
    // periods (with classes and subjects), total_periods, approved_periods, incomplete_results,
    // closure (the term_closures row or null) and ready: at least one period, every one approved
    // and no incomplete result.
    QCoro::Task<QJsonObject> overview(QString termId);
    QCoro::Task<void> finalize(QString termId);
    QCoro::Task<void> reopen(QString termId);

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::term
