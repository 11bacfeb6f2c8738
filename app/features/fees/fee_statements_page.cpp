#include "features/fees/fee_statements_page.h"

namespace velmora::app {

FeeStatementsPage::FeeStatementsPage(QWidget* parent)
    : TitledPage(QStringLiteral("Fee Statements"), parent) {}

} // namespace velmora::app
