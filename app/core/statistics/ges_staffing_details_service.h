#pragma once

#include "app/core/common/shared_client.h"
#include "app/core/statistics/ges_staffing_detail.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::statistics {

// One staff member's classification as the edit dialog saves it.
struct GesClassification {
    QString staffUserId;
    QString gender;
    QString teacherTrainingStatus;
    QString reportingLevel;
};

// The GES classification register of the caller's school, for its administrators. Its own
// refusals are FormatErrors; backend failures pass through.
class GesStaffingDetailsService {
public:
    explicit GesStaffingDetailsService(backend::BackendClient& client = sharedClient());

    // The school's current staff (not inactive), in the staff directory's order, each once, with
    // their classification and qualification.
    QCoro::Task<QList<GesStaffingDetail>> load();
    // Inserts or replaces the staff member's classification. A value outside the allowed sets is
    // refused with "Invalid staffing classification." before anything is sent.
    QCoro::Task<void> save(GesClassification classification);

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::statistics
