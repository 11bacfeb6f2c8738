/*
 * Passes the parent on to WorkspacePage and adds nothing else.
 */
#include "app/features/reports/ges_statistics_page.h"

namespace velmora::app {

GesStatisticsPage::GesStatisticsPage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
