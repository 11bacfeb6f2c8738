#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The teacher workspace page.
class TeacherWorkspacePage : public WorkspacePage {
    Q_OBJECT
public:
    explicit TeacherWorkspacePage(QWidget* parent = nullptr);
};

} // namespace velmora::app
