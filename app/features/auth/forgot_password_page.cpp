#include "features/auth/forgot_password_page.h"

namespace velmora::app {

ForgotPasswordPage::ForgotPasswordPage(QWidget* parent)
    : TitledPage(QStringLiteral("Forgot password"), parent, Style::Account) {}

} // namespace velmora::app
