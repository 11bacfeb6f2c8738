#include "features/help/help_manual_page.h"

namespace velmora::app {

HelpManualPage::HelpManualPage(bool publicView, QWidget* parent)
    : TitledPage(QStringLiteral("Help & User Manual"), parent)
    , m_publicView(publicView) {}

} // namespace velmora::app
