#include "app/features/attendance/attendance_page.h"

namespace velmora::app {

AttendancePage::AttendancePage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
