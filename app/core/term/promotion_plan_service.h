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

// Sends a promotion plan to the backend: first to preview it (nothing changes), then, once the
// administrator has read the preview, to apply it. The backend checks the plan, classifies each
// learner and writes the target year's enrolments in one transaction; any conflict refuses the
// whole plan. A decision row holds student_id, from_class_id, to_class_id (null when there is
// none) and decision ("promote", "repeat" or "complete").
class PromotionPlanService {
public:
    explicit PromotionPlanService(backend::BackendClient& client = sharedClient());

    // source_year, target_year, total, promoted, repeated, completed, ready, already_enrolled,
    // conflicts, can_apply and one row per learner with its state and, for a conflict, reason.
    QCoro::Task<QJsonObject> preview(QString sourceYearId, QString targetYearId,
                                     QJsonArray decisions);
    // processed, promoted, repeated and completed: the learners newly handled.
    QCoro::Task<QJsonObject> apply(QString sourceYearId, QString targetYearId,
                                   QJsonArray decisions);

private:
    QCoro::Task<QJsonObject> send(QString procedure, QString sourceYearId, QString targetYearId,
                                  QJsonArray decisions);

    backend::BackendClient& m_client;
};

} // namespace velmora::app::term
