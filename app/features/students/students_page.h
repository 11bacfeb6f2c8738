#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The learner register page.
class StudentsPage : public TitledPage {
    Q_OBJECT
public:
    explicit StudentsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
