#include "features/timetable/timetable_page.h"

namespace velmora::app {

TimetablePage::TimetablePage(QWidget* parent)
    : TitledPage(QStringLiteral("Timetable"), parent) {}

} // namespace velmora::app
