#include "app/features/portal/portal_login_page.h"

namespace velmora::app {

PortalLoginPage::PortalLoginPage(std::optional<QString> error, std::optional<QString> schoolCode,
                                 QWidget* parent)
    : TitledPage(parent, Style::Account)
    , m_error(std::move(error))
    , m_schoolCode(std::move(schoolCode)) {}

} // namespace velmora::app
