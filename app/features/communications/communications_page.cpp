#include "app/features/communications/communications_page.h"

namespace velmora::app {

CommunicationsPage::CommunicationsPage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
