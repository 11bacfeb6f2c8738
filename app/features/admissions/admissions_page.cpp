#include "features/admissions/admissions_page.h"

namespace velmora::app {

AdmissionsPage::AdmissionsPage(QWidget* parent)
    : TitledPage(QStringLiteral("Admissions"), parent) {}

} // namespace velmora::app
