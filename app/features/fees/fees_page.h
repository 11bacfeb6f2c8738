#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The fees page.
class FeesPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit FeesPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
