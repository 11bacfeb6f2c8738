#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The student elections page.
class ElectionsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit ElectionsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
