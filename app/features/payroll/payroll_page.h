#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The payroll page.
class PayrollPage : public TitledPage {
    Q_OBJECT
public:
    explicit PayrollPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
