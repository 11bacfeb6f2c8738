#include "features/landing/landing_page.h"

namespace velmora::app {

LandingPage::LandingPage(QWidget* parent)
    : TitledPage(QStringLiteral("Velmora"), parent, Style::Account) {}

} // namespace velmora::app
