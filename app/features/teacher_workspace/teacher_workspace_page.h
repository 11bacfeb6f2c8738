#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The teacher workspace page.
class TeacherWorkspacePage : public TitledPage {
    Q_OBJECT
public:
    explicit TeacherWorkspacePage(QWidget* parent = nullptr);
};

} // namespace velmora::app
