#include "app/features/assessments/assessments_page.h"

namespace velmora::app {

AssessmentsPage::AssessmentsPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
