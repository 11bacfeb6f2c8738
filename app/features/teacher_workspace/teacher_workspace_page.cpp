#include "app/features/teacher_workspace/teacher_workspace_page.h"

namespace velmora::app {

TeacherWorkspacePage::TeacherWorkspacePage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
