#include "features/auth/reset_password_page.h"

namespace velmora::app {

ResetPasswordPage::ResetPasswordPage(std::optional<QString> portalSchoolCode, QWidget* parent)
    : TitledPage(QStringLiteral("Reset password"), parent, Style::Account)
    , m_portalSchoolCode(std::move(portalSchoolCode)) {}

} // namespace velmora::app
