#include "app/features/mocks/mocks_page.h"

namespace velmora::app {

MocksPage::MocksPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
