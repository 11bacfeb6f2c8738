#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The in-app notifications page.
class NotificationsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit NotificationsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
