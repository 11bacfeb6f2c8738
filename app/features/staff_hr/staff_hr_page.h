#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The staff HR page.
class StaffHrPage : public TitledPage {
    Q_OBJECT
public:
    explicit StaffHrPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
