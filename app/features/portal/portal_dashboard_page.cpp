#include "features/portal/portal_dashboard_page.h"

namespace velmora::app {

PortalDashboardPage::PortalDashboardPage(std::optional<QString> schoolCode, QWidget* parent)
    : TitledPage(QStringLiteral("Parent and learner portal"), parent)
    , m_schoolCode(std::move(schoolCode)) {}

} // namespace velmora::app
