#include "features/assessments/assessments_page.h"

namespace velmora::app {

AssessmentsPage::AssessmentsPage(QWidget* parent)
    : TitledPage(QStringLiteral("Assessments"), parent) {}

} // namespace velmora::app
