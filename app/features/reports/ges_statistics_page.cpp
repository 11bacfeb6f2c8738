#include "app/features/reports/ges_statistics_page.h"

namespace velmora::app {

GesStatisticsPage::GesStatisticsPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
