#include "app/features/timetable/timetable_page.h"

namespace velmora::app {

TimetablePage::TimetablePage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
