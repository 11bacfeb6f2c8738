#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The learner term summary page.
class ReportsPage : public TitledPage {
    Q_OBJECT
public:
    explicit ReportsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
