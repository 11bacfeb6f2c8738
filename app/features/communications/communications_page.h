#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The school announcements page.
class CommunicationsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit CommunicationsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
