#include "app/features/portal/portal_access_page.h"

namespace velmora::app {

PortalAccessPage::PortalAccessPage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
