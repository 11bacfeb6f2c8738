#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The staff home page.
class DashboardPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit DashboardPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
