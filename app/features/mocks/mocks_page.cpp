#include "features/mocks/mocks_page.h"

namespace velmora::app {

MocksPage::MocksPage(QWidget* parent)
    : TitledPage(QStringLiteral("Basic 9 Mocks"), parent) {}

} // namespace velmora::app
