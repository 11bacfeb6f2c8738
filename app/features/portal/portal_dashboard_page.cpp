#include "app/features/portal/portal_dashboard_page.h"

namespace velmora::app {

PortalDashboardPage::PortalDashboardPage(std::optional<QString> schoolCode, QWidget* parent)
    : WorkspacePage(parent)
    , m_schoolCode(std::move(schoolCode)) {}

} // namespace velmora::app
