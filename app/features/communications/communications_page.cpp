#include "app/features/communications/communications_page.h"

namespace velmora::app {

CommunicationsPage::CommunicationsPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
