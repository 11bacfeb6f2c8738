#include "features/analytics/analytics_page.h"

namespace velmora::app {

AnalyticsPage::AnalyticsPage(QWidget* parent)
    : TitledPage(QStringLiteral("Analytics"), parent) {}

} // namespace velmora::app
