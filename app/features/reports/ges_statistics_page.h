#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The statistical returns page.
class GesStatisticsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit GesStatisticsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
