#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The platform operator's console.
class PlatformAdminHomePage : public WorkspacePage {
    Q_OBJECT
public:
    explicit PlatformAdminHomePage(QWidget* parent = nullptr);
};

} // namespace velmora::app
