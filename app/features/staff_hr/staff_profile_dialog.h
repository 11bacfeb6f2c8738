#pragma once

#include "app/core/staff/staff_hr_service.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <optional>

class QWidget;

namespace velmora::app {

// The HR profile editor of one staff member: seventeen fields, filled from the stored profile.
// It validates nothing; the service refuses what it must.
class StaffProfileDialog {
public:
    StaffProfileDialog() = delete;

    // The profile as the user left it on "Save profile"; none after "Cancel" or a click outside.
    static QCoro::Task<std::optional<staff::StaffProfileForm>> edit(QWidget* parent,
                                                                    QJsonObject staffRow);
};

} // namespace velmora::app
