#include "features/assignments/assignments_page.h"

namespace velmora::app {

AssignmentsPage::AssignmentsPage(QWidget* parent)
    : TitledPage(QStringLiteral("Assignments"), parent) {}

} // namespace velmora::app
