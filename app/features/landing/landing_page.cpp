#include "app/features/landing/landing_page.h"

namespace velmora::app {

LandingPage::LandingPage(QWidget* parent)
    : TitledPage(parent, Style::Account) {}

} // namespace velmora::app
