#include "features/auth/login_page.h"

namespace velmora::app {

LoginPage::LoginPage(QWidget* parent)
    : TitledPage(QStringLiteral("Sign in"), parent, Style::Account) {}

} // namespace velmora::app
