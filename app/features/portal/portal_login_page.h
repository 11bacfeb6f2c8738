#pragma once

#include "app/widgets/titled_page.h"

#include <optional>

namespace velmora::app {

// The parent and learner sign-in page.
class PortalLoginPage : public TitledPage {
    Q_OBJECT
public:
    PortalLoginPage(std::optional<QString> error, std::optional<QString> schoolCode,
                    QWidget* parent = nullptr);
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& schoolCode() const { return m_schoolCode; }

private:
    std::optional<QString> m_error;
    std::optional<QString> m_schoolCode;
};

} // namespace velmora::app
