#include "app/features/help/help_manual_page.h"

namespace velmora::app {

HelpManualPage::HelpManualPage(bool publicView, QWidget* parent)
    : TitledPage(parent)
    , m_publicView(publicView) {}

} // namespace velmora::app
