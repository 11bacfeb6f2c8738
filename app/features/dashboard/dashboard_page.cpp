#include "features/dashboard/dashboard_page.h"

namespace velmora::app {

DashboardPage::DashboardPage(QWidget* parent)
    : TitledPage(QStringLiteral("Dashboard"), parent) {}

} // namespace velmora::app
