#include "features/staff_hr/staff_hr_page.h"

namespace velmora::app {

StaffHrPage::StaffHrPage(QWidget* parent)
    : TitledPage(QStringLiteral("Staff & HR"), parent) {}

} // namespace velmora::app
