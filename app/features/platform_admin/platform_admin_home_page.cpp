#include "app/features/platform_admin/platform_admin_home_page.h"

namespace velmora::app {

PlatformAdminHomePage::PlatformAdminHomePage(QWidget* parent)
    : WorkspacePage(parent) {
    setWindowTitle(QStringLiteral("Platform Home"));
}

} // namespace velmora::app
