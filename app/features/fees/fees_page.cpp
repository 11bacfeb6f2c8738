#include "app/features/fees/fees_page.h"

namespace velmora::app {

FeesPage::FeesPage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
