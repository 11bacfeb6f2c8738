#include "app/features/elections/elections_page.h"

namespace velmora::app {

ElectionsPage::ElectionsPage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
