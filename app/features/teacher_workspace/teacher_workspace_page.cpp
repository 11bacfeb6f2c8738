#include "features/teacher_workspace/teacher_workspace_page.h"

namespace velmora::app {

TeacherWorkspacePage::TeacherWorkspacePage(QWidget* parent)
    : TitledPage(QStringLiteral("Teacher Workspace"), parent) {}

} // namespace velmora::app
