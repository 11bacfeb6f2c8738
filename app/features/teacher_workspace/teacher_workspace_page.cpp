#include "app/features/teacher_workspace/teacher_workspace_page.h"

namespace velmora::app {

TeacherWorkspacePage::TeacherWorkspacePage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
