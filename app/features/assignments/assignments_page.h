#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The teacher assignments page.
class AssignmentsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit AssignmentsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
