#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The daily learner attendance page.
class AttendancePage : public WorkspacePage {
    Q_OBJECT
public:
    explicit AttendancePage(QWidget* parent = nullptr);
};

} // namespace velmora::app
