#include "app/features/analytics/analytics_page.h"

namespace velmora::app {

AnalyticsPage::AnalyticsPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
