#include "app/features/dashboard/dashboard_page.h"

namespace velmora::app {

DashboardPage::DashboardPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
