#include "features/fees/fees_page.h"

namespace velmora::app {

FeesPage::FeesPage(QWidget* parent)
    : TitledPage(QStringLiteral("Fees & Finance"), parent) {}

} // namespace velmora::app
