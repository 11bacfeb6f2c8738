#include "app/features/report_card/report_card_page.h"

namespace velmora::app {

ReportCardPage::ReportCardPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
