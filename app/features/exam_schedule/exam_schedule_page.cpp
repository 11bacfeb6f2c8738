#include "features/exam_schedule/exam_schedule_page.h"

namespace velmora::app {

ExamSchedulePage::ExamSchedulePage(QWidget* parent)
    : TitledPage(QStringLiteral("Exam Schedule"), parent) {}

} // namespace velmora::app
