#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The staff home page.
class DashboardPage : public TitledPage {
    Q_OBJECT
public:
    explicit DashboardPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
