#include "app/features/attendance/attendance_page.h"

namespace velmora::app {

AttendancePage::AttendancePage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
