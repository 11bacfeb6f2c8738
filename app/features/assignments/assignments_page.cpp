#include "app/features/assignments/assignments_page.h"

namespace velmora::app {

AssignmentsPage::AssignmentsPage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
