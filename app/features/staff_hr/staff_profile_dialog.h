#pragma once

#include "app/core/staff/staff_hr_service.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <functional>

class QWidget;

namespace velmora::app {

// The HR profile editor of one staff member: seventeen fields, filled from the stored profile.
// It validates nothing; the service refuses what it must.
class StaffProfileDialog {
public:
    StaffProfileDialog() = delete;

    using Save = std::function<QCoro::Task<void>(staff::StaffProfileForm)>;

    // Saves the profile as the user left it with save from "Save profile", the dialog open until
    // the save ends; true once saved.
    static QCoro::Task<bool> edit(QWidget* parent, QJsonObject staffRow, Save save);
};

} // namespace velmora::app
