#include "features/reports/ges_statistics_page.h"

namespace velmora::app {

GesStatisticsPage::GesStatisticsPage(QWidget* parent)
    : TitledPage(QStringLiteral("GES Statistics"), parent) {}

} // namespace velmora::app
