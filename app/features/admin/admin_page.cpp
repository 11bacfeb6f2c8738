#include "app/features/admin/admin_page.h"

namespace velmora::app {

AdminPage::AdminPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
