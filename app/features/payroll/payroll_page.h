#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The payroll page.
class PayrollPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit PayrollPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
