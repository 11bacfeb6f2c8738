#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The fee statements page.
class FeeStatementsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit FeeStatementsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
