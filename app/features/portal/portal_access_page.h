#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The parent and learner portal accounts page.
class PortalAccessPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit PortalAccessPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
