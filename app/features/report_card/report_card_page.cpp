#include "features/report_card/report_card_page.h"

namespace velmora::app {

ReportCardPage::ReportCardPage(QWidget* parent)
    : TitledPage(QStringLiteral("Report Card"), parent) {}

} // namespace velmora::app
