#include "app/features/houses/school_houses_page.h"

namespace velmora::app {

SchoolHousesPage::SchoolHousesPage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
