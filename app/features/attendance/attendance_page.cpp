#include "features/attendance/attendance_page.h"

namespace velmora::app {

AttendancePage::AttendancePage(QWidget* parent)
    : TitledPage(QStringLiteral("Attendance"), parent) {}

} // namespace velmora::app
