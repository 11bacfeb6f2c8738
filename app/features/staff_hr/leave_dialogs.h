#pragma once

#include "app/core/staff/staff_hr_service.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <optional>

class QWidget;

namespace velmora::app {

// The dialogs of the leave register. Neither validates: the service refuses what it must, and
// the dialog stays open with the refusal shown in it.
class LeaveDialogs {
public:
    LeaveDialogs() = delete;

    using SaveRequest = std::function<QCoro::Task<void>(staff::LeaveRequest)>;
    using SaveDecision = std::function<QCoro::Task<void>(staff::LeaveDecision)>;

    // "Record staff leave" for one of the staff rows (the first is chosen), as annual leave for
    // today, saved with save from "Create leave record"; true once saved.
    static QCoro::Task<bool> record(QWidget* parent, QJsonArray staff, SaveRequest save);
    // "Review leave": the status chosen with "Reject", "Keep pending" or "Approve" and the admin
    // note, saved with save; the decision once saved, none after a click outside.
    static QCoro::Task<std::optional<staff::LeaveDecision>>
    review(QWidget* parent, QJsonObject leaveRow, SaveDecision save);
};

} // namespace velmora::app
