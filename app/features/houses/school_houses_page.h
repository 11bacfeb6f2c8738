#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The school houses page.
class SchoolHousesPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit SchoolHousesPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
