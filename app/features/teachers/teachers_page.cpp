#include "app/features/teachers/teachers_page.h"

namespace velmora::app {

TeachersPage::TeachersPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
