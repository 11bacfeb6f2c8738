#include "features/portal/portal_access_page.h"

namespace velmora::app {

PortalAccessPage::PortalAccessPage(QWidget* parent)
    : TitledPage(QStringLiteral("Portal Access"), parent) {}

} // namespace velmora::app
