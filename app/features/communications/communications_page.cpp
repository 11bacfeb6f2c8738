#include "features/communications/communications_page.h"

namespace velmora::app {

CommunicationsPage::CommunicationsPage(QWidget* parent)
    : TitledPage(QStringLiteral("School Communications"), parent) {}

} // namespace velmora::app
