#include "app/features/admissions/admissions_page.h"

namespace velmora::app {

AdmissionsPage::AdmissionsPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
