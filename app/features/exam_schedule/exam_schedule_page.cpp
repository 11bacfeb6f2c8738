#include "app/features/exam_schedule/exam_schedule_page.h"

namespace velmora::app {

ExamSchedulePage::ExamSchedulePage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
