#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The daily learner attendance page.
class AttendancePage : public TitledPage {
    Q_OBJECT
public:
    explicit AttendancePage(QWidget* parent = nullptr);
};

} // namespace velmora::app
