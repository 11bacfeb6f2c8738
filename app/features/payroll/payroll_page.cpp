#include "features/payroll/payroll_page.h"

namespace velmora::app {

PayrollPage::PayrollPage(QWidget* parent)
    : TitledPage(QStringLiteral("Payroll"), parent) {}

} // namespace velmora::app
