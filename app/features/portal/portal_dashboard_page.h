#pragma once

#include "app/widgets/page/workspace_page.h"

#include <optional>

namespace velmora::app {

// The parent and learner portal page.
class PortalDashboardPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit PortalDashboardPage(std::optional<QString> schoolCode, QWidget* parent = nullptr);
    const std::optional<QString>& schoolCode() const { return m_schoolCode; }

private:
    std::optional<QString> m_schoolCode;
};

} // namespace velmora::app
