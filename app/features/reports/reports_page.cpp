#include "features/reports/reports_page.h"

namespace velmora::app {

ReportsPage::ReportsPage(QWidget* parent)
    : TitledPage(QStringLiteral("Reports"), parent) {}

} // namespace velmora::app
