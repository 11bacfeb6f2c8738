#include "features/auth/register_page.h"

namespace velmora::app {

RegisterPage::RegisterPage(QWidget* parent)
    : TitledPage(QStringLiteral("Register your school"), parent, Style::Account) {}

} // namespace velmora::app
