#include "app/features/fees/fee_statements_page.h"

namespace velmora::app {

FeeStatementsPage::FeeStatementsPage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
