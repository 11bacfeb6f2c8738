#include "features/admin/admin_page.h"

namespace velmora::app {

AdminPage::AdminPage(QWidget* parent)
    : TitledPage(QStringLiteral("Administration"), parent) {}

} // namespace velmora::app
