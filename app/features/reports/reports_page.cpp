#include "app/features/reports/reports_page.h"

namespace velmora::app {

ReportsPage::ReportsPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
