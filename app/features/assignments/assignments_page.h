#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The teacher assignments page.
class AssignmentsPage : public TitledPage {
    Q_OBJECT
public:
    explicit AssignmentsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
