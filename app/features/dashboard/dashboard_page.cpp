#include "app/features/dashboard/dashboard_page.h"

namespace velmora::app {

DashboardPage::DashboardPage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
