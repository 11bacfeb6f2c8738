#include "features/auth/school_setup_page.h"

namespace velmora::app {

SchoolSetupPage::SchoolSetupPage(QWidget* parent)
    : TitledPage(QStringLiteral("Set up your school"), parent, Style::Account) {}

} // namespace velmora::app
