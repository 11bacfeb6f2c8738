#include "app/features/staff_hr/staff_hr_page.h"

namespace velmora::app {

StaffHrPage::StaffHrPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
