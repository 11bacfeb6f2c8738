#include "features/houses/school_houses_page.h"

namespace velmora::app {

SchoolHousesPage::SchoolHousesPage(QWidget* parent)
    : TitledPage(QStringLiteral("School Houses"), parent) {}

} // namespace velmora::app
