#include "features/platform_admin/platform_admin_home_page.h"

namespace velmora::app {

PlatformAdminHomePage::PlatformAdminHomePage(QWidget* parent)
    : TitledPage(QStringLiteral("Platform Home"), parent) {}

} // namespace velmora::app
