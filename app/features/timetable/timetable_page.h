#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The timetable page.
class TimetablePage : public WorkspacePage {
    Q_OBJECT
public:
    explicit TimetablePage(QWidget* parent = nullptr);
};

} // namespace velmora::app
