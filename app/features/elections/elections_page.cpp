#include "features/elections/elections_page.h"

namespace velmora::app {

ElectionsPage::ElectionsPage(QWidget* parent)
    : TitledPage(QStringLiteral("Student Elections"), parent) {}

} // namespace velmora::app
