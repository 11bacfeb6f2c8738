#include "app/features/houses/school_houses_page.h"

namespace velmora::app {

SchoolHousesPage::SchoolHousesPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
