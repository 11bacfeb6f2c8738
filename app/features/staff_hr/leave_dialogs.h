#pragma once

#include "app/core/staff/staff_hr_service.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class QWidget;

namespace velmora::app {

// The dialogs of the leave register. Neither validates: the service refuses what it must.
class LeaveDialogs {
public:
    LeaveDialogs() = delete;

    // "Record staff leave" for one of the staff rows (the first is chosen), as annual leave for
    // today; none after "Cancel" or a click outside.
    static QCoro::Task<std::optional<staff::LeaveRequest>> record(QWidget* parent,
                                                                  QJsonArray staff);
    // "Review leave": the status chosen with "Reject", "Keep pending" or "Approve" and the admin
    // note; none after a click outside.
    static QCoro::Task<std::optional<staff::LeaveDecision>> review(QWidget* parent,
                                                                   QJsonObject leaveRow);
};

} // namespace velmora::app
