#pragma once

#include "widgets/titled_page.h"

#include <optional>

namespace velmora::app {

// The new-password page; portalSchoolCode is set for a portal account's first password.
class ResetPasswordPage : public TitledPage {
    Q_OBJECT
public:
    explicit ResetPasswordPage(std::optional<QString> portalSchoolCode, QWidget* parent = nullptr);
    const std::optional<QString>& portalSchoolCode() const { return m_portalSchoolCode; }

private:
    std::optional<QString> m_portalSchoolCode;
};

} // namespace velmora::app
