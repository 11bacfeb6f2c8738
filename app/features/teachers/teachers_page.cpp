#include "features/teachers/teachers_page.h"

namespace velmora::app {

TeachersPage::TeachersPage(QWidget* parent)
    : TitledPage(QStringLiteral("Teachers"), parent) {}

} // namespace velmora::app
