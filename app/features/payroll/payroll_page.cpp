#include "app/features/payroll/payroll_page.h"

namespace velmora::app {

PayrollPage::PayrollPage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
